// The open key handles and what each stands for: the handle table, the objects in it, and the
// handles of the five roots. Internal to store/.
//
// The table, its free list and its count of open handles belong to the call lock (CallLock.h),
// as does each handle's enumeration state: every call through an opened handle, and opening
// and closing a key, take the lock. A program that reads through RegOpenKey, RegQueryValue and
// RegCloseKey is served from the cache as before, one thread at a time. While any handle is
// open, a read keeps its read span (Store.h), so the count of open handles is one of the
// connection's states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <vcl/regapi/RegApi.h>

namespace vcl::regapi {

// The state of the store as far as an enumeration cares: it changes whenever this process
// writes or another connection commits.
struct ChangeStamp {
  uint64_t writes = 0;
  int64_t dataVersion = -1;
  bool operator==(const ChangeStamp&) const = default;
};

// Where the last enumeration through a handle stopped, so that asking for the next index
// continues from the name there instead of counting from the start again. Used only while the
// store has not changed since (same ChangeStamp), so the answer is exactly the one that
// counting would give.
struct EnumPosition {
  uint32_t next = 0;     // the index that continues from here
  std::string afterKey;  // subkeys: the folded name at next - 1
  int64_t afterSeq = 0;  // values: the creation number at next - 1
  ChangeStamp stamp;
};

// What a handle stands for: the key's row id and the access it was opened with. Nothing about
// the key's contents is kept; every call asks the database again.
struct KeyObject {
  int64_t id = 0;
  Access access = Access::Read;
  // How many levels below its root the key is, when the call that made the handle knew it
  // (-1 when not): a key never moves, so it holds for the handle's life.
  int64_t depth = -1;
  EnumPosition keys;
  EnumPosition values;
  // The names of the key's values, read in one statement when an enumeration without data
  // starts, and answering the indexes that follow while the store is unchanged (same stamp):
  // the answers are the ones that asking the database again would give.
  struct ValueName {
    std::string name;
    uint32_t type = 0;
    int64_t seq = 0;
  };
  std::vector<ValueName> valueNames;
  ChangeStamp valueNamesStamp;
  bool valueNamesValid = false;
  // The key that the path the handle was opened by starts from (0: not known), and the path
  // as it was spelled, so that the paths of its subkeys spelled the same way can be kept.
  int64_t openedFrom = 0;
  std::string spelling;
};

namespace store {

// The open key handles. A handle is the address of its object, which lives in one of a few
// blocks that never move until the table is empty again; so telling an open handle from
// anything else (a closed handle, a pointer that was never one) is a range check and a flag,
// and opening and closing a key, which nearly every call of a program does, allocates
// nothing. A closed object is reused by the next open, as Windows reuses handle values.
class HandleTable {
 public:
  HandleTable() = default;
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // A new handle for key `id`: a fresh object, or a closed one as new with its memory kept.
  KeyObject* Add(int64_t id, Access access);
  // Closes an open handle; false for anything else.
  bool Remove(const void* key);
  // The object of an open handle, or null.
  KeyObject* Find(const void* key) const {
    const Slot* slot = SlotOf(key);
    return slot && slot->open ? const_cast<KeyObject*>(&slot->object) : nullptr;
  }
  bool Empty() const { return FOpen == 0; }
  // Every open handle's object.
  template <class F>
  void ForEachOpen(F&& f) {
    for (Block& block : FBlocks)
      for (size_t i = 0; i < block.size; ++i)
        if (block.slots[i].open) f(block.slots[i].object);
  }
  // Closes every handle.
  void Clear();
  // The table's own rules, in a debug build (Store::CheckInvariants): the name of the first one
  // broken, or null.
  const char* Broken() const;

 private:
  struct Slot {
    KeyObject object;  // first, so that the handle is the slot's own address
    bool open = false;
  };
  struct Block {
    std::unique_ptr<Slot[]> slots;
    size_t size = 0;
  };
  const Slot* SlotOf(const void* key) const {
    const auto at = reinterpret_cast<uintptr_t>(key);
    for (const Block& block : FBlocks) {
      const auto first = reinterpret_cast<uintptr_t>(block.slots.get());
      if (at >= first && at < first + block.size * sizeof(Slot))
        return (at - first) % sizeof(Slot) == 0 ? &block.slots[(at - first) / sizeof(Slot)]
                                                : nullptr;
    }
    return nullptr;
  }
  void Grow();

  std::vector<Block> FBlocks;  // each twice the size of the one before
  std::vector<Slot*> FFree;    // closed slots, the last closed on top
  size_t FOpen = 0;
};

// Row ids of the five root keys: Root's ordinal plus one.
constexpr int64_t RootId(Root root) { return static_cast<int64_t>(root) + 1; }
// The five roots' handles are the Win32 values of the predefined keys, sign-extended as
// Windows' headers define them, so that both builds share them: HKEY_CLASSES_ROOT and the few
// values above it.
constexpr intptr_t FirstRootHandle = static_cast<int32_t>(0x80000000u);
// The root of each distance of a handle from FirstRootHandle; 4, the performance data key, is
// not a root of this registry.
constexpr int NoRoot = -1;
constexpr int RootByOffset[6] = {static_cast<int>(Root::ClassesRoot),
                                 static_cast<int>(Root::CurrentUser),
                                 static_cast<int>(Root::LocalMachine),
                                 static_cast<int>(Root::Users),
                                 NoRoot,
                                 static_cast<int>(Root::CurrentConfig)};
// IsRootHandle, inline for the store's own calls.
inline bool RootOfHandle(HKEY key, Root* root) {
  const auto offset = static_cast<uintptr_t>(reinterpret_cast<intptr_t>(key) - FirstRootHandle);
  if (offset >= std::size(RootByOffset) || RootByOffset[offset] == NoRoot) return false;
  if (root) *root = static_cast<Root>(RootByOffset[offset]);
  return true;
}
// The id that a handle's key gets when the file it was opened in is no longer the store's file:
// no key has it and no key has it as its parent, so every call through the handle finds its
// key deleted.
constexpr int64_t GoneKey = -1;

}  // namespace store
}  // namespace vcl::regapi
