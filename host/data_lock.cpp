#include "host/data_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace ff::host {
namespace {

// The folders this process holds, by the lock file's identity: a session started again in the
// same process (a restart in a test) shares the lock it already has instead of refusing itself.
struct Held {
  int fd;
  int users;
};
std::mutex g_mutex;
std::map<std::pair<dev_t, ino_t>, Held>& Table() {
  static auto* table = new std::map<std::pair<dev_t, ino_t>, Held>;
  return *table;
}

}  // namespace

DataFolderLock::~DataFolderLock() {
  if (!held_) return;
  std::lock_guard lock(g_mutex);
  auto it = Table().find(key_);
  if (it != Table().end() && --it->second.users == 0) {
    ::close(it->second.fd);  // closing the last descriptor releases the lock
    Table().erase(it);
  }
}

DataFolderLock::Result DataFolderLock::Take(const std::string& dir, std::string& error) {
  if (held_) return Result::Held;
  const std::string path = dir + "/" + kFileName;
  // Close-on-exec: a browser started from the game must not keep the folder locked after we end.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return Result::Failed;
  }
  struct stat st = {};
  if (::fstat(fd, &st) != 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    ::close(fd);
    return Result::Failed;
  }
  std::lock_guard lock(g_mutex);
  const std::pair<dev_t, ino_t> key{st.st_dev, st.st_ino};
  if (auto it = Table().find(key); it != Table().end()) {
    ::close(fd);
    ++it->second.users;
    held_ = true;
    key_ = key;
    return Result::Held;
  }
  // flock rather than fcntl: a process's fcntl locks on a file all go as soon as any of its
  // descriptors of that file is closed, whoever in the process opened it.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return Result::InUse;
    error = "cannot lock " + path + ": " + std::strerror(e);
    return Result::Failed;
  }
  Table()[key] = {fd, 1};
  held_ = true;
  key_ = key;
  return Result::Held;
}

}  // namespace ff::host
