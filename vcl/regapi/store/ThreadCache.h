// Reads answered without the call lock: each thread's own copies of the cache's answers to
// RegReadValue, and the state of the cache that tells whether they still hold, as the last
// call under the lock left it. Internal to store/.
//
// Threads. Everything that the cache's essay (Store.h) tells runs under the one call lock
// (CallLock.h), and so would every read: a read answered from the cache is short enough that the
// lock itself, one cache line written by every call of every thread, is most of its cost once two
// threads read at once; and a reader-writer lock only moves that line to its count of readers.
// So RegReadValue, the one call that most reads of a program are (TVellum reads that way), is
// also answered without the lock, from copies that each thread keeps of what the cache answered
// it (this file), and a read that its copies answer writes nothing that another thread reads.
// What tells a thread that its copies still hold is what tells the cache (the WAL-index
// header) together with the cache's generation, which moves whenever the cache drops or
// replaces anything or moves its stamp, and never when it only adds (Cache::Generation()).
// Every call under the lock, as it ends, publishes the generation, the stamp, the mapped WAL
// index and the time of the last look at the path (ReadersView, a seqlock: readers only read
// it), or publishes "off" whenever the cache could not answer either: a batch or a write open,
// a snapshot, a fault of the test seam, a read-only file, the stand-in store, a store on the
// old folding rule not looked at in the stamp's state. A thread answers from a copy only when
// the copy is of the published generation, the header is the published stamp (both copies,
// as for the cache), no fault is armed and the last look at the path is no older than a read
// span; otherwise the call takes the lock as before, and a read answered there under the lock
// leaves a copy of its answer for the thread.
// So every rule of the cache holds for the copies as for the cache, which they only repeat:
//  - a copy is of an answer that the cache held at one generation, and so of the state of its
//    stamp; it answers only while the header is still that stamp, that is in that state;
//  - another process's commit moves the header, so the next read of every thread goes to the
//    lock; what the change log then drops, and this process's own writes followed into the
//    cache, move the generation, and every thread's copies of the generation before go (a
//    thread fills its copies again one read at a time, each under the lock);
//  - nothing uncommitted is ever answered: while this process has a batch or a write open,
//    the view is off and every read goes to the lock (and so to the connection's own state);
//  - no copy is a pointer into the cache (they are copies of the type and the data, made under
//    the lock), so the rule that nothing into the cache is held across a call that drops holds.
// The one thing a reader without the lock touches that can go away is the mapping of the WAL
// index, which SQLite unmaps when the connection closes. So a reader marks itself inside a
// read on a counter of its own thread before it reads the view, and the close first turns the
// view off and then waits until no reader that may have seen it on is still inside
// (ReadersView::Withdraw): a grace period, as read-copy-update has.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include <vcl/regapi/RegApi.h>

#include "BlockTable.h"
#include "WalIndex.h"

namespace vcl::regapi::store {

// What a thread needs to know to trust its own copies, published by the calls that hold the
// call lock: the cache's generation and stamp, the mapped WAL index to compare the stamp with,
// and when the path was last looked at. A seqlock: the one who publishes (under the call lock)
// makes the sequence odd, writes, and makes it even again; a reader takes the fields between two
// reads of an equal, even sequence, and so writes nothing that another reader reads. "Off"
// (no mapping) when the cache cannot answer at all.
//
// The mapping is the one thing a reader touches that can go away under it (the connection
// closes and SQLite unmaps the WAL index). So every reader marks itself inside a read on a
// counter of its own thread, in a cache line of its own, before it reads the view, and
// Withdraw(), which turns the view off, waits until every reader that was inside has left: after
// it returns nobody holds the old mapping. Between the mark and the view there is a full fence
// on both sides, so that either the reader sees the view off or Withdraw sees the reader inside:
// the reader's own (a sequentially consistent store) where the kernel cannot help, else one that
// Withdraw runs on every thread of the process (membarrier), which leaves the reader only a
// plain store, as read-copy-update does.
// The thread sanitizer models no fence on its own (GCC refuses one under it), so in its builds
// the view's fields carry the order themselves: release stores and acquire loads, the other
// sound form of a sequence lock, dearer on some machines and so not the one of other builds.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool ViewFences = false;
#else
inline constexpr bool ViewFences = true;
#endif
inline constexpr std::memory_order ViewFieldStore = ViewFences ? std::memory_order_relaxed
                                                               : std::memory_order_release;
inline constexpr std::memory_order ViewFieldLoad = ViewFences ? std::memory_order_relaxed
                                                              : std::memory_order_acquire;

class ReadersView {
 public:
  struct Seen {
    uint64_t generation = 0;
    WalHeader stamp;
    const volatile uint32_t* shm = nullptr;
    int64_t lookedNs = 0;  // the coarse clock at the last look at the path
  };

  // A reader's mark of being inside a read: odd inside, even outside. One per thread, each in
  // its own cache line, never freed (a thread that ends gives it back for the next one).
  struct alignas(64) Slot {
    std::atomic<uint64_t> inside{0};
    Slot* next = nullptr;
    bool taken = false;
  };
  // The calling thread's slot, taken on its first read.
  static Slot& MySlot();
  static void Enter(Slot& slot) {
    const uint64_t inside = slot.inside.load(std::memory_order_relaxed) + 1;
    if (AsymmetricFences.load(std::memory_order_relaxed)) {
      // Withdraw() makes every running thread of the process pass a full fence (membarrier),
      // so the reader's side needs only to keep the compiler from moving its loads up.
      slot.inside.store(inside, std::memory_order_relaxed);
      std::atomic_signal_fence(std::memory_order_seq_cst);
    } else {
      slot.inside.store(inside, std::memory_order_seq_cst);
    }
  }
  static void Leave(Slot& slot) {
    slot.inside.store(slot.inside.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }

  // Whether Withdraw() fences every thread of the process (the kernel's membarrier, registered
  // at the first slot), so that Enter() needs no fence of its own.
  static std::atomic<bool> AsymmetricFences;

  // Between Enter and Leave: the view as published, or false when it is off or being written.
  bool Read(Seen* seen) const {
    const uint64_t before = FSequence.load(std::memory_order_seq_cst);
    if (before & 1) return false;
    seen->shm = FShm.load(ViewFieldLoad);
    seen->generation = FGeneration.load(ViewFieldLoad);
    seen->lookedNs = FLookedNs.load(ViewFieldLoad);
    for (int i = 0; i < 6; ++i) seen->stamp.words[i] = FStamp[i].load(ViewFieldLoad);
#if !defined(__SANITIZE_THREAD__)
    std::atomic_thread_fence(std::memory_order_acquire);
#endif
    return seen->shm && FSequence.load(std::memory_order_relaxed) == before;
  }

  // Under the call lock. Writes only what changed: a reader's cache lines stay its own while
  // the state stays as it is, and a call that changed nothing compares with a copy of its own.
  void Publish(const Seen& now) {
    if (now.shm == FWritten.shm && now.generation == FWritten.generation &&
        now.lookedNs == FWritten.lookedNs && now.stamp == FWritten.stamp)
      return;
    Write(now);
  }
  // Under the call lock: off, and back only once every reader inside has left.
  void Withdraw();
  bool On() const { return FWritten.shm != nullptr; }
  // Under the call lock: what was published last.
  const Seen& Published() const { return FWritten; }

 private:
  void Write(const Seen& now);
  Seen FWritten;  // what was published last; only under the call lock
  alignas(64) std::atomic<uint64_t> FSequence{0};
  std::atomic<const volatile uint32_t*> FShm{nullptr};
  std::atomic<uint64_t> FGeneration{0};
  std::atomic<int64_t> FLookedNs{0};
  std::atomic<uint64_t> FStamp[6] = {};
};

// One thread's answers to RegReadValue (a root, a key path and a value name as the caller spelt
// them, and the access asked for), each a copy of what the cache answered under the call lock
// at one generation of it. Only the thread itself touches it; all of it goes when the
// generation moves.
class ThreadCache {
 public:
  // Past this much memory a thread's copies are dropped and it fills again from nothing.
  static constexpr size_t MaxBytes = size_t{4} << 20;

  struct Answer {
    uint32_t type = 0;
    size_t textLength = 0;
    size_t Hash() const { return hash; }
    std::string_view Data() const {
      return {reinterpret_cast<const char*>(this + 1) + keyLength, dataLength};
    }

    size_t hash = 0;
    int64_t start = 0;
    Access access = Access::Read;
    uint32_t subKeyLength = 0;
    uint32_t nameLength = 0;
    uint32_t keyLength = 0;
    uint32_t dataLength = 0;
    bool Is(int64_t start_, std::string_view subKey, std::string_view name, Access access_) const {
      const char* at = reinterpret_cast<const char*>(this + 1);
      return start == start_ && access == access_ && subKeyLength == subKey.size() &&
             nameLength == name.size() && std::string_view(at, subKeyLength) == subKey &&
             std::string_view(at + subKeyLength, nameLength) == name;
    }
  };

  // The thread's cache, made on first use.
  static ThreadCache& Mine();
  // Only the thread's own calls get here; null when it never kept anything.
  static ThreadCache* MineIfAny() { return TheMine; }

  uint64_t Generation() const { return FGeneration; }
  ReadersView::Slot& Slot() { return *FSlot; }

  // The answer found last is compared first: a program reads the same setting over and over.
  const Answer* Find(int64_t start, std::string_view subKey, std::string_view name, Access access) {
    if (FLast && FLast->Is(start, subKey, name, access)) return FLast;
    const Answer* found =
        FAnswers.Find(HashOf(start, subKey, name, access),
                      [&](const Answer& answer) { return answer.Is(start, subKey, name, access); });
    if (found) FLast = found;
    return found;
  }
  // A copy of an answer of the cache at `generation`; whatever the thread held of an earlier
  // generation goes first.
  void Keep(uint64_t generation, int64_t start, std::string_view subKey, std::string_view name,
            Access access, uint32_t type, std::string_view data, size_t textLength);
  void Clear();

  ThreadCache() = default;
  ~ThreadCache();
  ThreadCache(const ThreadCache&) = delete;
  ThreadCache& operator=(const ThreadCache&) = delete;

 private:
  static size_t HashOf(int64_t start, std::string_view subKey, std::string_view name,
                       Access access) {
    const size_t mixed =
        (std::hash<std::string_view>()(subKey) * 31 + std::hash<std::string_view>()(name) +
         static_cast<size_t>(start) * 7 + static_cast<size_t>(access)) *
        0x9E3779B97F4A7C15u;
    return mixed ^ (mixed >> 29);
  }
  static thread_local ThreadCache* TheMine;
  BlockTable<Answer> FAnswers;
  const Answer* FLast = nullptr;
  uint64_t FGeneration = 0;
  size_t FBytes = 0;
  ReadersView::Slot* FSlot = nullptr;
};

}  // namespace vcl::regapi::store
