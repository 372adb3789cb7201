#pragma once
// A SQLite VFS for the store's tests, wrapping the default one. Every call goes through to the
// real files; on the side it keeps, for the database and its write-ahead log, what a disk would
// still hold after a power cut: the bytes made durable by the last completed xSync, and every
// write and truncation since, in order. Also:
//   - a sync gate: while held, xSync on any thread but one waits (a checkpoint caught mid-way);
//   - a power cut after the n-th write: that write and every later write, truncation, sync and
//     delete fail, as they would on a machine that has gone dark;
//   - a small disk: the database and its log together may hold at most so many bytes; a write
//     that would grow them past it fails as SQLite's own does on a full disk (SQLITE_FULL);
//   - WriteSurvivingFiles: after the store is closed, each file is rewritten as the disk holds it:
//     the synced bytes plus a random share of what came after (whole 4 KiB pages of each write,
//     each kept or lost on its own, as a page cache may have written some back), and the -shm
//     (memory only) goes.
// Registered under its name (not as the default) for the object's life; one at a time.
#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ff::test {

class TestVfs {
 public:
  explicit TestVfs(std::string name) : name_(std::move(name)) {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pNext = nullptr;
    vfs_.zName = name_.c_str();
    vfs_.pAppData = this;
    vfs_.xOpen = &Open;
    vfs_.xDelete = &Delete;
    // Everything else (access, full path names, sleep, time, randomness) is the real VFS's:
    // those callbacks never look at pAppData.
    sqlite3_vfs_register(&vfs_, 0);
  }
  ~TestVfs() { sqlite3_vfs_unregister(&vfs_); }
  TestVfs(const TestVfs&) = delete;
  TestVfs& operator=(const TestVfs&) = delete;

  const std::string& name() const { return name_; }

  // ---- the sync gate
  void HoldSyncs(std::thread::id except) {
    std::lock_guard lock(mutex_);
    hold_ = true;
    holdExcept_ = except;
  }
  void ReleaseSyncs() {
    {
      std::lock_guard lock(mutex_);
      hold_ = false;
    }
    gate_.notify_all();
  }
  int SyncsWaiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }
  // Completed syncs of the database or its log, by threads other than `thread` / by it.
  int SyncsDone(std::thread::id thread, bool byIt) {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& [id, count] : syncsBy_)
      if ((id == thread) == byIt) n += count;
    return n;
  }
  // Bytes written into the database file itself (not its log) by `thread`, or by the others.
  int64_t DbBytesWritten(std::thread::id thread, bool byIt) {
    std::lock_guard lock(mutex_);
    int64_t n = 0;
    for (const auto& [id, bytes] : dbBytesBy_)
      if ((id == thread) == byIt) n += bytes;
    return n;
  }

  // ---- room on the disk
  // The database and its log may take at most bytes between them; nullopt: no limit.
  void SetDiskBytes(std::optional<int64_t> bytes) {
    std::lock_guard lock(mutex_);
    diskBytes_ = bytes;
  }
  // What the database and its log take now.
  int64_t DiskBytesUsed() {
    std::lock_guard lock(mutex_);
    return UsedLocked();
  }

  // ---- power
  // Ticks at every write and truncation and at the start of every sync of the tracked files.
  uint64_t Seq() {
    std::lock_guard lock(mutex_);
    return seq_;
  }
  // The writes-th tracked write from now on fails, and the machine stays dark after it. With
  // notBy set, only the writes of the other threads count (a cut inside a checkpoint).
  void CutAfterWrites(uint64_t writes, std::optional<std::thread::id> notBy = std::nullopt) {
    std::lock_guard lock(mutex_);
    cutCountdown_ = writes;
    cutNotBy_ = notBy;
  }
  void CutNow() {
    std::lock_guard lock(mutex_);
    dead_ = true;
    cutBy_ = std::this_thread::get_id();
  }
  bool Dead() {
    std::lock_guard lock(mutex_);
    return dead_;
  }
  // Whether the write the power went out on came from `thread`.
  bool CutOn(std::thread::id thread) {
    std::lock_guard lock(mutex_);
    return dead_ && cutBy_ == thread;
  }
  // Seq() at the start of the last completed sync of a log file (0: none): everything written
  // into the log before that point is on the disk.
  uint64_t LastLogSyncStart() {
    std::lock_guard lock(mutex_);
    return lastLogSyncStart_;
  }

  void WriteSurvivingFiles(std::mt19937& rng, double keep) {
    std::lock_guard lock(mutex_);
    std::bernoulli_distribution kept(keep);
    for (auto& [path, image] : images_) {
      if (image.deleted) continue;
      std::string bytes = image.durable;
      for (const Op& op : image.pending) {
        if (op.truncate) {
          if (kept(rng)) bytes.resize(static_cast<size_t>(op.offset));
          continue;
        }
        int64_t at = op.offset;
        const int64_t end = op.offset + static_cast<int64_t>(op.data.size());
        while (at < end) {
          const int64_t pieceEnd = std::min(end, (at / kPage + 1) * kPage);
          if (kept(rng)) {
            if (static_cast<int64_t>(bytes.size()) < pieceEnd) bytes.resize(static_cast<size_t>(pieceEnd), '\0');
            std::memcpy(bytes.data() + at, op.data.data() + (at - op.offset), static_cast<size_t>(pieceEnd - at));
          }
          at = pieceEnd;
        }
      }
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!image.isLog) {
        std::error_code ec;
        std::filesystem::remove(path + "-shm", ec);
      }
    }
  }

 private:
  static constexpr int64_t kPage = 4096;

  int64_t UsedLocked() const {
    int64_t used = 0;
    for (const auto& [path, image] : images_) {
      std::error_code ec;
      const auto size = std::filesystem::file_size(path, ec);
      if (!ec) used += static_cast<int64_t>(size);
    }
    return used;
  }

  struct Op {
    uint64_t seq = 0;
    bool truncate = false;
    int64_t offset = 0;  // a truncation: the new size
    std::string data;
  };
  struct Image {
    bool isLog = false;
    bool deleted = false;
    std::string durable;
    std::vector<Op> pending;
  };
  struct File {
    sqlite3_file base;
    TestVfs* vfs;
    Image* image;  // nullptr: not tracked (temporary files)
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static TestVfs* Self(sqlite3_vfs* vfs) { return static_cast<TestVfs*>(vfs->pAppData); }

  static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    TestVfs* self = Self(vfs);
    File* f = Of(file);
    f->base.pMethods = nullptr;
    f->vfs = self;
    f->image = nullptr;
    int rc = self->real_->xOpen(self->real_, name, f->Real(), flags, outFlags);
    if (rc != SQLITE_OK) {
      if (f->Real()->pMethods != nullptr) f->Real()->pMethods->xClose(f->Real());
      return rc;
    }
    if (name != nullptr && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)) != 0) {
      std::lock_guard lock(self->mutex_);
      auto [it, fresh] = self->images_.try_emplace(name);
      if (fresh || it->second.deleted) {
        // First seen (or made again): what is on the disk now counts as synced.
        std::ifstream in(name, std::ios::binary);
        it->second = Image{};
        it->second.isLog = (flags & SQLITE_OPEN_WAL) != 0;
        it->second.durable.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
      f->image = &it->second;
    }
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
  }

  static int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    TestVfs* self = Self(vfs);
    {
      std::lock_guard lock(self->mutex_);
      if (self->dead_) return SQLITE_IOERR_DELETE;
      auto it = self->images_.find(name);
      if (it != self->images_.end()) {
        it->second.deleted = true;
        it->second.pending.clear();
        it->second.durable.clear();
      }
    }
    return self->real_->xDelete(self->real_, name, syncDir);
  }

  static int Close(sqlite3_file* file) { return Of(file)->Real()->pMethods->xClose(Of(file)->Real()); }
  static int Read(sqlite3_file* file, void* buf, int amount, sqlite3_int64 offset) {
    return Of(file)->Real()->pMethods->xRead(Of(file)->Real(), buf, amount, offset);
  }
  static int Write(sqlite3_file* file, const void* buf, int amount, sqlite3_int64 offset) {
    File* f = Of(file);
    if (f->image == nullptr) return f->Real()->pMethods->xWrite(f->Real(), buf, amount, offset);
    TestVfs* self = f->vfs;
    std::lock_guard lock(self->mutex_);
    if (self->dead_) return SQLITE_IOERR_WRITE;
    const bool counts = !self->cutNotBy_ || *self->cutNotBy_ != std::this_thread::get_id();
    if (counts && self->cutCountdown_ > 0 && --self->cutCountdown_ == 0) {
      self->dead_ = true;
      self->cutBy_ = std::this_thread::get_id();
      return SQLITE_IOERR_WRITE;
    }
    if (self->diskBytes_) {
      sqlite3_int64 size = 0;
      f->Real()->pMethods->xFileSize(f->Real(), &size);
      const int64_t growth = std::max<int64_t>(0, offset + amount - size);
      if (growth > 0 && self->UsedLocked() + growth > *self->diskBytes_) return SQLITE_FULL;
    }
    int rc = f->Real()->pMethods->xWrite(f->Real(), buf, amount, offset);
    if (rc != SQLITE_OK) return rc;
    Op op;
    op.seq = ++self->seq_;
    op.offset = offset;
    op.data.assign(static_cast<const char*>(buf), static_cast<size_t>(amount));
    f->image->pending.push_back(std::move(op));
    if (!f->image->isLog) self->dbBytesBy_[std::this_thread::get_id()] += amount;
    return SQLITE_OK;
  }
  static int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    File* f = Of(file);
    if (f->image == nullptr) return f->Real()->pMethods->xTruncate(f->Real(), size);
    TestVfs* self = f->vfs;
    std::lock_guard lock(self->mutex_);
    if (self->dead_) return SQLITE_IOERR_TRUNCATE;
    int rc = f->Real()->pMethods->xTruncate(f->Real(), size);
    if (rc != SQLITE_OK) return rc;
    Op op;
    op.seq = ++self->seq_;
    op.truncate = true;
    op.offset = size;
    f->image->pending.push_back(std::move(op));
    return SQLITE_OK;
  }
  static int Sync(sqlite3_file* file, int flags) {
    File* f = Of(file);
    if (f->image == nullptr) return f->Real()->pMethods->xSync(f->Real(), flags);
    TestVfs* self = f->vfs;
    uint64_t start = 0;
    {
      std::unique_lock lock(self->mutex_);
      if (self->hold_ && std::this_thread::get_id() != self->holdExcept_) {
        ++self->waiting_;
        self->gate_.wait(lock, [self] { return !self->hold_; });
        --self->waiting_;
      }
      if (self->dead_) return SQLITE_IOERR_FSYNC;
      start = ++self->seq_;
    }
    int rc = f->Real()->pMethods->xSync(f->Real(), flags);
    std::lock_guard lock(self->mutex_);
    if (rc != SQLITE_OK) return rc;
    if (self->dead_) return SQLITE_IOERR_FSYNC;  // the lights went out before it finished
    // What was written before the sync began is on the disk now, in order.
    Image& image = *f->image;
    size_t n = 0;
    while (n < image.pending.size() && image.pending[n].seq < start) ++n;
    for (size_t i = 0; i < n; ++i) {
      const Op& op = image.pending[i];
      if (op.truncate) {
        image.durable.resize(static_cast<size_t>(op.offset));
      } else {
        const size_t end = static_cast<size_t>(op.offset) + op.data.size();
        if (image.durable.size() < end) image.durable.resize(end, '\0');
        std::memcpy(image.durable.data() + op.offset, op.data.data(), op.data.size());
      }
    }
    image.pending.erase(image.pending.begin(), image.pending.begin() + static_cast<std::ptrdiff_t>(n));
    ++self->syncsBy_[std::this_thread::get_id()];
    if (image.isLog) self->lastLogSyncStart_ = std::max(self->lastLogSyncStart_, start);
    return SQLITE_OK;
  }
  static int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return Of(file)->Real()->pMethods->xFileSize(Of(file)->Real(), size);
  }
  static int Lock(sqlite3_file* file, int level) { return Of(file)->Real()->pMethods->xLock(Of(file)->Real(), level); }
  static int Unlock(sqlite3_file* file, int level) {
    return Of(file)->Real()->pMethods->xUnlock(Of(file)->Real(), level);
  }
  static int CheckReservedLock(sqlite3_file* file, int* out) {
    return Of(file)->Real()->pMethods->xCheckReservedLock(Of(file)->Real(), out);
  }
  static int FileControl(sqlite3_file* file, int op, void* arg) {
    return Of(file)->Real()->pMethods->xFileControl(Of(file)->Real(), op, arg);
  }
  static int SectorSize(sqlite3_file* file) { return Of(file)->Real()->pMethods->xSectorSize(Of(file)->Real()); }
  static int DeviceCharacteristics(sqlite3_file* file) {
    return Of(file)->Real()->pMethods->xDeviceCharacteristics(Of(file)->Real());
  }
  static int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return Of(file)->Real()->pMethods->xShmMap(Of(file)->Real(), region, size, extend, out);
  }
  static int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return Of(file)->Real()->pMethods->xShmLock(Of(file)->Real(), offset, n, flags);
  }
  static void ShmBarrier(sqlite3_file* file) { Of(file)->Real()->pMethods->xShmBarrier(Of(file)->Real()); }
  static int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return Of(file)->Real()->pMethods->xShmUnmap(Of(file)->Real(), deleteFlag);
  }
  static int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return Of(file)->Real()->pMethods->xFetch(Of(file)->Real(), offset, amount, out);
  }
  static int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* p) {
    return Of(file)->Real()->pMethods->xUnfetch(Of(file)->Real(), offset, p);
  }

  static constexpr sqlite3_io_methods kMethods = {
      3,           &Close,     &Read,       &Write,           &Truncate,    &Sync,
      &FileSize,   &Lock,      &Unlock,     &CheckReservedLock, &FileControl, &SectorSize,
      &DeviceCharacteristics, &ShmMap, &ShmLock, &ShmBarrier, &ShmUnmap, &Fetch, &Unfetch};

  std::string name_;
  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  std::mutex mutex_;
  std::condition_variable gate_;
  bool hold_ = false;
  std::thread::id holdExcept_;
  int waiting_ = 0;
  std::map<std::thread::id, int> syncsBy_;
  std::map<std::thread::id, int64_t> dbBytesBy_;
  uint64_t seq_ = 0;
  uint64_t cutCountdown_ = 0;
  std::optional<std::thread::id> cutNotBy_;
  bool dead_ = false;
  std::thread::id cutBy_;
  uint64_t lastLogSyncStart_ = 0;
  std::optional<int64_t> diskBytes_;
  std::map<std::string, Image> images_;  // by full path; node-based, so File::image stays valid
};

}  // namespace ff::test
