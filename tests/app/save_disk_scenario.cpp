// The game on a data folder whose disk another program has filled (a small tmpfs with room for
// the game's log and the store's shared memory, none for its log), then gets room back. The
// player is told once that progress is not being saved and once that it is again; the progress of
// the saves that found no room is written once there is room, so that a kill after that loses
// none of it. And the game on a data folder it cannot write: the player's saved progress,
// read-only, and the same notice.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs.h"
#include "tests/app/game_run.h"

extern char** environ;

namespace ff {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The notices, as the player reads them.
constexpr const char* kDiskFull = "Disk full: progress not saved";
constexpr const char* kSavedAgain = "Progress saved again";
constexpr const char* kReadOnly = "Read-only: progress not saved";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int CountOf(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// The save log (host/save_log.h) as the game writes it, read on as it grows: its whole lines
// as JSON, and how many saves committed and failed.
class SaveLog {
 public:
  explicit SaveLog(fs::path path) : path_(std::move(path)) {}
  void ReadOn() {
    std::ifstream in(path_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset_));
    std::string chunk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t start = 0;
    for (size_t end; (end = chunk.find('\n', start)) != std::string::npos; start = end + 1) {
      auto j = nlohmann::json::parse(chunk.substr(start, end - start), nullptr, false);
      if (!j.is_object()) continue;
      const std::string stage = j.value("stage", "");
      committed += stage == "committed";
      failed += stage == "failed";
      lines.push_back(std::move(j));
    }
    offset_ += start;
  }
  std::vector<nlohmann::json> lines;
  int committed = 0, failed = 0;

 private:
  fs::path path_;
  size_t offset_ = 0;
};

// Appends to the filler until the disk takes no more byte.
void TakeAllRoom(const fs::path& filler) {
  int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  static const std::string block(4096, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, block.data(), 1) > 0) {
  }
  ::close(fd);
}

TEST(SaveDiskScenario, AFullDiskIsToldAndWhatWaitedIsWrittenOnceThereIsRoom) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs for the data folder needs root";
  test::TempDir dir;
  const fs::path disk = dir.path() / "disk";
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "mount -t tmpfs failed: " << std::strerror(errno);
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};

  const fs::path data = disk / "data", filler = disk / "filler";
  const fs::path saveLog = dir.path() / "saves.jsonl", script = dir.path() / "play.script";
  const fs::path errPath = dir.path() / "run.stderr";
  {
    PrefStore store;
    ASSERT_TRUE(store.Open(data.string()));
    store.SetInt("FirstPlay", 1);
    store.SetInt("TopLv", 13);
    store.SetString("Money", "100000000000");
    store.Close();
  }
  {
    // Buy and throw away, over and over: every buy saves the money and the bag.
    std::ofstream f(script);
    f << "until MergeUI 5\n";
    // Long enough for a loaded machine: the game is killed once the test has seen what it wants.
    for (int i = 0; i < 40000; ++i) f << "tap buyButton\ndrag Slot0 Trash\nframes 2\n";
  }

  const std::string binary = FF_BINARY;
  std::vector<std::string> args = {binary, "--headless", "--data-dir", data.string(), "--script", script.string(),
                                   "--seed", "7", "--now", test::kNow};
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
  env.push_back("FLEETFORGE_SAVE_LOG=" + saveLog.string());
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Another program's file takes all the room but a page for the game's log and the shared
  // memory of the store's log (32 KiB): the log itself, a page for its header and one for each
  // frame, finds none.
  TakeAllRoom(filler);
  fs::resize_file(filler, fs::file_size(filler) - (36 << 10));
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &io, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&io);
  bool reaped = false;
  int status = 0;
  auto gone = [&] { return reaped || (reaped = waitpid(pid, &status, WNOHANG) == pid); };
  SaveLog saves(saveLog);
  auto count = [&](const char* stage) {
    saves.ReadOn();
    return std::string(stage) == "committed" ? saves.committed : saves.failed;
  };
  // Generous deadlines for a loaded machine; each step usually takes milliseconds.
  auto waitFor = [&](auto cond) {
    for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end && !gone();) {
      if (cond()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return cond();
  };

  // Ten saves find no room, then the other program's file goes.
  const bool failed = waitFor([&] { return count("failed") >= 10; });
  fs::remove(filler);
  ASSERT_TRUE(failed) << "no save failed on the full disk\n" << ReadAll(errPath);
  // Room again: the next saves write what waited.
  const auto committedAtRoom = count("committed");
  ASSERT_TRUE(waitFor([&] { return count("committed") >= committedAtRoom + 3; })) << ReadAll(errPath);
  if (!gone()) {
    ::kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }

  const std::string err = ReadAll(errPath);
  EXPECT_EQ(CountOf(err, std::string("Saving: ") + kDiskFull), 1) << err;
  EXPECT_EQ(CountOf(err, std::string("Saving: ") + kSavedAgain), 1) << err;
  EXPECT_LT(err.find(kDiskFull), err.find(kSavedAgain));

  // The money as of each save the game began (a failed save's changes wait and go with the next):
  // the files hold it as of the last committed save, or of one begun after it (the kill's).
  std::map<int, std::string> moneyAt;
  int lastCommitted = -1;
  std::string money;
  saves.ReadOn();
  for (const auto& s : saves.lines) {
    const int n = s.value("save", -1);
    if (s.value("stage", "") == "writing") {
      for (const auto& change : s.value("changes", nlohmann::json::array()))
        if (change[0] == "Money" && change[1].is_string()) money = change[1].get<std::string>();
      moneyAt[n] = money;
    } else if (s.value("stage", "") == "committed") {
      lastCommitted = n;
    }
  }
  ASSERT_TRUE(moneyAt.count(lastCommitted));
  std::vector<std::string> allowed;
  for (auto it = moneyAt.find(lastCommitted); it != moneyAt.end(); ++it) allowed.push_back(it->second);
  PrefStore after;
  after.Open(data.string());
  EXPECT_NE(std::find(allowed.begin(), allowed.end(), after.GetString("Money")), allowed.end())
      << "the files hold " << after.GetString("Money") << ", the last committed save had " << allowed.front();
}

TEST(SaveDiskScenario, AReadOnlyDataFolderShowsTheSavedProgressAndSaysItIsNotSaved) {
  test::TempDir dir, work;
  test::WriteSave(dir, {{"FirstPlay", 1}, {"Money", std::string("500")}, {"TopLv", 1}, {"PlayerShip", 2},
                        {"MergeBag", std::string("1,2,0,0,0,0,0,0,0,0,0,0,")}});
  const std::string data = dir.path().string();
  // Root ignores permissions: a read-only bind mount of the folder onto itself, else its bits.
  struct ReadOnly {
    std::string at;
    bool mounted = false;
    ~ReadOnly() {
      if (mounted) ::umount2(at.c_str(), MNT_DETACH);
      ::chmod(at.c_str(), 0755);
    }
  } readOnly{data};
  if (::geteuid() == 0) {
    if (::mount(data.c_str(), data.c_str(), nullptr, MS_BIND, nullptr) != 0)
      GTEST_SKIP() << "bind mount failed: " << std::strerror(errno);
    readOnly.mounted = true;
    if (::mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      GTEST_SKIP() << "read-only remount failed: " << std::strerror(errno);
  } else {
    ::chmod((dir.path() / "prefs.db").c_str(), 0444);
    ::chmod(data.c_str(), 0555);
  }
  const std::string script = work.File("play.script");
  std::ofstream(script) << "until MergeUI 4\ntext moneyText\ntext Slot0\ntext Slot1\n"
                           "tap buyButton\nseconds 1\nquit\n";
  const std::string before = ReadAll(dir.path() / "prefs.db");
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                          test::ShellQuote(FF_BINARY) + " --headless --data-dir " + test::ShellQuote(data) +
                          " --script " + test::ShellQuote(script) + " --seed 7 --now " + test::kNow;
  const test::RunResult r = test::RunShell(cmd, work.path().string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.OutLines(), (test::Lines{"500", "1", "2"})) << "not the saved progress\n" << r.err;
  EXPECT_EQ(CountOf(r.err, std::string("Saving: ") + kReadOnly), 1) << r.err;
  EXPECT_EQ(ReadAll(dir.path() / "prefs.db"), before);
}

}  // namespace
}  // namespace ff
