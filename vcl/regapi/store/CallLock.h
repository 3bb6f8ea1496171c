// The call lock: the one lock that the store's calls take, each for its whole run (Call, in
// Store.h). Internal to store/.
//
// What takes the lock: every miss, write, drop and look at the path (once per tick of the
// coarse clock, by the first thread that finds the look too old), every call through an opened
// handle, and opening and closing a key; the handle table belongs to it (HandleTable.h). Reads that
// a thread's own copies answer take no lock at all (ThreadCache.h tells why).
#pragma once

#include <atomic>
#include <cstdint>

namespace vcl::regapi::store {

// The lock that every call holds (all but the reads that a thread's own copies answer),
// as std::mutex but for its cost when nobody waits: one atomic
// exchange to take it and one to give it back, inline. That is the case of nearly every call,
// and a call answered from the cache is short enough for a library lock's own work to count.
// A thread that finds it taken sleeps (a futex wait) until the holder gives it back.
class CallMutex {
 public:
  void lock() {
    uint32_t seen = Free;
    if (!FState.compare_exchange_strong(seen, Taken, std::memory_order_acquire)) Wait(seen);
  }
  void unlock() {
    if (FState.exchange(Free, std::memory_order_release) == Waited) FState.notify_one();
  }

 private:
  // Free, taken with nobody waiting, or taken with a thread that may be waiting.
  static constexpr uint32_t Free = 0, Taken = 1, Waited = 2;
  void Wait(uint32_t seen) {
    // Marks the lock as waited for before sleeping, so that its holder wakes a sleeper; a
    // thread that takes it this way keeps the mark, as another may still be asleep.
    if (seen != Waited) seen = FState.exchange(Waited, std::memory_order_acquire);
    while (seen != Free) {
      FState.wait(Waited, std::memory_order_relaxed);
      seen = FState.exchange(Waited, std::memory_order_acquire);
    }
  }
  std::atomic<uint32_t> FState{Free};
};

}  // namespace vcl::regapi::store
