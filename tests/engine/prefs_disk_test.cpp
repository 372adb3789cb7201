// The store on a disk with little room. The log is what grows between checkpoints, so a small
// disk fills with it; a checkpoint gives that room back. Saves that still find none wait in
// memory, are written as soon as there is room, and Saving() says so meanwhile, for the player.
// Each case runs on the test VFS's small disk (anywhere) and on a real tmpfs (mounting one needs
// root; elsewhere that half is skipped).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/prefs.h"
#include "tests/engine/prefs_test_vfs.h"
#include "tests/support/temp_dir.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

// The room a data folder has for the store: a 192 KiB tmpfs holds the log's shared memory (32 KiB)
// besides the database and the log. On the store as it was, the 29th save found the disk full
// and every later one failed with it.
constexpr int64_t kTmpfsBytes = 192 << 10;
constexpr int64_t kFileBytes = kTmpfsBytes - (32 << 10);

// A data folder with little room; FillUp takes all that is left (another program's files),
// MakeRoom gives it back.
class SmallDisk {
 public:
  virtual ~SmallDisk() = default;
  virtual std::string Dir() const = 0;
  virtual PrefStoreOptions Options() const = 0;
  virtual void FillUp() = 0;
  virtual void MakeRoom() = 0;
};

class VfsDisk : public SmallDisk {
 public:
  VfsDisk() { vfs_.SetDiskBytes(kFileBytes); }
  std::string Dir() const override { return dir_.path().string(); }
  PrefStoreOptions Options() const override {
    PrefStoreOptions options;
    options.vfs = vfs_.name();
    return options;
  }
  void FillUp() override { vfs_.SetDiskBytes(vfs_.DiskBytesUsed()); }
  void MakeRoom() override { vfs_.SetDiskBytes(kFileBytes); }

 private:
  test::TempDir dir_;
  mutable test::TestVfs vfs_{"small-disk"};
};

class TmpfsDisk : public SmallDisk {
 public:
  // Empty when mounted; else why not.
  std::string Mount() {
    if (::geteuid() != 0) return "mounting a tmpfs needs root";
    mount_ = dir_.path() / "disk";
    fs::create_directories(mount_);
    const std::string size = "size=" + std::to_string(kTmpfsBytes);
    if (::mount("tmpfs", mount_.c_str(), "tmpfs", 0, size.c_str()) != 0)
      return std::string("mount -t tmpfs failed: ") + std::strerror(errno);
    mounted_ = true;
    return {};
  }
  ~TmpfsDisk() override {
    if (mounted_) ::umount2(mount_.c_str(), MNT_DETACH);
  }
  std::string Dir() const override { return (mount_ / "data").string(); }
  PrefStoreOptions Options() const override { return {}; }
  void FillUp() override {
    std::FILE* filler = std::fopen((mount_ / "filler").c_str(), "ab");
    ASSERT_NE(filler, nullptr);
    std::setvbuf(filler, nullptr, _IONBF, 0);
    const std::vector<char> block(1024, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    while (std::fwrite(block.data(), 1, 1, filler) == 1) {
    }
    std::fclose(filler);
  }
  void MakeRoom() override { fs::remove(mount_ / "filler"); }

 private:
  test::TempDir dir_;
  fs::path mount_;
  bool mounted_ = false;
};

int CountLines(const std::vector<std::string>& lines, const std::string& needle) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
}

class PrefStoreSmallDiskTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "tmpfs") {
      auto tmpfs = std::make_unique<TmpfsDisk>();
      if (std::string why = tmpfs->Mount(); !why.empty()) GTEST_SKIP() << why;
      disk_ = std::move(tmpfs);
    } else {
      disk_ = std::make_unique<VfsDisk>();
    }
    Log::StartCapture();
  }
  void TearDown() override { Log::StopCapture(); }

  // What another connection finds in the files, as the next start after a kill would.
  int32_t MoneyOnDisk() const {
    PrefStore other;
    other.Open(disk_->Dir(), disk_->Options());
    return other.GetInt("Money", -1);
  }

  std::unique_ptr<SmallDisk> disk_;
};

TEST_P(PrefStoreSmallDiskTest, TheLogFillingTheDiskCostsNoSave) {
  PrefStore store;
  ASSERT_TRUE(store.Open(disk_->Dir(), disk_->Options()));
  int failed = 0;
  for (int i = 1; i <= 200; ++i) {
    store.SetInt("Money", i);
    store.SetInt("Key" + std::to_string(i % 7), i);
    if (!store.Save()) ++failed;
  }
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(store.Saving(), PrefSaving::Working);
  EXPECT_FALSE(store.Dirty());
  EXPECT_EQ(MoneyOnDisk(), 200);
}

TEST_P(PrefStoreSmallDiskTest, SavesThatFindNoRoomWaitInMemoryAndAreWrittenOnceThereIs) {
  PrefStore store;
  PrefStoreOptions options = disk_->Options();
  options.retryMs = 0;
  ASSERT_TRUE(store.Open(disk_->Dir(), options));
  store.SetInt("Money", 1);
  ASSERT_TRUE(store.Checkpoint());  // the log is empty: no checkpoint can free anything
  disk_->FillUp();
  for (int i = 2; i <= 30; ++i) {
    store.SetInt("Money", i);
    store.SetString("Bag", std::string(static_cast<size_t>(i), '1'));
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(store.Saving(), PrefSaving::DiskFull);
  }
  EXPECT_FALSE(store.RetryPending());
  EXPECT_EQ(store.GetInt("Money"), 30);
  EXPECT_TRUE(store.Dirty());
  EXPECT_EQ(MoneyOnDisk(), 1);

  disk_->MakeRoom();
  EXPECT_TRUE(store.RetryPending());
  EXPECT_EQ(store.Saving(), PrefSaving::Working);
  EXPECT_FALSE(store.Dirty());
  EXPECT_EQ(MoneyOnDisk(), 30);
  const std::vector<std::string> lines = Log::StopCapture();
  // One line as saving stops working, one as it works again: a full disk is not filled further
  // with a line per save.
  EXPECT_EQ(CountLines(lines, "Prefs: cannot save"), 1);
  EXPECT_EQ(CountLines(lines, "Prefs: saving works again"), 1);
  Log::StartCapture();
}

// RetryPending only tries again once retryMs has passed since the last try.
TEST_P(PrefStoreSmallDiskTest, RetriesWaitTheirInterval) {
  PrefStore store;
  PrefStoreOptions options = disk_->Options();
  options.retryMs = 60'000;
  ASSERT_TRUE(store.Open(disk_->Dir(), options));
  ASSERT_TRUE(store.Checkpoint());
  disk_->FillUp();
  store.SetInt("Money", 5);
  EXPECT_FALSE(store.Save());
  disk_->MakeRoom();
  EXPECT_FALSE(store.RetryPending()) << "tried again at once";
  EXPECT_EQ(store.Saving(), PrefSaving::DiskFull);
  EXPECT_TRUE(store.Save()) << "a save of the game tries at once";
  EXPECT_EQ(store.Saving(), PrefSaving::Working);
  EXPECT_TRUE(store.RetryPending());
}

INSTANTIATE_TEST_SUITE_P(Disks, PrefStoreSmallDiskTest, ::testing::Values("vfs", "tmpfs"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace ff
