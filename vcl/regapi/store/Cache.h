// What the store remembers of the registry between calls: resolved key paths, values, key
// states, key information and the names under a key, exactly as the database gave them, all
// valid for one state of the database only. Internal to store/; Store.h tells the whole story.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <vcl/regapi/RegApi.h>

#include "BlockTable.h"
#include "WalIndex.h"

namespace vcl::regapi::store {

class Cache {
 public:
  // Past this much memory, everything held is dropped and the cache fills again from nothing
  // (tests set a smaller limit through the seam).
  static constexpr size_t MaxBytes = size_t{48} << 20;
  void SetLimit(size_t bytes) { FLimit = bytes; }
  // A value's data is kept up to this size; larger values keep their type and size only.
  static constexpr size_t MaxValueData = size_t{64} << 10;
  // The names under a key are kept as a list up to this many.
  static constexpr size_t MaxListed = 4096;

  // Where a key path led: as the walk down the path found it.
  struct Path {
    uint32_t found = 0;
    bool exists = true;
    bool readOnly = false;
    int64_t id = 0;
    int64_t parentId = 0;
  };
  // A value of a live key: its type and size, and its data when `hasData`; or, with code
  // ERROR_FILE_NOT_FOUND, the knowledge that the key has no such value. Each value is one
  // block of memory together with its folded name and its data, so a lookup touches one
  // block; Data() stays valid until the cache next keeps or drops something.
  class Value {
   public:
    LONG code = ERROR_SUCCESS;
    uint32_t type = 0;
    uint32_t size = 0;
    bool hasData = false;
    std::string_view Data() const { return {Bytes() + FNameLength, FDataLength}; }
    size_t Hash() const { return FHash; }

   private:
    friend class Cache;
    const char* Bytes() const { return reinterpret_cast<const char*>(this + 1); }
    std::string_view Name() const { return {Bytes(), FNameLength}; }
    size_t FHash = 0;
    int64_t FKey = 0;
    uint32_t FNameLength = 0;
    uint32_t FDataLength = 0;
  };
  struct SubKey {
    std::string name;
    std::string folded;
    int64_t id = 0;  // the subkey's row id, and its read-only mark, when the list has them
    bool readOnly = false;
  };
  struct ValueName {
    std::string name;
    uint32_t type = 0;
    int64_t seq = 0;
  };
  // What is known of one key, by row id. A list is there only for a key that exists.
  struct Key {
    bool stateKnown = false;
    bool exists = false;
    bool readOnly = false;
    int64_t parent = 0;
    bool infoKnown = false;
    KeyInfo info;
    bool subKeysKnown = false;
    std::vector<SubKey> subKeys;  // sorted by folded name, as the store enumerates them
    bool valuesKnown = false;
    std::vector<ValueName> values;  // in the order of creation
  };

  // Follows the WAL index of a newly opened connection; everything held before is dropped.
  void Attach(WalWatch* watch);
  void Detach();
  WalWatch* Watch() const { return FWatch; }
  bool ReadHeader(WalHeader* header) const { return FWatch && ReadWalHeader(FWatch->shm, header); }

  // Whether what is held is still the database as it is now: true when the header is the one
  // everything was read at. Otherwise everything is dropped.
  bool Current() {
    if (!FHasStamp) return false;
    if (FWatch && WalHeaderIs(FWatch->shm, FStamp)) return true;
    Clear();
    return false;
  }
  // Whether what is held belongs to the database as it is now, dropping nothing.
  bool AtHeaderNow() const { return FHasStamp && FWatch && WalHeaderIs(FWatch->shm, FStamp); }
  bool HasStamp() const { return FHasStamp; }
  // What another connection's commit changed, as its log tells (ChangeLog.cpp): everything held
  // that it may have changed is dropped, and the rest belongs to the state `now`. Call only
  // while everything held belongs to a state at or after the log's last look.
  void ValueChanged(int64_t key, std::string_view folded);
  void KeyAdded(int64_t parent);
  void KeyDeleted(int64_t id, int64_t parent);
  void KeyMarked(int64_t id);
  void MoveTo(const WalHeader& now) {
    ++FGeneration;  // the threads' copies (ThreadCache.h) go with every move
    FStamp = now;
    FHasStamp = true;
  }
  // The stamp, valid with HasStamp().
  const WalHeader& Stamp() const { return FStamp; }
  // Moves on whenever something held is dropped or replaced or the stamp moves, never when
  // something is only added: a copy of an answer made at one generation holds at the stamp
  // for as long as the generation stays.
  uint64_t Generation() const { return FGeneration; }
  // Whether answers read from the database in a state that began at `basis` may be kept:
  // true when the database is still at `basis` now. What is held for another state is
  // dropped first.
  bool MayKeep(const WalHeader& basis);

  // Lookups; null when nothing is held. Call only after Current() said true. What they return
  // lasts only until the next call that can drop or keep (Store.h): copy it before such a call.
  const Path* FindPath(int64_t start, const std::vector<std::string>& folded, size_t parts);
  const Value* FindValue(int64_t key, std::string_view folded);
  const Key* FindKey(int64_t id) const;

  // Paths as the callers spell them, so that a path asked again the same way (a program asks
  // for the same few keys over and over) needs no splitting, folding or walking: the last one
  // compared directly, every other one found by its spelling. Each stands for the walk of its
  // folded path and goes whenever the walks go. Call only after Current().
  // `memo`, when asked for, is where the value last read through this spelling is noted
  // (ValueByMemo, Memo).
  struct PathMemo {
    const Value* value = nullptr;
    uint64_t generation = 0;
  };
  const Path* RecallPath(int64_t start, std::string_view spelling, size_t* parts,
                         PathMemo** memo = nullptr) {
    if (FLastPath.generation == FGeneration && FLastPath.start == start &&
        FLastPath.spelling == spelling) {
      *parts = FLastPath.parts;
      if (memo) *memo = &FLastPath.memo;
      return &FLastPath.path;
    }
    if (FEmpty) return nullptr;
    SpelledPath* found = FindSpelled(start, spelling);
    if (!found) return nullptr;
    *parts = found->parts;
    if (memo) *memo = &found->memo;
    return &found->path;
  }
  // The value of `key` with the folded name `folded` when it is the one noted in `memo`, so that
  // reading a key's value again through the same path needs no lookup of its own; null otherwise.
  // A note lasts while no value was replaced or dropped (the generation).
  const Value* ValueByMemo(const PathMemo& memo, int64_t key, std::string_view folded) const {
    return memo.value && memo.generation == FGeneration && memo.value->FKey == key &&
                   memo.value->Name() == folded
               ? memo.value
               : nullptr;
  }
  void Memo(PathMemo* memo, const Value* value) const {
    memo->value = value;
    memo->generation = FGeneration;
  }
  void RememberPath(int64_t start, std::string_view spelling, size_t parts, const Path& path);
  const Value* RecallValue(int64_t key, std::string_view spelling) const {
    return FLastValue.value && FLastValue.generation == FGeneration && FLastValue.key == key &&
                   spelling.size() == FLastValue.length &&
                   std::memcmp(spelling.data(), FLastValue.spelling, spelling.size()) == 0
               ? FLastValue.value
               : nullptr;
  }
  void RememberValue(int64_t key, std::string_view spelling, const Value* value) {
    // Names longer than the room are not remembered: they are rare, and looked up again.
    const bool fits = spelling.size() <= sizeof FLastValue.spelling;
    FLastValue.value = fits ? value : nullptr;
    FLastValue.generation = FGeneration;
    FLastValue.key = key;
    FLastValue.length = fits ? static_cast<uint32_t>(spelling.size()) : 0;
    if (fits && !spelling.empty())
      std::memcpy(FLastValue.spelling, spelling.data(), spelling.size());
  }

  // Keeping; call only after MayKeep() said true.
  void KeepPath(int64_t start, const std::vector<std::string>& folded, size_t parts,
                const Path& path);
  // `data` null: the type and size only (a value too large to hold, or none at all).
  void KeepValue(int64_t key, std::string_view folded, LONG code, uint32_t type, uint32_t size,
                 const std::string_view* data);
  void KeepState(int64_t id, bool exists, bool readOnly, int64_t parent);
  void KeepInfo(int64_t id, const KeyInfo& info);
  void KeepSubKeys(int64_t id, std::vector<SubKey> names);
  void KeepValueNames(int64_t id, std::vector<ValueName> names);

  // What this process's write in the current call changed, once its statement succeeded;
  // applied by Settle() only if the write committed and nothing else committed around it.
  void WroteValue(int64_t key, std::string_view folded, uint32_t type, const uint8_t* data,
                  uint32_t size);
  void DeletedValue(int64_t key, std::string_view folded);
  void CreatedKeys(int64_t parent);
  // A write whose effects are not followed one by one: everything is dropped at Settle().
  void WroteOther() { FOther = true; }

  // At the end of every call: `locksBefore` is the count of write locks the connection had
  // taken when the call began. A cache past its limit is dropped here, when no caller holds an
  // entry of it.
  void Settle(uint64_t locksBefore) {
    // Nearly every call wrote nothing and left nothing to drop.
    if (!FFull && FWatch && !FOther && FEffects.empty() && !FWatch->writeLocked &&
        FWatch->writeLocks == locksBefore)
      return;
    SettleWrites(locksBefore);
  }

  void Clear();
  // The cache's own rules between two calls, in a debug build (Store::CheckInvariants): the
  // name of the first one broken, or null.
  const char* Broken() const;
  // What it holds, counted in bytes: only adding moves it without moving the generation.
  size_t Bytes() const { return FBytes; }
  Cache() = default;
  ~Cache() = default;
  Cache(const Cache&) = delete;
  Cache& operator=(const Cache&) = delete;

 private:
  struct Effect {
    enum Kind : uint8_t { Set, Deleted, Keys } kind;
    int64_t key;
    std::string folded;
    uint32_t type;
    bool hasData;
    uint32_t size;
    std::string data;
  };
  void SettleWrites(uint64_t locksBefore);
  void Apply(const Effect& effect);
  void ForgetLists(int64_t id);
  Key& KeyEntry(int64_t id);
  void Grew(size_t bytes);
  void DropIfFull();
  const std::string& PathProbe(int64_t start, const std::vector<std::string>& folded, size_t parts);
  // A name below a key id, hashed for the tables here; mixed so that the low bits, which the
  // value table uses, depend on all of it.
  static size_t KeyedHash(int64_t key, std::string_view name) {
    const size_t mixed =
        (std::hash<std::string_view>()(name) ^ static_cast<size_t>(key)) * 0x9E3779B97F4A7C15u;
    return mixed ^ (mixed >> 29);
  }
  // The values: an open-addressing table of blocks (Value), found by KeyedHash of key id and
  // folded name.
  BlockTable<Value> FValues;

  WalWatch* FWatch = nullptr;
  uint64_t FGeneration = 1;
  struct LastPath {
    uint64_t generation = 0;
    int64_t start = 0;
    std::string spelling;
    size_t parts = 0;
    Path path;
    PathMemo memo;
  } FLastPath;
  struct LastValue {
    const Value* value = nullptr;
    uint64_t generation = 0;
    int64_t key = 0;
    uint32_t length = 0;
    char spelling[64] = {};
  } FLastValue;
  WalHeader FStamp;  // the state of the database that everything held belongs to
  bool FHasStamp = false;
  bool FEmpty = true;
  bool FFull = false;  // past the limit: dropped when the call ends (Settle)
  size_t FLimit = MaxBytes;
  size_t FBytes = 0;
  std::unordered_map<std::string, Path> FPaths;
  // Spelled paths: start key and spelling to the walk's answer and the number of parts, each
  // one block with its spelling after it, as the values are kept.
  struct SpelledPath {
    size_t hash = 0;
    int64_t start = 0;
    size_t parts = 0;
    Path path;
    PathMemo memo;
    size_t length = 0;
    size_t Hash() const { return hash; }
    std::string_view Spelling() const { return {reinterpret_cast<const char*>(this + 1), length}; }
  };
  SpelledPath* FindSpelled(int64_t start, std::string_view spelling) const;
  // What the tables compare a block with, once its hash is the one looked for.
  static auto SameValue(int64_t key, std::string_view folded) {
    return
        [key, folded](const Value& value) { return value.FKey == key && value.Name() == folded; };
  }
  static auto SameSpelling(int64_t start, std::string_view spelling) {
    return [start, spelling](const SpelledPath& path) {
      return path.start == start && path.Spelling() == spelling;
    };
  }
  BlockTable<SpelledPath> FSpelled;
  std::unordered_map<int64_t, Key> FKeys;
  std::vector<Effect> FEffects;
  bool FOther = false;
  std::string FProbe;
};

}  // namespace vcl::regapi::store
