// The fault seam: a pass-through SQLite VFS over the default one, which fails or garbles file
// operations while a test has armed a fault (StoreSeam.h).
#include "StoreSeam.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <iterator>
#include <new>
#include <string_view>

#include <sqlite3.h>

#include "Store.h"
#include "WalIndex.h"

namespace vcl::regapi::seam {

std::atomic<Fault> ArmedFault{Fault::None};

namespace {

std::atomic<uint64_t> Hits{0};
std::atomic<uint64_t> Spare{0};  // operations the armed fault still lets through
std::atomic<uint64_t> Calls{0};  // reads, writes and locks of the files, armed or not

void Count() { Calls.fetch_add(1, std::memory_order_relaxed); }

constexpr const char* SeamVfsName = "vellum-seam";
// Bytes at the start of the database file that Damaged leaves intact: the header, so that the
// damage is found in the pages, as a damaged sector would be.
constexpr sqlite3_int64 DamageFrom = 100;

sqlite3_vfs* RealVfs = nullptr;
sqlite3_vfs SeamVfs;

// The file check (StoreSeam.h). The default VFS opens every file through its "open" system
// call, which is replaced by CheckedOpen; it checks only while this thread is inside an open of
// one of the store's own files through this VFS (other connections of the process, and the
// store's temporary files, pass as before).
using OpenCall = int (*)(const char*, int, int);
OpenCall RealOpen = nullptr;
thread_local int CheckingDepth = 0;
thread_local int MayTightenDepth = 0;
thread_local std::string Refusal;
// The side files that the opens of this thread checked last, for OpenedFile.
struct OpenedSideFile {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
};
thread_local OpenedSideFile SideFilesOpened[2];  // -wal, -shm

struct Checking {
  explicit Checking(bool on) : on(on) { CheckingDepth += on; }
  ~Checking() { CheckingDepth -= on; }
  bool on;
};

int Refuse(const char* path, const char* wrong) {
  Refusal = std::string(path) + " " + wrong;
  errno = EACCES;
  return -1;
}

int CheckedOpen(const char* path, int flags, int mode) {
  if (CheckingDepth == 0) return RealOpen(path, flags, mode);
  const int fd = RealOpen(path, flags | O_NOFOLLOW, mode);
  if (fd < 0) {
    const int err = errno;
    struct stat st;
    if (err == ELOOP && lstat(path, &st) == 0 && S_ISLNK(st.st_mode))
      return Refuse(path, "is a symbolic link");
    errno = err;
    return fd;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return fd;  // SQLite's own fstat meets the failure
  bool tighten = false;
  const char* wrong = FileRuleBroken(st, &tighten);
  if (!wrong && tighten && MayTightenDepth > 0 && fchmod(fd, st.st_mode & 0700) != 0)
    wrong = "can be read by others, and its mode cannot be changed";
  if (!wrong) {
    const std::string_view name = path;
    for (size_t i = 0; i < std::size(SideFilesOpened); ++i) {
      if (name.ends_with(i == 0 ? "-wal" : "-shm"))
        SideFilesOpened[i] = {path, st.st_dev, st.st_ino};
    }
    return fd;
  }
  close(fd);
  return Refuse(path, wrong);
}

// The store's own files; temporary files are SQLite's, made new and removed at once.
constexpr int CheckedKinds = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL;

struct SeamFile {
  sqlite3_file base;
  sqlite3_file* real;  // the default VFS's file, in the memory right after this struct
  bool mainDb;
  store::WalWatch watch;  // the main database's WAL index, as the store's cache reads it
};

size_t RealOffset() { return (sizeof(SeamFile) + 15) & ~size_t{15}; }

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<SeamFile*>(file)->real; }
bool IsMainDb(sqlite3_file* file) { return reinterpret_cast<SeamFile*>(file)->mainDb; }

bool Armed(Fault fault) {
  if (ArmedFault.load(std::memory_order_relaxed) != fault) return false;
  for (uint64_t spare = Spare.load(); spare > 0;) {
    if (Spare.compare_exchange_weak(spare, spare - 1)) return false;
  }
  Hits.fetch_add(1, std::memory_order_relaxed);
  return true;
}

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }

int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  Count();
  if (Armed(Fault::IoError)) return SQLITE_IOERR_READ;
  const int rc = Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
  if (IsMainDb(f) && offset + amount > DamageFrom && Armed(Fault::Damaged)) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    for (sqlite3_int64 i = offset < DamageFrom ? DamageFrom - offset : 0; i < amount; ++i)
      bytes[i] = static_cast<unsigned char>(0xA5 ^ (i * 37));
  }
  return rc;
}

int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  Count();
  if (Armed(Fault::DiskFull)) return SQLITE_FULL;
  if (Armed(Fault::IoError)) return SQLITE_IOERR_WRITE;
  return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}

int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (Armed(Fault::IoError)) return SQLITE_IOERR_TRUNCATE;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}

int Sync(sqlite3_file* f, int flags) {
  if (Armed(Fault::IoError)) return SQLITE_IOERR_FSYNC;
  return Real(f)->pMethods->xSync(Real(f), flags);
}

int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}

int Lock(sqlite3_file* f, int level) {
  Count();
  if (level >= SQLITE_LOCK_RESERVED && Armed(Fault::Busy)) return SQLITE_BUSY;
  return Real(f)->pMethods->xLock(Real(f), level);
}

int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }

int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}

int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}

int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }

int DeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}

store::WalWatch& WatchOf(sqlite3_file* f) { return reinterpret_cast<SeamFile*>(f)->watch; }

int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  const Checking checking(true);  // the first map opens the -shm file
  const int rc = Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
  // The first region holds the header. SQLite keeps a region mapped where it is until it
  // unmaps them all.
  if (region == 0 && IsMainDb(f))
    WatchOf(f).shm = rc == SQLITE_OK && *out ? static_cast<const volatile uint32_t*>(*out)
                                             : nullptr;
  return rc;
}

int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  Count();
  // Slot 0 of the WAL's locks is the write lock.
  const bool writeLock = offset == 0 && (flags & SQLITE_SHM_EXCLUSIVE);
  if (writeLock && (flags & SQLITE_SHM_LOCK) && Armed(Fault::Busy)) return SQLITE_BUSY;
  store::WalWatch& watch = WatchOf(f);
  if (writeLock && (flags & SQLITE_SHM_UNLOCK) && watch.writeLocked) {
    // Still held: the header is this connection's last word, whatever comes after.
    watch.atUnlockValid = store::ReadWalHeader(watch.shm, &watch.atUnlock);
    watch.writeLocked = false;
  }
  const int rc = Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
  if (writeLock && (flags & SQLITE_SHM_LOCK) && rc == SQLITE_OK) {
    ++watch.writeLocks;
    watch.writeLocked = true;
    watch.atLockValid = store::ReadWalHeader(watch.shm, &watch.atLock);
  }
  return rc;
}

void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }

int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  WatchOf(f).shm = nullptr;
  WatchOf(f).writeLocked = false;
  return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}

int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  // Memory-mapped reads would pass the read faults by: answer "not mapped" while one is armed.
  const Fault fault = ArmedFault.load(std::memory_order_relaxed);
  if (fault == Fault::IoError || fault == Fault::Damaged) {
    *out = nullptr;
    return SQLITE_OK;
  }
  return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}

int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
  return Real(f)->pMethods->xUnfetch(Real(f), offset, p);
}

const sqlite3_io_methods SeamMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* seamFile = reinterpret_cast<SeamFile*>(file);
  seamFile->base.pMethods = nullptr;
  seamFile->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + RealOffset());
  seamFile->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  new (&seamFile->watch) store::WalWatch();
  const bool forceReadOnly = seamFile->mainDb && (flags & SQLITE_OPEN_READWRITE) &&
                             ArmedFault.load(std::memory_order_relaxed) == Fault::ReadOnly;
  if (forceReadOnly) {
    Hits.fetch_add(1, std::memory_order_relaxed);
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  int realOut = 0;
  const Checking checking((flags & CheckedKinds) != 0);
  const int rc = RealVfs->xOpen(RealVfs, name, seamFile->real, flags, &realOut);
  if (rc != SQLITE_OK) return rc;
  if (outFlags) *outFlags = realOut;
  // The methods must match what the real file offers; the default VFS gives version 3.
  if (!seamFile->real->pMethods || seamFile->real->pMethods->iVersion < 3) {
    if (seamFile->real->pMethods) seamFile->real->pMethods->xClose(seamFile->real);
    return SQLITE_CANTOPEN;
  }
  seamFile->base.pMethods = &SeamMethods;
  return SQLITE_OK;
}

void Register() {
  static std::once_flag once;
  std::call_once(once, [] {
    RealVfs = sqlite3_vfs_find(nullptr);
    SeamVfs = *RealVfs;  // every other call goes straight to the default VFS
    SeamVfs.pNext = nullptr;
    SeamVfs.szOsFile = static_cast<int>(RealOffset()) + RealVfs->szOsFile;
    SeamVfs.zName = SeamVfsName;
    SeamVfs.xOpen = Open;
    sqlite3_vfs_register(&SeamVfs, 0);
    if (RealVfs->iVersion >= 3 && RealVfs->xGetSystemCall && RealVfs->xSetSystemCall) {
      RealOpen = reinterpret_cast<OpenCall>(RealVfs->xGetSystemCall(RealVfs, "open"));
      if (RealOpen)
        RealVfs->xSetSystemCall(RealVfs, "open",
                                reinterpret_cast<sqlite3_syscall_ptr>(CheckedOpen));
    }
  });
}

}  // namespace

store::WalWatch* Watch(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      !file || file->pMethods != &SeamMethods)
    return nullptr;
  return &WatchOf(file);
}

const char* VfsName() {
  Register();
  return SeamVfsName;
}

const char* FileRuleBroken(const struct stat& st, bool* tighten) {
  *tighten = false;
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  const uid_t me = geteuid();
  if (st.st_uid != me && me != 0) return "belongs to another user";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "can be written by others";
  if (st.st_mode & (S_IRGRP | S_IROTH)) {
    if (st.st_uid != me) return "can be read by others";
    *tighten = true;
  } else if (st.st_mode & (S_IXGRP | S_IXOTH)) {
    *tighten = st.st_uid == me;  // no use to anybody on a data file, and taken away with the rest
  }
  return nullptr;
}

std::string TakeRefusal() {
  std::string refusal;
  refusal.swap(Refusal);
  return refusal;
}

bool OpenedFile(const std::string& path, dev_t* device, ino_t* inode) {
  for (const OpenedSideFile& opened : SideFilesOpened) {
    // SQLite names the files by their full path; a path of the store's relative to the working
    // folder is the end of it.
    const bool same = opened.path == path || (!path.empty() && path.front() != '/' &&
                                              std::string_view(opened.path).ends_with("/" + path));
    if (opened.device != 0 && same) {
      *device = opened.device;
      *inode = opened.inode;
      return true;
    }
  }
  return false;
}

void ForgetOpened() {
  for (OpenedSideFile& opened : SideFilesOpened) opened = {};
}

MayTighten::MayTighten() { ++MayTightenDepth; }
MayTighten::~MayTighten() { --MayTightenDepth; }

void SetFaultAfter(Fault fault, uint64_t operations) {
  store::Store& s = store::Store::Instance();
  store::StoreLock lock(s);
  const Fault previous = ArmedFault.load();
  const auto atOpen = [](Fault f) { return f == Fault::ReadOnly || f == Fault::Damaged; };
  if (atOpen(previous) || atOpen(fault)) s.Close();
  // Damage that the seam made up is gone with it: the file itself was never touched.
  if (previous == Fault::Damaged) s.ForgetDamage();
  Spare.store(operations);
  ArmedFault.store(fault);
}

void SetFault(Fault fault) { SetFaultAfter(fault, 0); }

uint64_t FaultHits() { return Hits.load(); }

uint64_t FileCalls() { return Calls.load(); }

std::atomic<uint64_t> StatementsRun{0};
std::atomic<uint64_t> StatementsPrepared{0};

void SetCacheLimit(size_t bytes) {
  store::Store& s = store::Store::Instance();
  store::StoreLock lock(s);
  s.TheCache().SetLimit(bytes ? bytes : store::Cache::MaxBytes);
}

void SetBusyTimeout(int milliseconds) {
  store::Store& s = store::Store::Instance();
  store::StoreLock lock(s);
  s.SetBusyTimeout(milliseconds);
}

int BusyTimeout() {
  store::Store& s = store::Store::Instance();
  store::StoreLock lock(s);
  return s.BusyTimeoutMs();
}

ScopedFault::ScopedFault(Fault fault, int busyTimeoutMs) : FPreviousTimeout(BusyTimeout()) {
  SetBusyTimeout(busyTimeoutMs);
  SetFault(fault);
}

ScopedFault::~ScopedFault() {
  SetFault(Fault::None);
  SetBusyTimeout(FPreviousTimeout);
}

}  // namespace vcl::regapi::seam
