#pragma once
// The plots of a simulation: money and income over time, the top level and the stage over time,
// rows per run by ship level. With a second set of results, each plot draws both tunings.
#include <filesystem>
#include <string>
#include <vector>

#include "sim/timeline.h"

namespace Sim {

// Writes money.png, progress.png and rows.png into folder (compare_*.png when b is not empty).
bool DrawCharts(const std::vector<const SimResult*>& a, const std::vector<const SimResult*>& b,
                const std::filesystem::path& folder, std::string* error);

}  // namespace Sim
