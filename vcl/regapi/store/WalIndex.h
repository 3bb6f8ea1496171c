// What the store reads of SQLite's WAL index (the -shm file beside the database): its header,
// which every connection of every process rewrites when it commits, and which therefore tells
// whether the database has changed since a moment this process remembers. Internal to store/.
//
// The header's layout is part of SQLite's documented WAL format: two copies of a 48-byte header
// at the start of the first region, the first at offset 0 and the second at 48. A writer
// commits by writing the second copy, a memory barrier, then the first, so that a reader who
// finds the two copies equal has read one whole header. Its fields include a counter that moves
// with every commit, the number of the last valid frame, the frame checksums and the salts that
// change when the log starts over; no two committed states share a header.
#pragma once

#include <cstdint>
#include <cstring>

struct sqlite3;

namespace vcl::regapi::store {

// The 48 bytes of one copy, as six 64-bit words (the copies start 8-byte aligned).
struct WalHeader {
  uint64_t words[6] = {};
  bool operator==(const WalHeader& other) const {
    uint64_t differ = 0;
    for (int i = 0; i < 6; ++i) differ |= words[i] ^ other.words[i];
    return differ == 0;
  }
};

// Reads the header from the mapped first region of the WAL index. False when the two copies
// differ (a commit is being written, or a writer died in the middle of one) or the header is
// not set up yet: then nothing can be said about the state of the database.
inline bool ReadWalHeader(const volatile uint32_t* shm, WalHeader* out) {
  if (!shm) return false;
  const auto* words = reinterpret_cast<const uint64_t*>(const_cast<const uint32_t*>(shm));
  // The first copy, then the second, as SQLite's own readers take them: a writer writes the
  // second first, so equal copies are one whole header.
  uint64_t differ = 0;
  for (int i = 0; i < 6; ++i) out->words[i] = __atomic_load_n(words + i, __ATOMIC_ACQUIRE);
  for (int i = 0; i < 6; ++i)
    differ |= out->words[i] ^ __atomic_load_n(words + 6 + i, __ATOMIC_ACQUIRE);
  // Byte 12 is the "initialised" flag; the version (bytes 0 to 3, in the machine's byte
  // order) is never 0 in a set-up header.
  unsigned char initialised = 0;
  uint32_t version = 0;
  std::memcpy(&initialised, reinterpret_cast<const char*>(out->words) + 12, 1);
  std::memcpy(&version, out->words, sizeof version);
  return initialised != 0 && version != 0 && differ == 0;
}

// Whether both copies of the header are `header` (one read before): then no commit has
// happened since it was read.
inline bool WalHeaderIs(const volatile uint32_t* shm, const WalHeader& header) {
  if (!shm) return false;
  const auto* words = reinterpret_cast<const uint64_t*>(const_cast<const uint32_t*>(shm));
  uint64_t differ = 0;
  // Unrolled: this runs at every answer from the cache.
#pragma GCC unroll 12
  for (int i = 0; i < 12; ++i)
    differ |= __atomic_load_n(words + i, __ATOMIC_ACQUIRE) ^ header.words[i % 6];
  return differ == 0;
}

// What the store's VFS sees of its connection's WAL index: SQLite's own mapping of the first
// region (null while it is not mapped), and the header as it stood when this connection last
// took the write lock and when it released it, with the number of times it took it. The write
// lock is the one that every commit of every process holds; while this connection holds it,
// nobody else can change the header.
struct WalWatch {
  const volatile uint32_t* shm = nullptr;
  uint64_t writeLocks = 0;
  bool writeLocked = false;
  WalHeader atLock;
  bool atLockValid = false;
  WalHeader atUnlock;
  bool atUnlockValid = false;
};

}  // namespace vcl::regapi::store

namespace vcl::regapi::seam {
// The watch of the main database file of a connection opened through VfsName(), or null.
store::WalWatch* Watch(sqlite3* db);
}  // namespace vcl::regapi::seam
