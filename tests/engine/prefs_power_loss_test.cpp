// Power cuts under the store, through a VFS that keeps what the disk would hold (prefs_test_vfs.h).
// Each trial saves events of one to four keys (some long texts that span pages, removals, now and
// then a wipe, a Checkpoint() as at focus loss) with the checkpoint thread folding the log back
// all along, and loses power at a random write: the main thread's or the checkpoint thread's. Then
// the files are left as the disk holds them (synced bytes, and any share of the rest) and the store
// reopens through the real VFS. It must pass integrity_check and hold exactly the state after some
// number m of the saves, m no lower than the last save a completed sync of the log covered: every
// save is there whole or not at all, and in order.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/prefs.h"
#include "tests/engine/prefs_test_vfs.h"
#include "tests/support/temp_dir.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

using State = std::map<std::string, std::string>;  // key -> "i:<n>" / "t:<text>"

struct Event {
  bool removesAll = false;
  std::vector<std::pair<std::string, std::optional<std::string>>> changes;
};

void Apply(const Event& e, State& s) {
  if (e.removesAll) s.clear();
  for (const auto& [key, value] : e.changes) {
    if (value)
      s[key] = *value;
    else
      s.erase(key);
  }
}

State ReadRaw(const std::string& path, std::string* integrity) {
  State out;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* stmt = nullptr;
  integrity->clear();
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      if (!integrity->empty()) *integrity += "; ";
      *integrity += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
  } else {
    *integrity = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      bool isInt = sqlite3_column_type(stmt, 1) == SQLITE_INTEGER;
      out[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
          (isInt ? "i:" : "t:") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

struct CutStats {
  int trials = 0;
  int failures = 0;
  long long saves = 0;     // committed before the cut
  long long lost = 0;      // of those, not there after it (never one a sync covered)
  int cutInCheckpoint = 0;  // the cut came while the checkpoint thread was writing
};

// One trial; false with the reason in why when the store came back wrong.
bool Trial(uint32_t seed, CutStats& stats, std::string& why) {
  // What fails once the power is out is logged, as it should be; the test does not print it.
  struct Quiet {
    Quiet() {
      Log::SetStderr(false);
      Log::StartCapture();
    }
    ~Quiet() {
      Log::StopCapture();
      Log::SetStderr(true);
    }
  } quiet;
  std::mt19937 rng(seed);
  test::TempDir dir;
  test::TestVfs vfs("power-cut");
  const char* const keys[] = {"Gem", "Money", "TopLv", "MergeBag", "BuyCount", "QuitDate", "Cheap", "Note"};
  std::vector<Event> events;
  std::vector<uint64_t> savedAt;  // vfs.Seq() when each save returned
  {
    PrefStore store;
    PrefStoreOptions options;
    options.vfs = vfs.name();
    options.checkpointBytes = std::uniform_int_distribution<int>(2, 64)(rng) * 4096;
    if (!store.Open(dir.path().string(), options)) {
      why = "the store did not open";
      return false;
    }
    // Half the trials cut at a write of the checkpoint thread.
    if (seed % 2 == 0)
      vfs.CutAfterWrites(std::uniform_int_distribution<uint64_t>(1, 2500)(rng));
    else
      vfs.CutAfterWrites(std::uniform_int_distribution<uint64_t>(1, 60)(rng), std::this_thread::get_id());
    for (int n = 1; n <= 1500 && !vfs.Dead(); ++n) {
      Event e;
      int roll = std::uniform_int_distribution<int>(0, 199)(rng);
      if (roll == 0) {
        e.removesAll = true;
        store.DeleteAll();
      }
      int count = std::uniform_int_distribution<int>(1, 4)(rng);
      std::vector<std::string> picked;
      for (int k = 0; k < count; ++k) {
        std::string key = keys[std::uniform_int_distribution<int>(0, 7)(rng)];
        if (std::find(picked.begin(), picked.end(), key) != picked.end()) continue;
        picked.push_back(key);
        int what = std::uniform_int_distribution<int>(0, 9)(rng);
        if (what == 0) {
          store.DeleteKey(key);
          if (e.removesAll) continue;  // nothing of it is left to remove
          e.changes.emplace_back(key, std::nullopt);
        } else if (what < 6) {
          store.SetInt(key, n * 10 + k);
          e.changes.emplace_back(key, "i:" + std::to_string(n * 10 + k));
        } else {
          // Up to a few pages: one save then spans several log frames.
          std::string text = std::to_string(n) + ":" +
                             std::string(std::uniform_int_distribution<size_t>(0, 9000)(rng),
                                         static_cast<char>('a' + n % 26));
          store.SetString(key, text);
          e.changes.emplace_back(key, "t:" + text);
        }
      }
      events.push_back(e);
      if (!store.Save()) {
        if (!vfs.Dead()) {
          why = "save " + std::to_string(n) + " failed with the power on";
          return false;
        }
        break;
      }
      savedAt.push_back(vfs.Seq());
      if (std::uniform_int_distribution<int>(0, 59)(rng) == 0) store.Checkpoint();
    }
    if (!vfs.Dead()) vfs.CutNow();
    if (!vfs.CutOn(std::this_thread::get_id())) ++stats.cutInCheckpoint;
    store.Close();
  }
  // Saves a completed sync of the log covered: written before that sync began.
  const uint64_t synced = vfs.LastLogSyncStart();
  size_t durable = 0;
  while (durable < savedAt.size() && savedAt[durable] < synced) ++durable;

  vfs.WriteSurvivingFiles(rng, std::uniform_real_distribution<double>(0.05, 0.95)(rng));
  std::string integrity;
  const std::string db = dir.File("prefs.db");
  State got = ReadRaw(db, &integrity);
  ++stats.trials;
  if (integrity != "ok") {
    why = "integrity_check: " + integrity;
    return false;
  }
  // The state after m saves, for every m from none to the one the cut caught.
  State s;
  std::optional<size_t> match;
  for (size_t m = 0;; ++m) {
    if (m >= durable && s == got) {
      match = m;
      break;
    }
    if (m == events.size()) break;
    Apply(events[m], s);
  }
  if (!match) {
    why = std::to_string(got.size()) + " keys back, the state after none of saves " + std::to_string(durable) +
          ".." + std::to_string(events.size()) + " (" + std::to_string(savedAt.size()) + " committed)";
    return false;
  }
  stats.saves += static_cast<long long>(savedAt.size());
  stats.lost += static_cast<long long>(savedAt.size()) - static_cast<long long>(std::min(*match, savedAt.size()));
  // And the store itself takes the file back as it is.
  Log::StartCapture();  // a fresh capture: only what the reopening says
  PrefStore again;
  bool opened = again.Open(dir.path().string());
  size_t keysBack = again.Keys().size();
  again.Close();
  bool movedAside = Log::Captured("moved aside");
  if (!opened || movedAside || keysBack != got.size()) {
    why = "the store did not take the file back as it is";
    return false;
  }
  return true;
}

CutStats RunTrials(int trials, uint32_t firstSeed) {
  CutStats stats;
  for (int i = 0; i < trials; ++i) {
    std::string why;
    if (!Trial(firstSeed + static_cast<uint32_t>(i), stats, why)) {
      ++stats.failures;
      ADD_FAILURE() << "seed " << firstSeed + static_cast<uint32_t>(i) << ": " << why;
      if (stats.failures >= 5) break;
    }
  }
  std::printf("power cuts %d (%d on the checkpoint thread), failures %d, saves committed before the cuts %lld, "
              "of which lost %lld (none a sync covered)\n",
              stats.trials, stats.cutInCheckpoint, stats.failures, stats.saves, stats.lost);
  return stats;
}

TEST(PrefStorePowerCutThread, EverySaveIsWholeOrAbsentAfterACutAndSyncedSavesStay) {
  CutStats s = RunTrials(30, 1);
  EXPECT_EQ(s.failures, 0);
  EXPECT_GT(s.lost, 0) << "no cut took back a save: the model keeps too much to say anything";
  EXPECT_GT(s.cutInCheckpoint, 0) << "no cut came during a checkpoint";
}

// The long form (label `long`): `ctest --preset long`.
TEST(PrefStorePowerCutSoak, AThousandCuts) {
  auto start = std::chrono::steady_clock::now();
  CutStats s = RunTrials(1000, 1000);
  EXPECT_EQ(s.failures, 0);
  std::printf("time %.0f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace
}  // namespace ff
