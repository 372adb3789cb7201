// The simulator's speed: simulated seconds per real second, in merge frames and in rush frames,
// as the simulator itself counts them (one process, one core), read off its summary.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs one simulation and reads the "times real time" of a row of its speed table.
bool Speeds(const std::string& bot, const std::string& hours, double* merge, double* rush) {
  const fs::path out = fs::temp_directory_path() / ("ff_sim_bench_" + bot + std::to_string(::getpid()));
  const std::string cmd = std::string(FF_FLEETFORGE_BIN) + " --simulate " + hours + " --bot " + bot + " --out " +
                          out.string() + " > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return false;
  std::ifstream in(out / "summary.md");
  std::stringstream s;
  s << in.rdbuf();
  fs::remove_all(out);
  const std::string text = s.str();
  std::smatch m;
  static const std::regex kMerge(R"(\| merge \|[^|]*\|[^|]*\| ([0-9]+)x \|)"), kRush(R"(\| rush \|[^|]*\|[^|]*\| ([0-9]+)x \|)");
  if (!std::regex_search(text, m, kMerge)) return false;
  *merge = std::stod(m[1]);
  if (!std::regex_search(text, m, kRush)) return false;
  *rush = std::stod(m[1]);
  return true;
}

// idle plays merge for an hour with a few runs; casual flies runs often and steers them.
void BM_SimulatedHour(benchmark::State& state, const char* bot) {
  double merge = 0, rush = 0;
  for (auto _ : state)
    if (!Speeds(bot, "1", &merge, &rush)) state.SkipWithError("the simulation did not run");
  state.counters["merge_x_real_time"] = merge;
  state.counters["rush_x_real_time"] = rush;
}
BENCHMARK_CAPTURE(BM_SimulatedHour, idle, "idle")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_SimulatedHour, casual, "casual")->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
