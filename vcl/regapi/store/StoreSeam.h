// The fault seam of the embedded store: the store opens its database through a thin SQLite VFS
// of its own over the system's default one, and a test can make that VFS fail the way a disk,
// a lock or a damaged file fails. Only tests arm faults; with none armed the VFS only passes
// every call on.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/stat.h>

namespace vcl::regapi::seam {

enum class Fault : uint8_t {
  None,
  // The write lock is always taken, as if another process held it: writes wait for the busy
  // timeout (SetBusyTimeout) and then fail with ERROR_BUSY; reads go on working.
  Busy,
  // The database file opens read-only, as a file that the user may not write: every write
  // fails with ERROR_ACCESS_DENIED and no key opens with Access::All.
  ReadOnly,
  // Every write to the database or its WAL fails for lack of space: ERROR_DISK_FULL.
  DiskFull,
  // Every read, write and sync of the database files fails: ERROR_REGISTRY_IO_FAILED. Reads
  // that SQLite answers from its page cache may still succeed on an open connection.
  IoError,
  // Every read of the database file gives garbage after its first 100 bytes, as a file
  // damaged on disk: ERROR_BADDB. The file itself is never touched.
  Damaged,
};

// Arms a fault (None clears it). ReadOnly and Damaged act when the database is opened, so
// setting or clearing them closes the store's connection, as RegReconnect() does (open handles
// become invalid); the others act on the open connection from the next call on.
void SetFault(Fault fault);
// As SetFault, but the first `operations` file operations that the fault would hit still
// succeed: a fault in the middle of a write (after its first pages reached the WAL, say).
void SetFaultAfter(Fault fault, uint64_t operations);
// The fault armed now; looked at by every call that may answer from the cache, so inline.
extern std::atomic<Fault> ArmedFault;
inline Fault CurrentFault() { return ArmedFault.load(); }
// How many file operations the armed faults have failed (or garbled) so far.
uint64_t FaultHits();
// How many reads, writes and locks the store's files have had so far, faults armed or not: a
// call that leaves it unchanged touched no file and took no lock.
uint64_t FileCalls();

// How many statements the store has run on its database so far: a call that leaves it
// unchanged was answered from the cache.
extern std::atomic<uint64_t> StatementsRun;
// How many of the store's statements it has prepared so far, on any connection.
extern std::atomic<uint64_t> StatementsPrepared;

// The memory that the store's cache may take before it drops everything and starts again
// (0: the normal limit). For tests of that path with small data.
void SetCacheLimit(size_t bytes);

// How long a writer waits for the lock before ERROR_BUSY, in milliseconds (10000 unless set).
// Applies to the open connection and to later ones.
void SetBusyTimeout(int milliseconds);
int BusyTimeout();

// Arms a fault for a scope, and on leaving it clears the fault and restores the busy timeout.
class ScopedFault {
 public:
  explicit ScopedFault(Fault fault, int busyTimeoutMs = 200);
  ~ScopedFault();
  ScopedFault(const ScopedFault&) = delete;
  ScopedFault& operator=(const ScopedFault&) = delete;

 private:
  int FPreviousTimeout;
};

// The name of the VFS that the store opens its database with (registering it on first use).
const char* VfsName();

// The rule for the store's files (the database, its -wal, -shm and -journal), the one that ssh
// applies to its keys: a regular file of the user who runs the program (root may use any
// user's) that no group and no other user may write or read. Null when `st` keeps the rule;
// otherwise what is wrong ("belongs to another user", "can be written by others", "can be read
// by others"). *tighten: the file is the user's own and others may only read it, which the
// store mends by taking their rights away rather than refusing it (nothing ever made the
// store's files so, but a shell's umask makes a file for the store so).
const char* FileRuleBroken(const struct stat& st, bool* tighten);

// Every file of the database that SQLite opens through the VFS (the database, its WAL, its
// shared-memory index and its journal) is opened without following a symbolic link, and the
// rule above is checked with fstat on the very descriptor that SQLite then uses; a file that
// breaks it is closed again and the open fails. The refusal ("PATH belongs to another user")
// is kept for the thread until taken; empty when there was none.
std::string TakeRefusal();
// The device and inode of the file at `path` that an open of this thread through the VFS last
// opened and checked (a -wal or -shm), as its descriptor's fstat gave them: the very file that
// SQLite uses. False when none was opened since ForgetOpened().
bool OpenedFile(const std::string& path, dev_t* device, ino_t* inode);
void ForgetOpened();
// While one lives, the opens of this thread may mend the user's own file that others may read
// (fchmod on the descriptor). The store holds one while its working connection opens: only a
// file found to be a store is mended, never one that is only being examined.
class MayTighten {
 public:
  MayTighten();
  ~MayTighten();
  MayTighten(const MayTighten&) = delete;
  MayTighten& operator=(const MayTighten&) = delete;
};

}  // namespace vcl::regapi::seam
