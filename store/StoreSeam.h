// The fault seam of the embedded store: the store opens its database through a thin SQLite VFS
// of its own over the system's default one, and a test can make that VFS fail the way a disk,
// a lock or a damaged file fails. Only tests arm faults; with none armed the VFS only passes
// every call on.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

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

}  // namespace vcl::regapi::seam
