// Continuous scripted play (buy, merge, sell, shop, a stage run and its claim, over and over)
// through the real binary, killed outright at random instants and started again on the same data
// folder. The game logs each save before it writes it and again once it is committed
// (FLEETFORGE_SAVE_LOG, host/save_log.h). After each kill the store must pass integrity_check and
// hold exactly the state the acknowledged saves give, starting from what it held before the run;
// the one save in flight at the kill may be there too, but only whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/game_run.h"

extern char** environ;

namespace ff {
namespace {

namespace fs = std::filesystem;

// Key -> "i:<n>" or "t:<text>": the kind goes with the value.
using State = std::map<std::string, std::string>;

// One cycle of play. The save written first makes every ship known (no unlock popup stops the
// flow) and leaves money for every purchase. Lines that find nothing to do still save nothing
// harmful: a buy into a full bag, a drag of an empty cell.
constexpr const char* kCycle =
    "until MergeUI 5\n"
    "tap buyButton\ntap buyButton\ntap buyButton\n"
    "drag Slot0 Slot1\n"
    "tap buyButton\n"
    "drag Slot2 Trash\n"
    "tap shopButton\nuntil Row13 1\nframes 15\ntap Row1/itemUI/buyButton\ntap closeBtn\nseconds 0.5\n"
    "tap buyButton\ndrag Slot1 Slot3\n"
    "tap startRushStage\nuntil claimBtn 300\nseconds 1\ntap claimBtn\n";

// A run killed on a stage's result popup left its money to claim: the next start offers it in
// "OfflineReward" over the merge screen. Its Collect button is tapped where it stands (the panel's
// centre, 1230 px down); with no popup the tap lands on the bag's third row, which only picks a ship.
constexpr const char* kStart = "until MergeUI 5\nseconds 0.6\ndown 540 1230\nup 540 1230\nseconds 0.3\n";

State ReadStore(const std::string& dbPath, std::string* integrity) {
  State out;
  sqlite3* db = nullptr;
  // Read-only: the game's next start does the log's recovery itself.
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    *integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return out;
  }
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
      std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      bool isInt = sqlite3_column_type(stmt, 1) == SQLITE_INTEGER;
      out[key] = (isInt ? "i:" : "t:") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

struct SaveEvent {
  bool removesAll = false;
  std::vector<std::pair<std::string, std::optional<std::string>>> changes;  // nullopt: removed
  std::string stage;  // "" while only its "writing" line is there
};

void Apply(const SaveEvent& e, State& s) {
  if (e.removesAll) s.clear();
  for (const auto& [key, value] : e.changes) {
    if (value)
      s[key] = *value;
    else
      s.erase(key);
  }
}

// The save log of one run; false when a line does not read.
bool ReadSaveLog(const std::string& path, std::vector<SaveEvent>& events, std::string& why) {
  std::ifstream in(path);
  std::map<long long, size_t> index;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object() || !j.contains("save") || !j.contains("stage")) {
      // Only the last line can be cut short by the kill, and a log line is one write: none is.
      why = "unreadable save log line: " + line;
      return false;
    }
    long long n = j["save"].get<long long>();
    std::string stage = j["stage"].get<std::string>();
    if (stage == "writing") {
      SaveEvent e;
      e.removesAll = j["all"].get<bool>();
      for (const auto& c : j["changes"]) {
        std::optional<std::string> v;
        if (c[1].is_number_integer())
          v = "i:" + std::to_string(c[1].get<long long>());
        else if (c[1].is_string())
          v = "t:" + c[1].get<std::string>();
        e.changes.emplace_back(c[0].get<std::string>(), v);
      }
      index[n] = events.size();
      events.push_back(std::move(e));
    } else if (index.count(n) != 0) {
      events[index[n]].stage = stage;
    } else {
      why = "a save finished that never began: " + line;
      return false;
    }
  }
  return true;
}

std::string Describe(const State& s) {
  std::string out = "{";
  for (const auto& [k, v] : s) out += k + "=" + (v.size() > 40 ? v.substr(0, 40) + "..." : v) + " ";
  return out + "}";
}

struct KillStats {
  int kills = 0;           // runs ended by our SIGKILL
  int exitedEarly = 0;     // runs that ended by themselves first (the script stopped)
  int failures = 0;        // runs after which the store was not what the acknowledgements say
  long long acknowledged = 0;
  int inFlightPresent = 0, inFlightAbsent = 0;  // the save caught by the kill
  std::vector<std::string> messages;
};

// Plays `kills` runs on one data folder; each is killed after a random time up to maxDelayMs.
KillStats PlayAndKill(int kills, uint32_t seed, int maxDelayMs) {
  KillStats stats;
  test::TempDir dir;
  const std::string data = dir.path().string(), db = dir.File("prefs.db");
  const std::string saveLog = dir.File("saves.jsonl"), script = dir.File("play.script");
  {
    std::ofstream f(script);
    f << kStart;
    for (int i = 0; i < 400; ++i) f << kCycle;
  }
  {
    PrefStore store;
    store.Open(data);
    store.SetInt("FirstPlay", 1);
    store.SetInt("TopLv", 13);
    store.SetString("Money", "100000000000");
    store.SetInt("Gem", 5000);
    store.Close();
  }
  std::string integrity;
  State before = ReadStore(db, &integrity);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delay(0, maxDelayMs);

  const std::string binary = FF_BINARY;
  std::vector<std::string> args = {binary,  "--headless", "--data-dir", data, "--script", script,
                                   "--seed", "7",         "--now",      test::kNow};
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string v = *e;
    if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        v.rfind("SDL_VIDEODRIVER=", 0) == 0 || v.rfind("SDL_AUDIODRIVER=", 0) == 0 ||
        v.rfind("FLEETFORGE_SAVE_LOG=", 0) == 0)
      continue;
    env.push_back(v);
  }
  env.push_back("SDL_VIDEODRIVER=dummy");
  env.push_back("SDL_AUDIODRIVER=dummy");
  env.push_back("FLEETFORGE_SAVE_LOG=" + saveLog);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // A run that ends by itself before its kill (a busy machine oversleeps the delay) is checked
  // like the others but does not count: the runs go on until `kills` were really cut short.
  for (int run = 0; stats.kills < kills && run < 2 * kills; ++run) {
    fs::remove(saveLog);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, binary.c_str(), &io, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&io);
    if (rc != 0) {
      stats.messages.push_back("cannot start " + binary);
      ++stats.failures;
      break;
    }
    // Every other run is killed at a random instant of its start-up or of its play; the others
    // at a random instant after their first save began (a slow build's start-up would otherwise
    // take most of the kills).
    int status = 0;
    bool reaped = false;  // it ended by itself (never signal a reaped id: it may be reused)
    if (run % 2 == 1) {
      std::error_code ec;
      for (int waited = 0; waited < 20000; ++waited) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
          reaped = true;
          break;
        }
        if (fs::file_size(saveLog, ec) > 0 && !ec) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    if (!reaped) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay(rng)));
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      ++stats.kills;
    else
      ++stats.exitedEarly;

    const std::string where = "run " + std::to_string(run) + ": ";
    State after = ReadStore(db, &integrity);
    std::vector<SaveEvent> events;
    std::string why;
    bool ok = true;
    if (integrity != "ok") {
      stats.messages.push_back(where + "integrity_check: " + integrity);
      ok = false;
    } else if (!ReadSaveLog(saveLog, events, why)) {
      stats.messages.push_back(where + why);
      ok = false;
    } else {
      State expected = before;
      const SaveEvent* inFlight = nullptr;
      for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].stage == "committed") {
          Apply(events[i], expected);
          ++stats.acknowledged;
        } else if (events[i].stage.empty()) {
          if (i + 1 != events.size()) {
            stats.messages.push_back(where + "a save neither committed nor failed before the next");
            ok = false;
          }
          inFlight = &events[i];
        }
      }
      State withInFlight = expected;
      if (inFlight != nullptr) Apply(*inFlight, withInFlight);
      if (after == expected) {
        if (inFlight != nullptr && withInFlight != expected) ++stats.inFlightAbsent;
      } else if (inFlight != nullptr && after == withInFlight) {
        ++stats.inFlightPresent;
      } else if (ok) {
        stats.messages.push_back(where + "the store holds " + Describe(after) + " but the acknowledged saves give " +
                                 Describe(expected));
        ok = false;
      }
    }
    if (!ok) {
      ++stats.failures;
      if (stats.failures >= 5) break;  // the first few tell the story
    }
    before = after;
  }
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    if (entry.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) {
      stats.messages.push_back("the game moved its save aside: " + entry.path().filename().string());
      ++stats.failures;
    }
  }
  return stats;
}

void Check(const KillStats& s, int kills) {
  for (const auto& m : s.messages) ADD_FAILURE() << m;
  EXPECT_EQ(s.failures, 0);
  // Every counted run was really cut short; a few more may have ended first (the kill came after
  // the script) and were checked all the same.
  EXPECT_GE(s.kills, kills) << "exited early: " << s.exitedEarly;
  EXPECT_GE(s.acknowledged, kills / 2) << "the runs saved too little to say anything";
  std::printf("kills %d, exited first %d, failures %d, acknowledged saves %lld, in flight at the kill: %d present, %d absent\n",
              s.kills, s.exitedEarly, s.failures, s.acknowledged, s.inFlightPresent, s.inFlightAbsent);
}

TEST(SaveKillScenario, TwentyKillsAtRandomInstantsLoseNoAcknowledgedSave) {
  KillStats s = PlayAndKill(20, 20261224, 700);
  Check(s, 20);
}

// The long form (label `long`): `ctest --preset long`.
TEST(SaveKillSoak, AThousandKillsAtRandomInstants) {
  auto start = std::chrono::steady_clock::now();
  KillStats s = PlayAndKill(1000, 1224, 700);
  Check(s, 1000);
  std::printf("time %.0f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace
}  // namespace ff
