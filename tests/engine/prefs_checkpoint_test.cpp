// The store's log is checkpointed by a connection on a thread of its own: saves never wait for it
// and never checkpoint themselves, and the log stays bounded however many saves come.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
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
using namespace std::chrono_literals;

class PrefStoreThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::StartCapture(); }
  void TearDown() override { Log::StopCapture(); }
  std::string DataDir() const { return dir_.path().string(); }
  uintmax_t LogBytes() const {
    std::error_code ec;
    uintmax_t n = fs::file_size(dir_.File("prefs.db-wal"), ec);
    return ec ? 0 : n;
  }
  test::TempDir dir_;
};

// Polls cond every millisecond for up to 20 s (a generous deadline on a loaded machine, not a
// measurement).
template <class F>
bool Eventually(F cond) {
  for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
    if (cond()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return cond();
}

// The checkpoint thread is stopped inside its sync of the log (the slow step of a checkpoint on
// a phone's flash); meanwhile the main thread saves hundreds of times, and every save commits.
TEST_F(PrefStoreThreadTest, SavesGoOnWhileABackgroundCheckpointIsHeld) {
  test::TestVfs vfs("held-sync");
  vfs.HoldSyncs(std::this_thread::get_id());
  PrefStore store;
  // Should a save wait for the checkpoint, the gate opens after a while so that the test ends
  // (and fails) instead of hanging; it is also opened before the store closes, whatever happens.
  struct Watchdog {
    test::TestVfs& vfs;
    std::atomic<bool> done{false};
    std::thread thread{[this] {
      for (int i = 0; i < 2000 && !done.load(); ++i) std::this_thread::sleep_for(10ms);
      vfs.ReleaseSyncs();
    }};
    ~Watchdog() {
      done = true;
      thread.join();
    }
  } watchdog{vfs};

  PrefStoreOptions options;
  options.vfs = vfs.name();
  options.checkpointBytes = 64 << 10;
  ASSERT_TRUE(store.Open(DataDir(), options));
  int n = 0, saved = 0;
  // Past the bound: the thread begins a checkpoint and stops at its first sync.
  while (vfs.SyncsWaiting() == 0 && n < 5000) {
    store.SetInt("Gem", ++n);
    if (store.Save()) ++saved;
    if (n % 20 == 0) std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(vfs.SyncsWaiting(), 1) << "no checkpoint began after " << n << " saves";
  const uintmax_t logAtHold = LogBytes();
  for (int i = 0; i < 500; ++i) {
    store.SetInt("Gem", ++n);
    store.SetString("Money", std::to_string(n * 10));
    if (store.Save()) ++saved;
  }
  EXPECT_EQ(vfs.SyncsWaiting(), 1) << "the checkpoint was let go before the saves were done";
  EXPECT_EQ(saved, n) << "every save commits while the checkpoint is held";
  EXPECT_GT(LogBytes(), logAtHold) << "the saves went into the log meanwhile";
  EXPECT_EQ(vfs.SyncsDone(std::this_thread::get_id(), false), 0) << "no checkpoint finished meanwhile";

  vfs.ReleaseSyncs();
  // Let go, the checkpoint ends and a later save starts the log again from its beginning.
  EXPECT_TRUE(Eventually([&] { return vfs.SyncsDone(std::this_thread::get_id(), false) >= 2; }));
  EXPECT_TRUE(Eventually([&] {
    store.SetInt("Gem", ++n);
    EXPECT_TRUE(store.Save());
    return LogBytes() <= uintmax_t{64 << 10};
  })) << "log of " << LogBytes() << " bytes";
  store.Close();
  ASSERT_TRUE(store.Open(DataDir()));
  EXPECT_EQ(store.GetInt("Gem"), n);
  EXPECT_FALSE(Log::Captured("ERROR")) << "a save or a checkpoint failed";
}

// SQLite's automatic checkpoint would write the database file inside a commit, on the main
// thread. Here only the checkpoint thread writes it, and it does.
TEST_F(PrefStoreThreadTest, SavesNeverWriteTheDatabaseFileTheCheckpointThreadDoes) {
  test::TestVfs vfs("counting");
  PrefStore store;
  PrefStoreOptions options;
  options.vfs = vfs.name();
  options.checkpointBytes = 32 << 10;
  ASSERT_TRUE(store.Open(DataDir(), options));
  const auto self = std::this_thread::get_id();
  const int64_t atOpen = vfs.DbBytesWritten(self, true);
  // Past SQLite's own threshold of 1,000 pages, in frames' worth of bursts.
  for (int i = 0; i < 3000; ++i) {
    store.SetInt("Gem", i);
    store.SetString("Bag", std::string(static_cast<size_t>(i % 300), 'x'));
    ASSERT_TRUE(store.Save());
    if (i % 50 == 49) std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(vfs.DbBytesWritten(self, true), atOpen) << "a save wrote the database file";
  EXPECT_TRUE(Eventually([&] { return vfs.DbBytesWritten(self, false) > 0; }))
      << "the checkpoint thread never wrote it";
  store.Close();
  ASSERT_TRUE(store.Open(DataDir()));
  EXPECT_EQ(store.GetInt("Gem"), 2999);
}

// A power cut must not take more than the last moment of saves: the store's thread syncs the log
// about a second after commits, once for a whole burst of them, and not at all while nothing
// is saved.
TEST_F(PrefStoreThreadTest, TheThreadSyncsTheLogOnceForABurstOfSaves) {
  PrefStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  ASSERT_TRUE(Eventually([&] { return store.LogSyncs() >= 0; }));
  const int64_t atOpen = store.LogSyncs();
  for (int i = 0; i < 100; ++i) {
    store.SetInt("Gem", i);
    ASSERT_TRUE(store.Save());
  }
  EXPECT_TRUE(Eventually([&] { return store.LogSyncs() > atOpen; })) << "the log was never synced";
  const int64_t afterBurst = store.LogSyncs();
  EXPECT_LE(afterBurst - atOpen, 2) << "a sync per save, not one for the burst";
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(store.LogSyncs(), afterBurst) << "synced again with nothing saved";
}

// A hundred thousand saves, fifty at a time with a millisecond between (a busy game saves a few
// times a frame). The checkpoint runs beside them and the log restarts whenever a pass has caught
// up before the next save begins. On a loaded disk a pass can take longer than the pauses; then,
// once the log is four bounds long, the saves slow down (a save, then a longer and longer pause)
// until it has restarted. It always comes back to its bound; without checkpoints it would grow to
// about 400 MB.
TEST_F(PrefStoreThreadTest, TheLogStaysBoundedOverAHundredThousandSaves) {
  constexpr int64_t kBound = 1 << 20;
  PrefStore store;
  PrefStoreOptions options;
  options.checkpointBytes = kBound;
  ASSERT_TRUE(store.Open(DataDir(), options));
  uintmax_t largest = 0;
  int restarts = 0, slowDowns = 0;
  uintmax_t previous = 0;
  int i = 0;
  auto save = [&] {
    store.SetInt("Gem", ++i);
    bool ok = store.Save();
    uintmax_t now = LogBytes();
    largest = std::max(largest, now);
    if (now < previous) ++restarts;
    previous = now;
    return ok;
  };
  while (i < 100000) {
    for (int k = 0; k < 50; ++k) ASSERT_TRUE(save()) << i;
    std::this_thread::sleep_for(1ms);
    if (LogBytes() > uintmax_t{4 * kBound}) {
      ++slowDowns;
      auto pause = 1ms;
      auto end = std::chrono::steady_clock::now() + 20s;
      while (LogBytes() > uintmax_t{kBound} && std::chrono::steady_clock::now() < end) {
        ASSERT_TRUE(save()) << i;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(200));
      }
      ASSERT_LE(LogBytes(), uintmax_t{kBound}) << "the log never came back after " << i << " saves";
    }
  }
  std::printf("log restarts %d, slow-downs %d, largest log %ju bytes\n", restarts, slowDowns, largest);
  EXPECT_GT(restarts, 10);
  EXPECT_LE(largest, uintmax_t{5 * kBound});
  store.Close();
  EXPECT_EQ(LogBytes(), 0u);
  ASSERT_TRUE(store.Open(DataDir()));
  EXPECT_EQ(store.GetInt("Gem"), i);
}

// ---- The save hook -------------------------------------------------------------------------

struct Seen {
  PrefSaveStage stage;
  bool removesAll;
  std::vector<std::string> changes;  // "key=i:5", "key=t:text", "key removed"
};

TEST(PrefStoreSaveHook, SeesEachSaveBeforeAndAfterItsCommitWithItsChanges) {
  Log::StartCapture();
  test::TempDir dir;
  PrefStore store;
  std::vector<Seen> seen;
  // What the hook sees must already be (Committed) or not yet be (Writing) in the file.
  std::vector<std::string> fileAtHook;
  const std::string path = dir.File("prefs.db");
  auto fileGem = [&] {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    std::string out = "absent";
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'Gem'", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
  };
  store.SetSaveHook([&](PrefSaveStage stage, bool all, const std::vector<PrefChange>& changes) {
    Seen s{stage, all, {}};
    for (const PrefChange& c : changes) {
      if (c.removed)
        s.changes.push_back(std::string(c.key) + " removed");
      else if (c.kind == PrefKind::Int)
        s.changes.push_back(std::string(c.key) + "=i:" + std::to_string(c.intValue));
      else
        s.changes.push_back(std::string(c.key) + "=t:" + std::string(c.textValue));
    }
    seen.push_back(s);
    fileAtHook.push_back(fileGem());
  });
  ASSERT_TRUE(store.Open(dir.path().string()));
  store.SetInt("Gem", 5);
  store.SetString("Money", "100");
  ASSERT_TRUE(store.Save());
  ASSERT_TRUE(store.Save());  // nothing pending: not reported
  store.DeleteKey("Money");
  store.SetInt("Gem", 6);
  ASSERT_TRUE(store.Save());
  store.DeleteAll();
  store.SetInt("TopLv", 2);
  ASSERT_TRUE(store.Save());
  {
    sqlite3* other = nullptr;
    sqlite3_open(path.c_str(), &other);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.SetInt("Gem", 7);
    EXPECT_FALSE(store.Save());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  }
  using S = PrefSaveStage;
  struct Want {
    S stage;
    bool all;
    std::vector<std::string> changes;
    const char* gemInFile;
  } want[] = {
      {S::Writing, false, {"Gem=i:5", "Money=t:100"}, "absent"},
      {S::Committed, false, {"Gem=i:5", "Money=t:100"}, "5"},
      {S::Writing, false, {"Gem=i:6", "Money removed"}, "5"},
      {S::Committed, false, {"Gem=i:6", "Money removed"}, "6"},
      {S::Writing, true, {"TopLv=i:2"}, "6"},
      {S::Committed, true, {"TopLv=i:2"}, "absent"},
      {S::Writing, false, {"Gem=i:7"}, "absent"},
      {S::Failed, false, {"Gem=i:7"}, "absent"},
  };
  ASSERT_EQ(seen.size(), std::size(want));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].stage, want[i].stage);
    EXPECT_EQ(seen[i].removesAll, want[i].all);
    EXPECT_EQ(seen[i].changes, want[i].changes);
    EXPECT_EQ(fileAtHook[i], want[i].gemInFile);
  }
  store.SetSaveHook({});
  store.SetInt("Gem", 8);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(seen.size(), std::size(want)) << "a removed hook is not called";
  Log::StopCapture();
}

}  // namespace
}  // namespace ff
