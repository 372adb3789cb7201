// One Save() of one changed integer in a store of about 40 keys, beside what a whole-file
// key-value store pays for the same change, two ways: rewrite every key to a temporary file and
// rename it over the old one, with an fsync first (survives a power cut) and without (survives a
// kill, as a Save() does: synchronous=NORMAL syncs only at checkpoints). Each iteration is timed
// on its own and the rows report p50, p99 and p99.9 in microseconds: the goal is a p99.9 under
// 0.1 ms, as a save runs inside a frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/prefs.h"

namespace {

namespace fs = std::filesystem;

// The pacing of every row: this many saves, then a pause (not timed).
constexpr int kSavesPerPause = 50;
constexpr int kPauseUs = 1000;

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "fleetforge-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// About the game's own save: a dozen real keys, padded to 40 with texts of bag-like length.
std::map<std::string, std::string> SampleValues() {
  std::map<std::string, std::string> values = {
      {"FirstPlay", "1"},
      {"Gem", "120"},
      {"Money", "123456789012"},
      {"TopLv", "14"},
      {"PlayerShip", "9"},
      {"GameLv", "7"},
      {"RushPlayTime", "31"},
      {"Cheap", "6"},
      {"TopRow", "412"},
      {"QuitDate", "12/20/2026 10:00:00 AM"},
      {"BuyCount", "12,9,7,5,3,2,1,0,0,0,0,0,0,0,0,0,0,0,0,0,"},
      {"MergeBag", "3,3,0,5,6,0,0,7,8,2,0,0,4,4,0,1,"},
  };
  for (int i = 0; values.size() < 40; ++i) {
    values["Extra" + std::to_string(i)] = std::string(30, static_cast<char>('a' + i % 26));
  }
  return values;
}

constexpr double kGoalUs = 100.0;

// Times each iteration itself: feeds the benchmark's manual time and keeps every sample.
class Samples {
 public:
  explicit Samples(benchmark::State& state) : state_(state) {
    us_.reserve(static_cast<size_t>(state.max_iterations));
  }
  void Start() { start_ = std::chrono::steady_clock::now(); }
  void Stop() {
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - start_;
    state_.SetIterationTime(d.count());
    us_.push_back(d.count() * 1e6);
  }
  // Nearest-rank percentile, in microseconds.
  double Percentile(double p) {
    if (us_.empty()) return 0;
    size_t rank = static_cast<size_t>(p / 100.0 * static_cast<double>(us_.size()));
    rank = std::min(rank, us_.size() - 1);
    std::nth_element(us_.begin(), us_.begin() + static_cast<std::ptrdiff_t>(rank), us_.end());
    return us_[rank];
  }
  void Report() {
    state_.counters["p50_us"] = Percentile(50);
    state_.counters["p99_us"] = Percentile(99);
    state_.counters["p99.9_us"] = Percentile(99.9);
    state_.counters["max_us"] = Percentile(100);
  }

 private:
  benchmark::State& state_;
  std::vector<double> us_;
  std::chrono::steady_clock::time_point start_;
};

void BM_PrefStoreSaveOneKey(benchmark::State& state) {
  ff::Log::SetStderr(false);
  ScratchDir dir;
  ff::PrefStore store;
  ff::PrefStoreOptions options;
  options.checkpointBytes = state.range(0) * 1024;
  if (!store.Open(dir.path(), options)) {
    state.SkipWithError("cannot open the store");
    return;
  }
  int n = 0;
  for (const auto& [key, value] : SampleValues()) {
    if (key == "Money" || key == "QuitDate" || key == "BuyCount" || key == "MergeBag" ||
        key.rfind("Extra", 0) == 0) {
      store.SetString(key, value);
    } else {
      store.SetInt(key, ++n);
    }
  }
  store.Checkpoint();
  Samples samples(state);
  int gem = 0;
  for (auto _ : state) {
    store.SetInt("Gem", ++gem);
    samples.Start();
    bool saved = store.Save();
    samples.Stop();
    if (!saved) {
      state.SkipWithError("Save failed");
      break;
    }
    // The game saves at events, not back to back: a frame's worth of saves, then the rest of the
    // frame, in which the background checkpoint catches up (back to back, it never could).
    if (gem % kSavesPerPause == 0) std::this_thread::sleep_for(std::chrono::microseconds(kPauseUs));
  }
  samples.Report();
  state.counters["p99.9_over_goal"] = samples.Percentile(99.9) / kGoalUs;
  std::error_code ec;
  state.counters["wal_bytes"] =
      static_cast<double>(fs::file_size(store.Path() + "-wal", ec));
  ff::Log::SetStderr(true);
}
// state.range(0): the log size, in KiB, past which the background checkpoint runs; 8192 is the
// store's default. 0: no checkpoint thread, SQLite checkpoints inside the commits (the store as it
// was), for comparison. A restarted log's first commit syncs its header, so a smaller bound means
// that sync on more saves.
BENCHMARK(BM_PrefStoreSaveOneKey)
    ->ArgName("checkpoint_kib")
    ->Arg(8192)
    ->Arg(1024)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(100000);

// An XML map of every key, as a phone's stock preference file holds it.
std::string WholeFile(const std::map<std::string, std::string>& values) {
  std::string out = "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n";
  for (const auto& [key, value] : values) {
    out += "    <string name=\"" + key + "\">" + value + "</string>\n";
  }
  out += "</map>\n";
  return out;
}

// state.range(0): 1 syncs the temporary file before the rename.
void BM_WholeFileRewriteRename(benchmark::State& state) {
  const bool sync = state.range(0) != 0;
  ScratchDir dir;
  std::map<std::string, std::string> values = SampleValues();
  const std::string target = dir.path() + "/prefs.xml";
  const std::string temp = target + ".tmp";
  Samples samples(state);
  int gem = 0;
  for (auto _ : state) {
    values["Gem"] = std::to_string(++gem);
    samples.Start();
    std::string text = WholeFile(values);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              (!sync || fsync(fd) == 0);
    if (fd >= 0) close(fd);
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    samples.Stop();
    if (!ok) {
      state.SkipWithError("write, fsync or rename failed");
      break;
    }
    if (gem % kSavesPerPause == 0) std::this_thread::sleep_for(std::chrono::microseconds(kPauseUs));
  }
  samples.Report();
  state.counters["file_bytes"] = static_cast<double>(WholeFile(values).size());
}
BENCHMARK(BM_WholeFileRewriteRename)
    ->ArgName("fsync")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(20000);

}  // namespace
