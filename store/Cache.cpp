// The store's cache: lookups, keeping, and following this process's own writes.
#include "Cache.h"

#include <cstring>

namespace vcl::regapi::store {

namespace {
// What an entry of a hash map takes besides the entry itself: the node's link and cached hash,
// the allocator's own header and the bucket.
constexpr size_t NodeOverhead = 40;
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
  FValues.clear();
  FKeys.clear();
  FBytes = 0;
  FEmpty = true;
  FFull = false;
}

bool Cache::Current() {
  if (!FHasStamp) return false;
  if (FWatch && WalHeaderIs(FWatch->shm, FStamp)) return true;
  Clear();
  return false;
}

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

const Cache::ValueKey& Cache::ValueProbe(int64_t key, std::string_view folded) {
  FValueProbe.key = key;
  FValueProbe.folded.assign(folded);
  return FValueProbe;
}

const Cache::Path* Cache::FindPath(int64_t start, const std::vector<std::string>& folded,
                                   size_t parts) {
  if (FEmpty) return nullptr;
  const auto it = FPaths.find(PathProbe(start, folded, parts));
  return it == FPaths.end() ? nullptr : &it->second;
}

const Cache::Value* Cache::FindValue(int64_t key, std::string_view folded) {
  if (FEmpty) return nullptr;
  const auto it = FValues.find(ValueProbe(key, folded));
  return it == FValues.end() ? nullptr : &it->second;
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

void Cache::KeepValue(int64_t key, std::string_view folded, Value value) {
  const ValueKey& probe = ValueProbe(key, folded);
  const auto [it, added] = FValues.insert_or_assign(probe, std::move(value));
  // A replaced entry counts again only for its data.
  Grew((added ? sizeof(*it) + NodeOverhead + Outside(it->first.folded) : 0) +
       Outside(it->second.data));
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
      Value value;
      value.type = effect.type;
      value.size = effect.size;
      value.hasData = effect.hasData;
      value.data = effect.data;
      KeepValue(effect.key, effect.folded, std::move(value));
      ForgetLists(effect.key);  // a new value, another size or type: the lists may differ
      break;
    }
    case Effect::Deleted: {
      Value value;
      value.code = ERROR_FILE_NOT_FOUND;
      KeepValue(effect.key, effect.folded, std::move(value));
      ForgetLists(effect.key);
      break;
    }
    case Effect::Keys:
      // A path that ended short may go further now; the new keys' ids are new, so nothing
      // held is about them.
      FPaths.clear();
      ForgetLists(effect.key);
      break;
  }
}

void Cache::Settle(uint64_t locksBefore) {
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
