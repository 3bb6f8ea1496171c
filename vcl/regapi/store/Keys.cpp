// The store's keys: the roots, opening and creating by path, closing, enumerating, querying,
// deleting, and the read-only mark.
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "HandleTable.h"
#include "Names.h"
#include "Statement.h"
#include "Store.h"

namespace vcl::regapi {

using store::Cache;
using store::Call;
using store::Sql;
using store::SqlResult;
using store::Stmt;
using store::Store;
using store::StoreLock;
using store::WalkResult;

namespace {

// The roots' names are shared with the Win32 implementation (vcl/regapi/RegNames.cpp).
struct RootEntry {
  Root root;
  int32_t win32;  // the Win32 value of the predefined handle, so both builds share the sentinels
};

constexpr RootEntry Roots[RootCount] = {
    {Root::ClassesRoot, static_cast<int32_t>(0x80000000u)},
    {Root::CurrentUser, static_cast<int32_t>(0x80000001u)},
    {Root::LocalMachine, static_cast<int32_t>(0x80000002u)},
    {Root::Users, static_cast<int32_t>(0x80000003u)},
    {Root::CurrentConfig, static_cast<int32_t>(0x80000005u)},
};

// The store finds the root of a handle by its distance from the first (RootOfHandle).
static_assert(Roots[0].win32 == store::FirstRootHandle);
static_assert([] {
  for (const RootEntry& entry : Roots)
    if (store::RootByOffset[entry.win32 - Roots[0].win32] != static_cast<int>(entry.root))
      return false;
  return true;
}());

HKEY Sentinel(int32_t win32) {
  // Sign-extended, as Windows' headers define the predefined handles.
  return reinterpret_cast<HKEY>(static_cast<intptr_t>(win32));
}

// Why a write to an existing key is refused.
LONG DenyReadOnly(Store& s, bool keyReadOnly) {
  if (s.ReadOnly()) return s.Fail(ERROR_ACCESS_DENIED, "the store file is read-only");
  if (keyReadOnly) return s.Fail(ERROR_ACCESS_DENIED, "the key is read-only");
  return ERROR_SUCCESS;
}

// The walk of the same path spelled the same way as the last one, from the cache.
bool RecallWalk(Store& s, int64_t start, std::string_view subKey, WalkResult* walk, size_t* parts) {
  if (!s.CacheLive()) return false;
  const store::Cache::Path* path = s.TheCache().RecallPath(start, subKey, parts);
  if (!path) return false;
  walk->found = path->found;
  walk->id = path->id;
  walk->parentId = path->parentId;
  walk->exists = path->exists;
  walk->readOnly = path->readOnly;
  walk->known = true;
  return true;
}

void RememberWalk(Store& s, int64_t start, std::string_view subKey, const WalkResult& walk,
                  size_t parts) {
  if (!walk.known) return;
  s.TheCache().RememberPath(start, subKey, parts,
                            {static_cast<uint32_t>(walk.found), walk.exists, walk.readOnly, walk.id,
                             walk.parentId});
}

// How many levels below its root the key of `parent` is, when that is known without a
// statement: 0 for a root, what its handle was made with, else -1.
int64_t StartDepth(Store& s, HKEY parent) {
  if (IsRootHandle(parent)) return 0;
  const KeyObject* object = s.Object(parent);
  return object ? object->depth : -1;
}

// A handle to the key `levels` below `parent`, which is `depth` levels below its root (-1 when
// not known; then it is known when the parent's depth is).
HKEY NewKeyHandle(Store& s, HKEY parent, int64_t id, Access access, size_t levels, int64_t depth) {
  if (depth < 0) {
    const int64_t start = StartDepth(s, parent);
    if (start >= 0) depth = start + static_cast<int64_t>(levels);
  }
  const HKEY handle = s.NewHandle(id, access);
  s.Object(handle)->depth = depth;
  return handle;
}

// Notes on a new handle how its key was reached, for the paths of its subkeys (KeepChildren).
void NoteSpelling(Store& s, HKEY handle, int64_t start, std::string_view subKey) {
  if (KeyObject* object = s.Object(handle)) {
    object->openedFrom = start;
    object->spelling.assign(subKey);
  }
}

}  // namespace

namespace store {

SqlResult KeyState(Store& store, int64_t id, bool* exists, bool* readOnly, int64_t* parent) {
  Stmt stmt = store.Use(Sql::KeyState);
  stmt.Int(1, id);
  const SqlResult rc = stmt.Step();
  *exists = rc == SQLITE_ROW;
  *readOnly = *exists && stmt.ColumnInt(0) != 0;
  if (parent) *parent = *exists ? stmt.ColumnInt(1) : 0;
  return rc.Settled();
}

LONG LiveKey(Store& store, int64_t id, bool* readOnly) {
  bool exists, marked;
  const Cache::Key* known = store.CacheLive() ? store.TheCache().FindKey(id) : nullptr;
  if (known && known->stateKnown) {
    exists = known->exists;
    marked = known->readOnly;
  } else {
    int64_t parent = 0;
    if (const SqlResult rc = KeyState(store, id, &exists, &marked, &parent); rc != SQLITE_OK)
      return store.FailSqlite(rc, "cannot read the key");
    if (store.CacheMayKeep()) store.TheCache().KeepState(id, exists, marked, parent);
  }
  if (!exists) return store.Fail(ERROR_KEY_DELETED);
  if (readOnly) *readOnly = marked;
  return ERROR_SUCCESS;
}

SqlResult KeyDepth(Store& store, int64_t id, int64_t* depth) {
  Stmt stmt = store.Use(Sql::KeyDepth);
  stmt.Int(1, id);
  const SqlResult rc = stmt.Step();
  *depth = rc == SQLITE_ROW ? stmt.ColumnInt(0) : 0;
  return rc.Settled();
}

namespace {

// The first `count` parts in one statement, when there is one for that many (SQLITE_ROW: all
// of them exist, and `result` holds the last; SQLITE_DONE: not all; SQLITE_MISUSE: no such
// statement).
SqlResult JoinedWalk(Store& store, int64_t start, const std::vector<std::string>& folded,
                     size_t count, WalkResult* result) {
  sqlite3_stmt* joined = store.PathStmt(count);
  if (!joined) return SqlResult(SQLITE_MISUSE);
  Stmt stmt(joined);
  stmt.Int(1, start);
  for (size_t i = 0; i < count; ++i) stmt.Blob(static_cast<int>(i) + 2, folded[i]);
  const SqlResult rc = stmt.Step();
  if (rc == SQLITE_ROW) {
    result->found = count;
    result->id = stmt.ColumnInt(0);
    result->readOnly = stmt.ColumnInt(1) != 0;
    result->parentId = stmt.ColumnInt(2);
  }
  return rc;
}

// The walk itself, in the database.
SqlResult WalkPathInDb(Store& store, int64_t start, const std::vector<std::string_view>& parts,
                       const std::vector<std::string>& folded, WalkResult* result) {
  // The whole path in one statement when it is there, as it nearly always is; else, as when
  // a key is created below one that exists, all but the last part.
  SqlResult rc = JoinedWalk(store, start, folded, parts.size(), result);
  if (rc == SQLITE_ROW) return SqlResult();
  if (rc != SQLITE_DONE && rc != SQLITE_MISUSE) return rc;
  if (rc == SQLITE_DONE) {
    rc = JoinedWalk(store, start, folded, parts.size() - 1, result);
    if (rc == SQLITE_ROW) return SqlResult();  // the whole path is not there: the last part is not
    if (rc != SQLITE_DONE && rc != SQLITE_MISUSE) return rc;
  }
  // Level by level: how far the path exists.
  for (size_t i = 0; i < parts.size(); ++i) {
    Stmt stmt = store.Use(Sql::FindChild);
    stmt.Int(1, result->id);
    stmt.Blob(2, folded[i]);
    const SqlResult rc = stmt.Step();
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return rc;
    result->parentId = result->id;
    result->id = stmt.ColumnInt(0);
    result->readOnly = stmt.ColumnInt(1) != 0;
    ++result->found;
  }
  if (result->found == 0) {
    // Nothing found below the start key: whether the start key itself is still there tells a
    // missing key from a deleted handle.
    int64_t parent = 0;
    const SqlResult rc = KeyState(store, start, &result->exists, &result->readOnly, &parent);
    result->parentId = parent;
    return rc;
  }
  return SqlResult();
}

}  // namespace

SqlResult WalkPath(Store& store, int64_t start, const std::vector<std::string_view>& parts,
                   WalkResult* result) {
  *result = WalkResult{};
  result->id = start;
  std::vector<std::string>& folded = store.Buffers().foldedParts;
  if (folded.size() < parts.size()) folded.resize(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) FoldName(parts[i], &folded[i], store.Folding());
  if (store.CacheLive()) {
    if (const Cache::Path* hit = store.TheCache().FindPath(start, folded, parts.size())) {
      result->found = hit->found;
      result->id = hit->id;
      result->parentId = hit->parentId;
      result->exists = hit->exists;
      result->readOnly = hit->readOnly;
      result->known = true;
      return SqlResult();
    }
  }
  const SqlResult rc = WalkPathInDb(store, start, parts, folded, result);
  if (rc == SQLITE_OK && store.CacheMayKeep()) {
    result->known = true;
    store.TheCache().KeepPath(start, folded, parts.size(),
                              {static_cast<uint32_t>(result->found), result->exists,
                               result->readOnly, result->id, result->parentId});
  }
  return rc;
}

}  // namespace store

HKEY RootHandle(Root root) {
  for (const RootEntry& entry : Roots)
    if (entry.root == root) return Sentinel(entry.win32);
  return nullptr;
}

bool IsRootHandle(HKEY key, Root* root) { return store::RootOfHandle(key, root); }

namespace store {

LONG OpenPath(Call& call, HKEY parent, std::string_view subKey, Access access, int64_t* id,
              bool* rootItself) {
  Store& s = call.S();
  const int64_t start = call.Id();
  *rootItself = false;
  WalkResult walk;
  size_t partCount = 0;
  if (!RecallWalk(s, start, subKey, &walk, &partCount)) {
    auto& parts = s.Buffers().parts;
    if (const LONG code = SplitKeyPath(subKey, &parts); code != ERROR_SUCCESS) return s.Fail(code);
    // The empty path of a root is the root's own handle, whatever access was asked, as Windows
    // answers it for a predefined key: it writes as the root does, and closing it is harmless.
    if (parts.empty() && IsRootHandle(parent)) {
      *id = start;
      *rootItself = true;
      return ERROR_SUCCESS;
    }
    if (const SqlResult rc = WalkPath(s, start, parts, &walk); rc != SQLITE_OK)
      return s.FailSqlite(rc, "cannot look the key up");
    partCount = parts.size();
    RememberWalk(s, start, subKey, walk, partCount);
  }
  if (!walk.exists) return s.Fail(ERROR_KEY_DELETED);
  if (walk.found < partCount) return s.Fail(ERROR_FILE_NOT_FOUND);
  // Full access to a read-only key is refused, as Windows refuses KEY_ALL_ACCESS to a key
  // that the user may only read.
  if (access == Access::All) {
    if (const LONG code = DenyReadOnly(s, walk.readOnly); code != ERROR_SUCCESS) return code;
  }
  *id = walk.id;
  return ERROR_SUCCESS;
}

}  // namespace store

LONG RegOpenKey(HKEY parent, std::string_view subKey, Access access, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  // As on Windows: without a parent key at all the result is left as it was; any other failure
  // clears it.
  if (parent) *result = nullptr;
  Call call(store::CallKind::Open, parent);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  int64_t id = 0;
  bool rootItself = false;
  if (const LONG code = store::OpenPath(call, parent, subKey, access, &id, &rootItself);
      code != ERROR_SUCCESS)
    return code;
  *result = rootItself ? parent : call.S().NewHandle(id, access);
  if (!rootItself) NoteSpelling(call.S(), *result, call.Id(), subKey);
  return ERROR_SUCCESS;
}

LONG RegCreateKey(HKEY parent, std::string_view subKey, Access access, HKEY* result,
                  bool* created) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (created) *created = false;
  Call call(store::CallKind::Open, parent);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  int64_t start = call.Id();
  Access parentAccess = call.KeyAccess();
  // Most calls find the whole path: that needs no write at all.
  WalkResult walk;
  size_t partCount = 0;
  if (RecallWalk(s, start, subKey, &walk, &partCount) && walk.exists && walk.found == partCount) {
    if (access == Access::All) {
      if (const LONG code = DenyReadOnly(s, walk.readOnly); code != ERROR_SUCCESS) return code;
    }
    *result = NewKeyHandle(s, parent, walk.id, access, partCount, -1);
    NoteSpelling(s, *result, start, subKey);
    return ERROR_SUCCESS;
  }
  auto& parts = s.Buffers().parts;
  if (const LONG code = SplitKeyPath(subKey, &parts); code != ERROR_SUCCESS) return s.Fail(code);
  if (const SqlResult rc = store::WalkPath(s, start, parts, &walk); rc != SQLITE_OK)
    return s.FailSqlite(rc, "cannot look the key up");
  RememberWalk(s, start, subKey, walk, parts.size());
  if (!walk.exists) return s.Fail(ERROR_KEY_DELETED);
  bool madeNew = false;
  int64_t newDepth = -1;  // of the key that the handle will have, when known
  if (walk.found < parts.size()) {
    if (s.ReadOnly()) return s.Fail(ERROR_ACCESS_DENIED, "the store file is read-only");
    // Inside a batch the walk above already ran under the batch's write lock, so it stands.
    const bool walkedUnderLock = s.InBatch();
    store::WriteTxn txn(s);
    if (const LONG code = txn.Begin(); code != ERROR_SUCCESS) return code;
    if (!walkedUnderLock) {
      // Again under the write lock: another process may have changed the path meanwhile, and
      // the handle's key may have gone with a file that was replaced.
      if (!s.Resolve(parent, &start, &parentAccess)) return s.Fail(ERROR_INVALID_HANDLE);
      if (const SqlResult rc = store::WalkPath(s, start, parts, &walk); rc != SQLITE_OK)
        return s.FailSqlite(rc, "cannot look the key up");
      if (!walk.exists) return s.Fail(ERROR_KEY_DELETED);
    }
    if (walk.found < parts.size()) {
      // No new subkey below a read-only key.
      if (walk.readOnly) return s.Fail(ERROR_ACCESS_DENIED, "the key is read-only");
      // Nor deeper than a registry tree may be: Windows refuses a key more than 512 levels
      // below its root with ERROR_INVALID_PARAMETER. (Wine takes any depth; the Win32 layer
      // checks the path's own depth for it.)
      // Below a root, or below a handle whose depth is known, the walk itself tells the depth.
      const int64_t startDepth = StartDepth(s, parent);
      int64_t depth = startDepth + static_cast<int64_t>(walk.found);
      if (startDepth < 0) {
        if (const SqlResult rc = store::KeyDepth(s, walk.id, &depth); rc != SQLITE_OK)
          return s.FailSqlite(rc, "cannot look the key up");
      }
      newDepth = depth + static_cast<int64_t>(parts.size() - walk.found);
      if (depth + static_cast<int64_t>(parts.size() - walk.found) >
          static_cast<int64_t>(MaxKeyDepth))
        return s.Fail(ERROR_INVALID_PARAMETER,
                      "the key would be more than " + std::to_string(MaxKeyDepth) + " levels deep");
      std::string& folded = s.Buffers().folded;
      s.TheCache().CreatedKeys(walk.id);
      // Every missing level in one transaction: x\y\z appears whole or not at all.
      for (size_t i = walk.found; i < parts.size(); ++i) {
        store::FoldName(parts[i], &folded, s.Folding());
        Stmt stmt = s.Use(Sql::InsertKey);
        stmt.Int(1, walk.id);
        stmt.Blob(2, parts[i]);  // the spelling of the first creation is kept
        stmt.Blob(3, folded);
        if (const SqlResult rc = stmt.Step(); rc != SQLITE_DONE)
          return s.FailSqlite(rc, "cannot create the key");
        walk.parentId = walk.id;
        walk.id = sqlite3_last_insert_rowid(s.Db());
      }
      walk.readOnly = false;
      madeNew = true;
    }
    if (const LONG code = txn.Commit(); code != ERROR_SUCCESS) return code;
  }
  if (access == Access::All) {
    if (const LONG code = DenyReadOnly(s, walk.readOnly); code != ERROR_SUCCESS) return code;
  }
  if (created) *created = madeNew;
  *result = NewKeyHandle(s, parent, walk.id, access, walk.found, newDepth);
  NoteSpelling(s, *result, start, subKey);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (IsRootHandle(key)) return ERROR_SUCCESS;
  Store& s = Store::Instance();
  StoreLock lock(s);
  s.HandleClosed(key);
  if (!s.FreeHandle(key)) return s.Fail(ERROR_INVALID_HANDLE);
  if (!s.HasHandles()) s.EndRead();
  return ERROR_SUCCESS;
}

LONG RegQueryInfoKey(HKEY key, KeyInfo* info) {
  if (!info) return ERROR_INVALID_PARAMETER;
  Call call(store::CallKind::Read, key);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  const int64_t id = call.Id();
  if (s.CacheLive()) {
    if (const Cache::Key* known = s.TheCache().FindKey(id); known && known->infoKnown) {
      *info = known->info;
      return ERROR_SUCCESS;
    }
  }
  if (const LONG rc = store::LiveKey(s, id); rc != ERROR_SUCCESS) return rc;
  KeyInfo result;
  {
    Stmt stmt = s.Use(Sql::InfoSubKeys);
    stmt.Int(1, id);
    if (const SqlResult rc = stmt.Step(); rc != SQLITE_ROW)
      return s.FailSqlite(rc, "cannot read the key");
    result.subKeys = static_cast<uint32_t>(stmt.ColumnInt(0));
    result.maxSubKeyLen = static_cast<uint32_t>(stmt.ColumnInt(1));
  }
  {
    Stmt stmt = s.Use(Sql::InfoValues);
    stmt.Int(1, id);
    if (const SqlResult rc = stmt.Step(); rc != SQLITE_ROW)
      return s.FailSqlite(rc, "cannot read the key");
    result.values = static_cast<uint32_t>(stmt.ColumnInt(0));
    result.maxValueNameLen = static_cast<uint32_t>(stmt.ColumnInt(1));
    result.maxValueLen = static_cast<uint32_t>(stmt.ColumnInt(2));
  }
  if (s.CacheMayKeep()) s.TheCache().KeepInfo(id, result);
  *info = result;
  return ERROR_SUCCESS;
}

namespace {

// Not answered from the cache: the enumeration asks the database.
constexpr LONG NotCached = -1;

// A subkey by index from the key's list in the cache, reading the list into it when the
// enumeration starts (index 0) and the key has no more subkeys than a list holds.
LONG CachedSubKey(Store& s, HKEY key, int64_t id, uint32_t index, std::string* name) {
  const Cache::Key* known = s.CacheLive() ? s.TheCache().FindKey(id) : nullptr;
  if (!(known && known->subKeysKnown)) {
    if (index != 0 || !s.CacheOn()) return NotCached;
    std::vector<Cache::SubKey> names;
    {
      Stmt stmt = s.Use(Sql::SubKeyNames);
      stmt.Int(1, id);
      stmt.Int(2, static_cast<int64_t>(Cache::MaxListed) + 1);
      SqlResult rc;
      while ((rc = stmt.Step()) == SQLITE_ROW)
        names.push_back({std::string(stmt.ColumnBlob(0)), std::string(stmt.ColumnBlob(1)),
                         stmt.ColumnInt(2), stmt.ColumnInt(3) != 0});
      if (rc != SQLITE_DONE) return s.FailSqlite(rc, "cannot list the subkeys");
    }
    if (names.size() > Cache::MaxListed) return NotCached;
    // An empty list may also mean a deleted key, which must say so.
    if (names.empty()) {
      if (const LONG rc = store::LiveKey(s, id); rc != ERROR_SUCCESS) return rc;
    }
    if (!s.CacheMayKeep()) {
      if (index < names.size()) {
        name->assign(names[index].name);
        return ERROR_SUCCESS;
      }
      return s.Fail(ERROR_NO_MORE_ITEMS);
    }
    s.TheCache().KeepSubKeys(id, std::move(names));
    known = s.TheCache().FindKey(id);
  }
  // The children whole, for the walk into them, when an enumeration starts and they were not
  // read yet (the list may have been read with the key's parent's children). Only the cache
  // gains from it, so a failure of its reads leaves the enumeration's answer as it is.
  if (index == 0 && !known->subKeys.empty() && known->subKeys.front().id != 0 && s.CacheOn()) {
    const Cache::Key* first = s.TheCache().FindKey(known->subKeys.front().id);
    if (!(first && first->stateKnown)) {
      const std::vector<Cache::SubKey> children = known->subKeys;
      store::SpelledKey reached;
      if (IsRootHandle(key)) {
        reached.start = id;
      } else if (const KeyObject* object = s.Object(key)) {
        reached = {object->openedFrom, object->spelling};
      }
      static_cast<void>(store::KeepChildren(s, id, reached, children));
      known = s.TheCache().FindKey(id);
      if (!(known && known->subKeysKnown)) return NotCached;  // dropped: another state now
    }
  }
  // The list belongs to a key that existed in the state the cache holds.
  if (index >= known->subKeys.size()) return s.Fail(ERROR_NO_MORE_ITEMS);
  name->assign(known->subKeys[index].name);
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegEnumKey(HKEY key, uint32_t index, std::string* name) {
  if (!name) return ERROR_INVALID_PARAMETER;
  Call call(store::CallKind::Read, key);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  const int64_t id = call.Id();
  if (const LONG code = CachedSubKey(s, key, id, index, name); code != NotCached) return code;
  {
    // Sorted by the upper-cased name, as Windows' hives keep subkeys. The next index after the
    // last one asked continues from its name, while the store is unchanged.
    KeyObject* object = s.Object(key);
    const ChangeStamp stamp = object ? s.CurrentStamp() : ChangeStamp{};
    const bool follows = object && index > 0 && index == object->keys.next &&
                         stamp == object->keys.stamp;
    Stmt stmt = s.Use(follows ? Sql::EnumKeyAfter : Sql::EnumKeyAt);
    stmt.Int(1, id);
    if (follows)
      stmt.Blob(2, object->keys.afterKey);
    else
      stmt.Int(2, index);
    const SqlResult rc = stmt.Step();
    if (rc == SQLITE_ROW) {
      name->assign(stmt.ColumnBlob(0));
      if (object) object->keys = {index + 1, std::string(stmt.ColumnBlob(1)), 0, stamp};
      return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE) return s.FailSqlite(rc, "cannot list the subkeys");
  }
  if (const LONG rc = store::LiveKey(s, id); rc != ERROR_SUCCESS) return rc;
  return s.Fail(ERROR_NO_MORE_ITEMS);
}

LONG RegEnumKeyNames(HKEY key, std::vector<std::string>* names) {
  if (!names) return ERROR_INVALID_PARAMETER;
  names->clear();
  Call call(store::CallKind::Read, key);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  const int64_t id = call.Id();
  // The cache's list, read into it first when it can hold it.
  std::string first;
  if (const LONG code = CachedSubKey(s, key, id, 0, &first); code != NotCached) {
    if (code == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (code != ERROR_SUCCESS) return code;
    if (const Cache::Key* known = s.TheCache().FindKey(id); known && known->subKeysKnown) {
      names->reserve(known->subKeys.size());
      for (const Cache::SubKey& entry : known->subKeys) names->push_back(entry.name);
      return ERROR_SUCCESS;
    }
  }
  {
    Stmt stmt = s.Use(Sql::SubKeyNames);
    stmt.Int(1, id);
    stmt.Int(2, std::numeric_limits<int64_t>::max());
    SqlResult rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) names->emplace_back(stmt.ColumnBlob(0));
    if (rc != SQLITE_DONE) {
      names->clear();
      return s.FailSqlite(rc, "cannot list the subkeys");
    }
  }
  if (names->empty()) {
    if (const LONG rc = store::LiveKey(s, id); rc != ERROR_SUCCESS) return rc;
  }
  return ERROR_SUCCESS;
}

namespace {

// Deletes `target` (below `parent`) with everything below it, or only what is below it when
// `keepTarget`. Refused when any key whose contents would change is read-only.
LONG DeleteBelow(Store& s, int64_t parent, int64_t target, bool targetReadOnly, bool keepTarget) {
  if (!keepTarget) {
    bool exists, parentReadOnly;
    if (const SqlResult rc = store::KeyState(s, parent, &exists, &parentReadOnly); rc != SQLITE_OK)
      return s.FailSqlite(rc, "cannot read the key");
    if (parentReadOnly) return s.Fail(ERROR_ACCESS_DENIED, "the key above is read-only");
  }
  if (targetReadOnly) return s.Fail(ERROR_ACCESS_DENIED, "the key is read-only");
  {
    Stmt stmt = s.Use(Sql::TreeHasReadOnly);
    stmt.Int(1, target);
    const SqlResult rc = stmt.Step();
    if (rc == SQLITE_ROW) return s.Fail(ERROR_ACCESS_DENIED, "a key below is read-only");
    if (rc != SQLITE_DONE) return s.FailSqlite(rc, "cannot read the keys below");
  }
  const Sql steps[] = {Sql::TreeDeleteValues, Sql::TreeDeleteKeys, Sql::DeleteValuesOfKey,
                       Sql::DeleteKeyRow};
  for (const Sql step : steps) {
    if (keepTarget && step == Sql::DeleteKeyRow) break;
    Stmt stmt = s.Use(step);
    stmt.Int(1, target);
    if (const SqlResult rc = stmt.Step(); rc != SQLITE_DONE)
      return s.FailSqlite(rc, "cannot delete");
  }
  return ERROR_SUCCESS;
}

enum class DeleteMode { OneKey, Tree };

LONG DeleteKeyCall(HKEY key, std::string_view subKey, DeleteMode mode) {
  Call call(store::CallKind::Write, key);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  const int64_t start = call.Id();
  const Access access = call.KeyAccess();
  auto& parts = s.Buffers().parts;
  if (const LONG code = SplitKeyPath(subKey, &parts); code != ERROR_SUCCESS) return s.Fail(code);
  if (s.ReadOnly()) return s.Fail(ERROR_ACCESS_DENIED, "the store file is read-only");
  // Emptying the key of this handle deletes its values, which Windows allows only through a
  // handle that may set values. Windows (and Wine) delete the subkeys first and only then fail
  // on the values; this refuses before anything changes, so a refused call leaves the key as
  // it was. (A path below the handle needs no access to it: the keys there are opened anew.)
  if (mode == DeleteMode::Tree && parts.empty() && access != Access::All)
    return s.Fail(ERROR_ACCESS_DENIED, "the key was opened for reading");

  store::WriteTxn txn(s);
  if (const LONG code = txn.Begin(); code != ERROR_SUCCESS) return code;
  WalkResult walk;
  if (const SqlResult rc = store::WalkPath(s, start, parts, &walk); rc != SQLITE_OK)
    return s.FailSqlite(rc, "cannot look the key up");
  if (!walk.exists) return s.Fail(ERROR_KEY_DELETED);
  if (walk.found < parts.size()) return s.Fail(ERROR_FILE_NOT_FOUND);
  LONG code;
  if (mode == DeleteMode::Tree) {
    // An empty path empties the key itself and keeps it.
    code = DeleteBelow(s, walk.parentId, walk.id, walk.readOnly, parts.empty());
  } else {
    if (walk.parentId == 0) return s.Fail(ERROR_ACCESS_DENIED, "a root cannot be deleted");
    {
      // A key with subkeys is not deleted; RegDeleteTree removes a whole tree.
      Stmt stmt = s.Use(Sql::HasSubKeys);
      stmt.Int(1, walk.id);
      const SqlResult rc = stmt.Step();
      if (rc == SQLITE_ROW) return s.Fail(ERROR_ACCESS_DENIED, "the key has subkeys");
      if (rc != SQLITE_DONE) return s.FailSqlite(rc, "cannot read the subkeys");
    }
    code = DeleteBelow(s, walk.parentId, walk.id, walk.readOnly, false);
  }
  if (code != ERROR_SUCCESS) return code;
  s.TheCache().WroteOther();
  return txn.Commit();
}

}  // namespace

LONG RegDeleteKey(HKEY key, std::string_view subKey) {
  return DeleteKeyCall(key, subKey, DeleteMode::OneKey);
}

LONG RegDeleteTree(HKEY key, std::string_view subKey) {
  return DeleteKeyCall(key, subKey, DeleteMode::Tree);
}

LONG RegSetKeyReadOnly(HKEY key, bool readOnly) {
  // A Read handle is enough: a read-only key cannot be opened otherwise.
  Call call(store::CallKind::Write, key);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  const int64_t id = call.Id();
  if (s.ReadOnly()) return s.Fail(ERROR_ACCESS_DENIED, "the store file is read-only");
  if (const LONG code = s.CheckBatch(); code != ERROR_SUCCESS) return code;
  Stmt stmt = s.Use(Sql::SetReadOnly);
  stmt.Int(1, id);
  stmt.Int(2, readOnly ? 1 : 0);
  if (const SqlResult rc = stmt.Step(); rc != SQLITE_DONE)
    return s.FailSqlite(rc, "cannot mark the key");
  s.TheCache().WroteOther();
  if (sqlite3_changes(s.Db()) == 0) return s.Fail(ERROR_KEY_DELETED);
  return ERROR_SUCCESS;
}

LONG RegGetKeyReadOnly(HKEY key, bool* readOnly) {
  if (!readOnly) return ERROR_INVALID_PARAMETER;
  Call call(store::CallKind::Read, key);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  const int64_t id = call.Id();
  return store::LiveKey(s, id, readOnly);
}

}  // namespace vcl::regapi
