// A data folder that cannot be written (a read-only disk or folder): the store reads the saved
// values as they are, through the log a kill left, instead of starting as a new player; what the
// game sets waits in memory, and is written once the folder can be written again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/log.h"
#include "platform/prefs.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/temp_dir.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

using ff::test::ReadOnlyFolder;

std::map<std::string, std::string> FolderBytes(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    out[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  return out;
}

// The player's progress, saved by an orderly quit or by a process killed right after its save.
void SaveProgress(const std::string& dir, bool killed) {
  auto write = [&](PrefStore& store) {
    store.Open(dir);
    store.SetString("Money", "12345");
    store.SetString("MergeBag", "2,1,0,0,0,0,0,0,0,0,0,0,");
    store.SetInt("GameLv", 7);
    return store.Save();
  };
  if (!killed) {
    PrefStore store;
    ASSERT_TRUE(write(store));
    return;
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Log::SetStderr(false);
    // Never closed: the log and its shared memory stay, as after a kill.
    _exit(write(*new PrefStore) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PrefStoreReadOnly, TheSavedProgressIsReadAndChangesWaitUntilTheFolderCanBeWritten) {
  struct Case {
    const char* name;
    bool killed;
  } cases[] = {{"after an orderly quit", false}, {"after a kill", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string data = dir.path().string();
    SaveProgress(data, c.killed);
    ASSERT_EQ(fs::exists(dir.path() / "prefs.db-wal"), c.killed);
    ReadOnlyFolder folder(dir.path());
    if (std::string why = folder.Lock(); !why.empty()) GTEST_SKIP() << why;
    const auto before = FolderBytes(dir.path());

    Log::StartCapture();
    PrefStore store;
    PrefStoreOptions options;
    options.retryMs = 0;
    EXPECT_FALSE(store.Open(data, options)) << "opened for writing";
    EXPECT_EQ(store.Saving(), PrefSaving::ReadOnly);
    EXPECT_EQ(store.GetString("Money"), "12345");
    EXPECT_EQ(store.GetString("MergeBag"), "2,1,0,0,0,0,0,0,0,0,0,0,");
    EXPECT_EQ(store.GetInt("GameLv"), 7);

    store.SetString("Money", "999");
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.RetryPending());
    EXPECT_EQ(store.Saving(), PrefSaving::ReadOnly);
    EXPECT_EQ(store.GetString("Money"), "999");
    EXPECT_EQ(FolderBytes(dir.path()), before) << "a read-only folder was written";

    folder.Unlock();
    EXPECT_TRUE(store.RetryPending());
    EXPECT_EQ(store.Saving(), PrefSaving::Working);
    Log::StopCapture();
    PrefStore other;
    ASSERT_TRUE(other.Open(data));
    EXPECT_EQ(other.GetString("Money"), "999");
    EXPECT_EQ(other.GetInt("GameLv"), 7);
  }
}

}  // namespace
}  // namespace ff
