#pragma once
// One running copy per data folder: two copies on one save would each write back their own
// idea of the player's progress, and the next start would hold both. An advisory lock on a file
// in the folder, held for the life of the process (the kernel drops it however the process ends,
// a crash or a kill included). Sessions of one process on one folder share it.
#include <sys/types.h>

#include <string>
#include <utility>

namespace ff::host {

class DataFolderLock {
 public:
  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  enum class Result { Held, InUse, Failed };
  // Takes the lock on dir's lock file (made when missing), without waiting. InUse: another
  // process holds it; Failed: the file cannot be made or locked (the reason in error).
  Result Take(const std::string& dir, std::string& error);
  bool held() const { return held_; }

  static constexpr const char* kFileName = "fleetforge.lock";

 private:
  bool held_ = false;
  std::pair<dev_t, ino_t> key_{};
};

}  // namespace ff::host
