// One Save() of one changed integer in a store of about 40 keys, beside what a whole-file
// key-value store pays for the same change: rewrite every key to a temporary file, fsync it and
// rename it over the old one.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/log.h"
#include "platform/prefs.h"

namespace {

namespace fs = std::filesystem;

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

void BM_PrefStoreSaveOneKey(benchmark::State& state) {
  ff::Log::SetStderr(false);
  ScratchDir dir;
  ff::PrefStore store;
  if (!store.Open(dir.path())) {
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
  int gem = 0;
  for (auto _ : state) {
    store.SetInt("Gem", ++gem);
    if (!store.Save()) {
      state.SkipWithError("Save failed");
      break;
    }
  }
  ff::Log::SetStderr(true);
}
BENCHMARK(BM_PrefStoreSaveOneKey)->Unit(benchmark::kMicrosecond);

// An XML map of every key, as a phone's stock preference file holds it.
std::string WholeFile(const std::map<std::string, std::string>& values) {
  std::string out = "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n";
  for (const auto& [key, value] : values) {
    out += "    <string name=\"" + key + "\">" + value + "</string>\n";
  }
  out += "</map>\n";
  return out;
}

void BM_WholeFileRewriteFsyncRename(benchmark::State& state) {
  ScratchDir dir;
  std::map<std::string, std::string> values = SampleValues();
  const std::string target = dir.path() + "/prefs.xml";
  const std::string temp = target + ".tmp";
  int gem = 0;
  for (auto _ : state) {
    values["Gem"] = std::to_string(++gem);
    std::string text = WholeFile(values);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              fsync(fd) == 0;
    if (fd >= 0) close(fd);
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
      state.SkipWithError("write, fsync or rename failed");
      break;
    }
  }
  state.counters["file_bytes"] = static_cast<double>(WholeFile(values).size());
}
BENCHMARK(BM_WholeFileRewriteFsyncRename)->Unit(benchmark::kMicrosecond);

}  // namespace
