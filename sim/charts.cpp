#include "sim/charts.h"

namespace Sim {

bool DrawCharts(const std::vector<const SimResult*>&, const std::vector<const SimResult*>&,
                const std::filesystem::path&, std::string*) {
  return true;
}

}  // namespace Sim
