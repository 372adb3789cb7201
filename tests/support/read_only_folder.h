#pragma once
// Makes a folder read-only for the length of a test: root ignores permissions, so as root a
// read-only bind mount of the folder onto itself, else its permission bits (and its files').
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace ff::test {

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::filesystem::path dir) : dir_(std::move(dir)) {}
  ~ReadOnlyFolder() { Unlock(); }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  // Empty when done; else why not.
  std::string Lock() {
    if (::geteuid() == 0) {
      if (::mount(dir_.c_str(), dir_.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return std::string("bind mount failed: ") + std::strerror(errno);
      mounted_ = true;
      if (::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return std::string("read-only remount failed: ") + std::strerror(errno);
      return {};
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) ::chmod(entry.path().c_str(), 0444);
    ::chmod(dir_.c_str(), 0555);
    chmodded_ = true;
    return {};
  }
  void Unlock() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    mounted_ = false;
    if (chmodded_) {
      ::chmod(dir_.c_str(), 0755);
      for (const auto& entry : std::filesystem::directory_iterator(dir_)) ::chmod(entry.path().c_str(), 0644);
    }
    chmodded_ = false;
  }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
  bool chmodded_ = false;
};

}  // namespace ff::test
