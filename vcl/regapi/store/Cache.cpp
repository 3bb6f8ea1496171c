// The store's cache: lookups, keeping, and following this process's own writes.
#include "Cache.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vcl::regapi::store {

namespace {
// What an entry of a hash map takes besides the entry itself: the node's link and cached hash,
// the allocator's own header and the bucket.
constexpr size_t NodeOverhead = 40;
// What the allocator takes besides a block of our own.
constexpr size_t AllocationOverhead = 16;
// The memory a string holds outside itself.
size_t Outside(const std::string& text) { return text.capacity() > 15 ? text.capacity() + 17 : 0; }
}  // namespace

void Cache::Attach(WalWatch* watch) {
  Clear();
  FWatch = watch;
}

void Cache::Detach() {
  Clear();
  FWatch = nullptr;
}

void Cache::Clear() {
  ++FGeneration;
  FEffects.clear();
  FOther = false;
  FHasStamp = false;
  if (FEmpty) return;
  FPaths.clear();
  FSpelled.Clear();
  FValues.Clear();
  FKeys.clear();
  FBytes = 0;
  FEmpty = true;
  FFull = false;
}

#ifndef NDEBUG
const char* Cache::Broken() const {
  if (!FEffects.empty() || FOther) return "a call's writes are settled with the cache as it ends";
  if (FEmpty && (FBytes != 0 || !FPaths.empty() || !FKeys.empty()))
    return "an empty cache holds nothing";
  if (!FWatch && (FHasStamp || !FEmpty)) return "a cache that follows no WAL index holds nothing";
  if (FLastValue.value && FLastValue.generation == FGeneration && FEmpty)
    return "the value read last is held while its generation lasts";
  return nullptr;
}
#endif

bool Cache::MayKeep(const WalHeader& basis) {
  WalHeader now;
  if (!ReadHeader(&now) || !(now == basis)) return false;
  if (!FHasStamp || !(FStamp == basis)) {
    Clear();
    FStamp = basis;
    FHasStamp = true;
  }
  return true;
}

void Cache::Grew(size_t bytes) {
  FEmpty = false;
  FBytes += bytes;
  // Dropped when the call ends, never under the feet of a caller holding an entry.
  if (FBytes > FLimit) FFull = true;
}

void Cache::DropIfFull() {
  if (!FFull) return;
  // Everything goes, the stamp stays: an empty cache is true to any state.
  const WalHeader stamp = FStamp;
  const bool had = FHasStamp;
  Clear();
  FStamp = stamp;
  FHasStamp = had;
}

const std::string& Cache::PathProbe(int64_t start, const std::vector<std::string>& folded,
                                    size_t parts) {
  FProbe.assign(reinterpret_cast<const char*>(&start), sizeof start);
  // A folded part never holds a backslash, so joining with one keeps every path apart.
  for (size_t i = 0; i < parts; ++i) {
    FProbe += folded[i];
    FProbe += '\\';
  }
  return FProbe;
}

const Cache::Path* Cache::FindPath(int64_t start, const std::vector<std::string>& folded,
                                   size_t parts) {
  if (FEmpty) return nullptr;
  const auto it = FPaths.find(PathProbe(start, folded, parts));
  return it == FPaths.end() ? nullptr : &it->second;
}

const Cache::Value* Cache::FindValue(int64_t key, std::string_view folded) {
  if (FEmpty) return nullptr;
  return FValues.Find(KeyedHash(key, folded), SameValue(key, folded));
}

Cache::SpelledPath* Cache::FindSpelled(int64_t start, std::string_view spelling) const {
  return FSpelled.Find(KeyedHash(start, spelling), SameSpelling(start, spelling));
}

const Cache::Key* Cache::FindKey(int64_t id) const {
  if (FEmpty) return nullptr;
  const auto it = FKeys.find(id);
  return it == FKeys.end() ? nullptr : &it->second;
}

void Cache::KeepPath(int64_t start, const std::vector<std::string>& folded, size_t parts,
                     const Path& path) {
  const std::string& probe = PathProbe(start, folded, parts);
  const auto [it, added] = FPaths.insert_or_assign(probe, path);
  if (added) Grew(sizeof(*it) + NodeOverhead + Outside(it->first));
}

void Cache::KeepValue(int64_t key, std::string_view folded, LONG code, uint32_t type, uint32_t size,
                      const std::string_view* data) {
  const size_t hash = KeyedHash(key, folded);
  size_t grew = 0;
  Value*& slot = FValues.Place(hash, SameValue(key, folded), &grew);
  Grew(grew);
  const size_t dataLength = data ? data->size() : 0;
  const size_t bytes = sizeof(Value) + folded.size() + dataLength;
  auto* value = new (::operator new(bytes)) Value;
  value->code = code;
  value->type = type;
  value->size = size;
  value->hasData = data != nullptr;
  value->FHash = hash;
  value->FKey = key;
  value->FNameLength = static_cast<uint32_t>(folded.size());
  value->FDataLength = static_cast<uint32_t>(dataLength);
  char* at = reinterpret_cast<char*>(value + 1);
  if (!folded.empty()) std::memcpy(at, folded.data(), folded.size());
  if (dataLength) std::memcpy(at + folded.size(), data->data(), dataLength);
  if (slot) {
    // Replaced: whoever remembered the old block must not use it.
    ++FGeneration;
    ::operator delete(slot);
  } else {
    FValues.Added();
  }
  slot = value;
  Grew(bytes + AllocationOverhead);
}

void Cache::RememberPath(int64_t start, std::string_view spelling, size_t parts, const Path& path) {
  FLastPath.generation = FGeneration;
  FLastPath.start = start;
  FLastPath.spelling.assign(spelling);  // in the room of the last one
  FLastPath.parts = parts;
  FLastPath.path = path;
  FLastPath.memo = {};
  const size_t hash = KeyedHash(start, spelling);
  size_t grew = 0;
  SpelledPath*& slot = FSpelled.Place(hash, SameSpelling(start, spelling), &grew);
  Grew(grew);
  if (!slot) {
    const size_t bytes = sizeof(SpelledPath) + spelling.size();
    slot = new (::operator new(bytes)) SpelledPath;
    slot->hash = hash;
    slot->start = start;
    slot->length = spelling.size();
    if (!spelling.empty()) std::memcpy(slot + 1, spelling.data(), spelling.size());
    FSpelled.Added();
    Grew(bytes + AllocationOverhead);
  }
  slot->parts = parts;
  slot->path = path;
  slot->memo = {};
}

Cache::Key& Cache::KeyEntry(int64_t id) {
  const auto [it, added] = FKeys.try_emplace(id);
  if (added) Grew(sizeof(*it) + NodeOverhead);
  return it->second;
}

void Cache::KeepState(int64_t id, bool exists, bool readOnly, int64_t parent) {
  Key& key = KeyEntry(id);
  key.stateKnown = true;
  key.exists = exists;
  key.readOnly = readOnly;
  key.parent = parent;
}

void Cache::KeepInfo(int64_t id, const KeyInfo& info) {
  Key& key = KeyEntry(id);
  key.infoKnown = true;
  key.info = info;
}

void Cache::KeepSubKeys(int64_t id, std::vector<SubKey> names) {
  size_t bytes = 0;
  for (const SubKey& name : names) bytes += sizeof name + Outside(name.name) + Outside(name.folded);
  Key& key = KeyEntry(id);
  key.subKeysKnown = true;
  key.subKeys = std::move(names);
  Grew(bytes);
}

void Cache::KeepValueNames(int64_t id, std::vector<ValueName> names) {
  size_t bytes = 0;
  for (const ValueName& name : names) bytes += sizeof name + Outside(name.name);
  Key& key = KeyEntry(id);
  key.valuesKnown = true;
  key.values = std::move(names);
  Grew(bytes);
}

void Cache::WroteValue(int64_t key, std::string_view folded, uint32_t type, const uint8_t* data,
                       uint32_t size) {
  if (!FHasStamp) return;  // nothing held that the write could leave behind
  Effect effect{Effect::Set, key, std::string(folded), type, size <= MaxValueData, size, {}};
  if (effect.hasData && size) effect.data.assign(reinterpret_cast<const char*>(data), size);
  FEffects.push_back(std::move(effect));
}

void Cache::DeletedValue(int64_t key, std::string_view folded) {
  if (!FHasStamp) return;
  FEffects.push_back({Effect::Deleted, key, std::string(folded), 0, false, 0, {}});
}

void Cache::CreatedKeys(int64_t parent) {
  if (!FHasStamp) return;
  FEffects.push_back({Effect::Keys, parent, {}, 0, false, 0, {}});
}

void Cache::ForgetLists(int64_t id) {
  const auto it = FKeys.find(id);
  if (it == FKeys.end()) return;
  it->second.infoKnown = false;
  it->second.subKeysKnown = false;
  it->second.subKeys.clear();
  it->second.valuesKnown = false;
  it->second.values.clear();
}

void Cache::Apply(const Effect& effect) {
  ++FGeneration;
  switch (effect.kind) {
    case Effect::Set: {
      const std::string_view data = effect.data;
      KeepValue(effect.key, effect.folded, ERROR_SUCCESS, effect.type, effect.size,
                effect.hasData ? &data : nullptr);
      ForgetLists(effect.key);  // a new value, another size or type: the lists may differ
      break;
    }
    case Effect::Deleted:
      KeepValue(effect.key, effect.folded, ERROR_FILE_NOT_FOUND, 0, 0, nullptr);
      ForgetLists(effect.key);
      break;
    case Effect::Keys:
      // A path that ended short may go further now; the new keys' ids are new, so nothing
      // held is about them.
      FPaths.clear();
      FSpelled.Clear();
      ForgetLists(effect.key);
      break;
  }
}

void Cache::ValueChanged(int64_t key, std::string_view folded) {
  ++FGeneration;
  FValues.Erase(KeyedHash(key, folded), SameValue(key, folded));
  ForgetLists(key);
}

void Cache::KeyAdded(int64_t parent) {
  ++FGeneration;
  // A path that ended short may go further now.
  FPaths.clear();
  FSpelled.Clear();
  ForgetLists(parent);
}

void Cache::KeyDeleted(int64_t id, int64_t parent) {
  ++FGeneration;
  // Its values are not found by key here: every value goes (deleting keys is rarer than
  // writing values), and every path, since some may lead through it.
  FValues.Clear();
  FPaths.clear();
  FSpelled.Clear();
  FKeys.erase(id);
  ForgetLists(parent);
}

void Cache::KeyMarked(int64_t id) {
  ++FGeneration;
  FPaths.clear();  // a walk's answer holds the read-only mark of the key it ends at
  FSpelled.Clear();
  FKeys.erase(id);
}

void Cache::SettleWrites(uint64_t locksBefore) {
  DropIfFull();
  if (!FWatch) {
    Clear();
    return;
  }
  const uint64_t taken = FWatch->writeLocks - locksBefore;
  if (FOther || FWatch->writeLocked || taken > 1) {
    // A write not followed, a batch still open, or more than one write: start again.
    Clear();
    return;
  }
  if (taken == 0) {  // nothing was written
    FEffects.clear();
    return;
  }
  // One write. Everything held was true when the write lock was taken (nobody committed
  // since the stamp) and, while the lock was held, only this connection wrote.
  if (!FHasStamp || !FWatch->atLockValid || !FWatch->atUnlockValid || !(FWatch->atLock == FStamp)) {
    Clear();
    return;
  }
  if (!(FWatch->atUnlock == FWatch->atLock)) {  // it committed
    if (FEffects.empty()) {                     // a commit that no write path accounted for
      Clear();
      return;
    }
    for (const Effect& effect : FEffects) Apply(effect);
    if (FHasStamp) FStamp = FWatch->atUnlock;
  }
  FEffects.clear();
}

}  // namespace vcl::regapi::store
