// Reads answered without the call lock: the published view and each thread's copies.
#include "ThreadCache.h"

#include <linux/membarrier.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

namespace vcl::regapi::store {

namespace {

// Every slot ever made, never freed, so that Withdraw() may walk them while threads come and go.
std::mutex SlotsMutex;
ReadersView::Slot* FirstSlot = nullptr;

bool RegisterMembarrier() {
  return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
}

void HoldSlots() { SlotsMutex.lock(); }
void ReleaseSlots() { SlotsMutex.unlock(); }
// In the child of a fork only the thread that forked runs, and it is inside no read: a mark
// left by a thread that is not there would hold every Withdraw() of the child for ever.
void ResetSlotsInChild() {
  for (ReadersView::Slot* slot = FirstSlot; slot; slot = slot->next)
    slot->inside.store(slot->inside.load(std::memory_order_relaxed) & ~uint64_t{1},
                       std::memory_order_relaxed);
  // The child's own registration for the fences, which a new process may lack; without it its
  // readers fence themselves.
  if (ReadersView::AsymmetricFences.load(std::memory_order_relaxed) && !RegisterMembarrier())
    ReadersView::AsymmetricFences.store(false, std::memory_order_relaxed);
  SlotsMutex.unlock();
}

// Owns the thread's cache, and gives its slot back when the thread ends.
struct Owner {
  std::unique_ptr<ThreadCache> cache;
  ~Owner();
};
thread_local Owner TheOwner;

}  // namespace

thread_local ThreadCache* ThreadCache::TheMine = nullptr;
std::atomic<bool> ReadersView::AsymmetricFences{false};

Owner::~Owner() { cache.reset(); }

ReadersView::Slot& ReadersView::MySlot() {
  // Once, before any thread reads without the lock: no reader runs with the other fencing yet.
  static const bool setUp = [] {
    pthread_atfork(HoldSlots, ReleaseSlots, ResetSlotsInChild);
    AsymmetricFences.store(RegisterMembarrier(), std::memory_order_relaxed);
    return true;
  }();
  (void)setUp;
  std::lock_guard lock(SlotsMutex);
  for (Slot* slot = FirstSlot; slot; slot = slot->next) {
    if (!slot->taken) {
      slot->taken = true;
      return *slot;
    }
  }
  auto* slot = new Slot;
  slot->taken = true;
  slot->next = FirstSlot;
  FirstSlot = slot;
  return *slot;
}

void ReadersView::Write(const Seen& now) {
  const uint64_t sequence = FSequence.load(std::memory_order_relaxed);
  FSequence.store(sequence + 1, std::memory_order_relaxed);
#if !defined(__SANITIZE_THREAD__)
  std::atomic_thread_fence(std::memory_order_release);
#endif
  FShm.store(now.shm, ViewFieldStore);
  FGeneration.store(now.generation, ViewFieldStore);
  FLookedNs.store(now.lookedNs, ViewFieldStore);
  for (int i = 0; i < 6; ++i) FStamp[i].store(now.stamp.words[i], ViewFieldStore);
  FSequence.store(sequence + 2, std::memory_order_seq_cst);
  FWritten = now;
}

void ReadersView::Withdraw() {
  if (!On()) return;
  Write(Seen{});
  // A reader's mark, stored without a fence of its own, is seen from here on, or the reader sees
  // the view off: the fence that membarrier runs on every thread of the process orders the two.
  if (AsymmetricFences.load(std::memory_order_relaxed) &&
      syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0 &&
      syscall(SYS_membarrier, MEMBARRIER_CMD_GLOBAL, 0, 0) != 0)
    std::abort();  // registered at the first slot: without a fence no reader can be waited for
  // Every reader that may have seen the view on is inside a read now, its mark odd: waited for
  // until the mark moves on. A reader that enters from here on finds the view off.
  std::lock_guard lock(SlotsMutex);
  for (Slot* slot = FirstSlot; slot; slot = slot->next) {
    const uint64_t seen = slot->inside.load(std::memory_order_seq_cst);
    if (!(seen & 1)) continue;
    while (slot->inside.load(std::memory_order_acquire) == seen) std::this_thread::yield();
  }
}

ThreadCache& ThreadCache::Mine() {
  if (TheMine) return *TheMine;
  TheOwner.cache = std::make_unique<ThreadCache>();
  TheMine = TheOwner.cache.get();
  TheMine->FSlot = &ReadersView::MySlot();
  return *TheMine;
}

ThreadCache::~ThreadCache() {
  if (TheMine == this) TheMine = nullptr;
  if (FSlot) {
    std::lock_guard lock(SlotsMutex);
    FSlot->taken = false;
  }
}

void ThreadCache::Clear() {
  FLast = nullptr;
  FAnswers.Clear();
  FBytes = 0;
}

void ThreadCache::Keep(uint64_t generation, int64_t start, std::string_view subKey,
                       std::string_view name, Access access, uint32_t type, std::string_view data,
                       size_t textLength) {
  if (generation != FGeneration || FBytes > MaxBytes) {
    Clear();
    FGeneration = generation;
  }
  const size_t hash = HashOf(start, subKey, name, access);
  size_t grew = 0;
  Answer*& slot = FAnswers.Place(
      hash, [&](const Answer& answer) { return answer.Is(start, subKey, name, access); }, &grew);
  const size_t keyLength = subKey.size() + name.size();
  const size_t bytes = sizeof(Answer) + keyLength + data.size();
  auto* answer = new (::operator new(bytes)) Answer;
  answer->type = type;
  answer->textLength = textLength;
  answer->hash = hash;
  answer->start = start;
  answer->access = access;
  answer->subKeyLength = static_cast<uint32_t>(subKey.size());
  answer->nameLength = static_cast<uint32_t>(name.size());
  answer->keyLength = static_cast<uint32_t>(keyLength);
  answer->dataLength = static_cast<uint32_t>(data.size());
  char* at = reinterpret_cast<char*>(answer + 1);
  if (!subKey.empty()) std::memcpy(at, subKey.data(), subKey.size());
  if (!name.empty()) std::memcpy(at + subKey.size(), name.data(), name.size());
  if (!data.empty()) std::memcpy(at + keyLength, data.data(), data.size());
  if (slot) {
    if (FLast == slot) FLast = nullptr;
    ::operator delete(slot);
  } else {
    FAnswers.Added();
  }
  slot = answer;
  FBytes += grew + bytes + 16;
}

}  // namespace vcl::regapi::store
