// A hash table of blocks of memory that it owns, for the cache (Cache.h): open addressing over
// a power of two of slots, each null or a pointer to one block, which holds its own hash and
// key. A lookup reads one slot and the block it points to; at most seven slots in ten are
// taken, so that a probe stays short. Internal to store/.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace vcl::regapi::store {

// Block: made with ::operator new (its size is its own business) and placement new, with a
// member function Hash(). The table frees its blocks.
template <class Block>
class BlockTable {
 public:
  BlockTable() = default;
  ~BlockTable() { Clear(); }
  BlockTable(const BlockTable&) = delete;
  BlockTable& operator=(const BlockTable&) = delete;

  bool Empty() const { return FCount == 0; }

  // The block with this hash for which `same(block)` holds; null when there is none.
  template <class Same>
  Block* Find(size_t hash, Same same) const {
    return FSlots.empty() ? nullptr : FSlots[SlotOf(hash, same)];
  }

  // The slot of the block with this hash for which `same(block)` holds, or the free slot where
  // such a block goes: the caller puts a new block there (then calls Added) or replaces the one
  // there (and frees it). Makes room for one more block first; `grew` gets the bytes that the
  // slots took for it.
  template <class Same>
  Block*& Place(size_t hash, Same same, size_t* grew) {
    *grew = 0;
    if ((FCount + 1) * 10 > FSlots.size() * 7) *grew = Grow();
    return FSlots[SlotOf(hash, same)];
  }
  void Added() { ++FCount; }

  // Frees the block with this hash for which `same(block)` holds, if there is one; the blocks
  // after it in its run move back, so that every lookup still finds its block without marks of
  // what was taken out.
  template <class Same>
  void Erase(size_t hash, Same same) {
    if (FSlots.empty()) return;
    const size_t mask = FSlots.size() - 1;
    size_t hole = SlotOf(hash, same);
    Block* gone = FSlots[hole];
    if (!gone) return;
    gone->~Block();
    ::operator delete(gone);
    --FCount;
    for (size_t i = (hole + 1) & mask; FSlots[i]; i = (i + 1) & mask) {
      // A block moves into the hole unless its own slot lies after the hole, up to where it is.
      const size_t home = FSlots[i]->Hash() & mask;
      const bool stays = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
      if (stays) continue;
      FSlots[hole] = FSlots[i];
      hole = i;
    }
    FSlots[hole] = nullptr;
  }

  // Frees every block. A large table goes with what it held; a small one is kept for the next
  // fill.
  void Clear() {
    for (Block*& block : FSlots) {
      if (block) {
        block->~Block();
        ::operator delete(block);
      }
      block = nullptr;
    }
    if (FSlots.size() > 4096) std::vector<Block*>().swap(FSlots);
    FCount = 0;
  }

 private:
  template <class Same>
  size_t SlotOf(size_t hash, Same same) const {
    const size_t mask = FSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Block* block = FSlots[i];
      if (!block || (block->Hash() == hash && same(*block))) return i;
    }
  }

  // Twice the slots (at least 1024), every block moved to its place among them; the bytes
  // that the slots grew by.
  size_t Grow() {
    std::vector<Block*> old(std::max<size_t>(FSlots.size() * 2, 1024), nullptr);
    old.swap(FSlots);
    const size_t mask = FSlots.size() - 1;
    for (Block* block : old) {
      if (!block) continue;
      size_t i = block->Hash() & mask;
      while (FSlots[i]) i = (i + 1) & mask;
      FSlots[i] = block;
    }
    return (FSlots.size() - old.size()) * sizeof(Block*);
  }

  std::vector<Block*> FSlots;  // a power of two of them, null where free
  size_t FCount = 0;
};

}  // namespace vcl::regapi::store
