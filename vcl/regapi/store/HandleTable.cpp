#include "HandleTable.h"

#include <algorithm>

namespace vcl::regapi::store {

KeyObject* HandleTable::Add(int64_t id, Access access) {
  if (FFree.empty()) Grow();
  Slot* slot = FFree.back();
  FFree.pop_back();
  KeyObject& object = slot->object;
  // As new, keeping the memory of its strings and lists.
  object.id = id;
  object.access = access;
  object.depth = -1;
  object.keys.next = 0;
  object.keys.afterKey.clear();
  object.keys.afterSeq = 0;
  object.keys.stamp = {};
  object.values.next = 0;
  object.values.afterKey.clear();
  object.values.afterSeq = 0;
  object.values.stamp = {};
  object.valueNames.clear();
  object.valueNamesStamp = {};
  object.valueNamesValid = false;
  object.openedFrom = 0;
  object.spelling.clear();
  slot->open = true;
  ++FOpen;
  return &object;
}

bool HandleTable::Remove(const void* key) {
  Slot* slot = const_cast<Slot*>(SlotOf(key));
  if (!slot || !slot->open) return false;
  slot->open = false;
  FFree.push_back(slot);
  // When the last handle closes after many were open at once, all blocks but the first go,
  // with whatever their objects held.
  if (--FOpen == 0 && FBlocks.size() > 1) Clear();
  return true;
}

void HandleTable::Clear() {
  if (FBlocks.size() > 1) FBlocks.resize(1);
  FFree.clear();
  FOpen = 0;
  for (Block& block : FBlocks) {
    for (size_t i = block.size; i-- > 0;) {
      block.slots[i].open = false;
      FFree.push_back(&block.slots[i]);
    }
  }
}

void HandleTable::Grow() {
  const size_t size = FBlocks.empty() ? 16 : FBlocks.back().size * 2;
  FBlocks.push_back({std::make_unique<Slot[]>(size), size});
  Block& block = FBlocks.back();
  // Taken from the top of the free list in address order.
  for (size_t i = size; i-- > 0;) FFree.push_back(&block.slots[i]);
}

#ifndef NDEBUG
const char* HandleTable::Broken() const {
  size_t slots = 0;
  for (const Block& block : FBlocks) slots += block.size;
  if (FOpen > slots || FFree.size() != slots - FOpen)
    return "the free list holds every closed slot";
  if (FBlocks.size() > 1 && FOpen == 0) return "the blocks past the first go with the last handle";
  // The whole table while it is small; of a larger one (a program with thousands of handles
  // open) the top of the free list, which the next opens take, so that a debug build is not
  // checked in time of the square of its handles.
  const bool whole = slots <= 256;
  const size_t looked = whole ? FFree.size() : std::min<size_t>(FFree.size(), 16);
  for (size_t i = 0; i < looked; ++i) {
    const Slot* slot = FFree[FFree.size() - 1 - i];
    if (!slot || slot->open || SlotOf(&slot->object) != slot)
      return "the free list holds only closed slots of the table";
  }
  if (!whole) return nullptr;
  size_t open = 0;
  for (const Block& block : FBlocks) {
    for (size_t i = 0; i < block.size; ++i) {
      if (!block.slots[i].open) continue;
      ++open;
      const int64_t id = block.slots[i].object.id;
      if (id <= 0 && id != GoneKey) return "an open handle names a key of no row id";
    }
  }
  if (open != FOpen) return "the count of open handles is the number of slots flagged open";
  return nullptr;
}
#endif

}  // namespace vcl::regapi::store
