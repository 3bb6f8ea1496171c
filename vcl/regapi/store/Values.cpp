// The store's values: query, set, enumerate and delete. Data is kept and returned verbatim:
// any 32-bit type number, any bytes, no terminator added or removed.
#include <algorithm>
#include <cstring>
#include <limits>

#include "CoarseClock.h"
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

static_assert(Store::MaxKeptValue == 2048, "the limit in the ValueInfo statement");

namespace {

// The folded form of the value name of the current call. The default value is the one with the
// empty name, as on Windows; it needs no case of its own.
const std::string& FoldedName(Store& s, std::string_view spelling) {
  std::string& folded = s.Buffers().folded;
  store::FoldName(spelling, &folded, s.Folding());
  return folded;
}

// Bytes into a caller's buffer as one block copy (assigning from char iterators would copy
// them one at a time).
void AssignBytes(std::vector<uint8_t>* data, std::string_view bytes) {
  const auto* first = reinterpret_cast<const uint8_t*>(bytes.data());
  data->assign(first, first + bytes.size());
}
void AssignBytes(std::string* data, std::string_view bytes) { data->assign(bytes); }

// Up to the first zero byte of `bytes`, or all of them.
size_t TextLength(std::string_view bytes) {
  const size_t zero = bytes.find('\0');
  return zero == std::string_view::npos ? bytes.size() : zero;
}

// Value names come from the database in the order of the primary key; the enumeration gives
// them in the order of creation.
template <class Names>
void InCreationOrder(Names& names) {
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.seq < b.seq; });
}

// A value name may have up to 16383 characters, as on Windows; longer fails with 87.
bool NameTooLong(std::string_view name) { return name.size() > MaxValueNameLength; }

// After a lookup found nothing: a missing value, or a handle whose key was deleted.
LONG MissingOrDeleted(Store& s, int64_t id, LONG missing) {
  if (const LONG rc = store::LiveKey(s, id); rc != ERROR_SUCCESS) return rc;
  return s.Fail(missing);
}

// Why a write through this handle is refused, if it is.
LONG CheckWritable(Store& s, Access access) {
  // A handle opened for reading does not write, as a KEY_READ handle on Windows.
  if (access != Access::All) return s.Fail(ERROR_ACCESS_DENIED, "the key was opened for reading");
  if (s.ReadOnly()) return s.Fail(ERROR_ACCESS_DENIED, "the store file is read-only");
  return s.CheckBatch();
}

// After a write statement changed nothing: the key is gone, read-only, or (for a delete) the
// value is missing.
LONG Unchanged(Store& s, int64_t id, LONG otherwise) {
  bool readOnly = false;
  if (const LONG rc = store::LiveKey(s, id, &readOnly); rc != ERROR_SUCCESS) return rc;
  if (readOnly) return s.Fail(ERROR_ACCESS_DENIED, "the key is read-only");
  return s.Fail(otherwise);
}

// Reads the names of a key's values into the handle's list, unless the key has none or more
// than a list should hold (then the enumeration asks index by index).
constexpr int64_t MaxListedValues = 1024;
SqlResult ReadValueNames(Store& s, KeyObject* object, int64_t id, const ChangeStamp& stamp) {
  object->valueNamesValid = false;
  object->valueNames.clear();
  Stmt stmt = s.Use(Sql::ValueNames);
  stmt.Int(1, id);
  stmt.Int(2, MaxListedValues + 1);
  SqlResult rc;
  while ((rc = stmt.Step()) == SQLITE_ROW) {
    object->valueNames.push_back({std::string(stmt.ColumnBlob(0)),
                                  static_cast<uint32_t>(stmt.ColumnInt(1)), stmt.ColumnInt(2)});
  }
  if (rc != SQLITE_DONE) {
    object->valueNames.clear();
    return rc;
  }
  // No values may also mean that the key is gone: that answer comes from the index-by-index
  // path, which tells the two apart.
  const size_t count = object->valueNames.size();
  if (count == 0 || count > static_cast<size_t>(MaxListedValues)) {
    object->valueNames.clear();
    return SqlResult();
  }
  InCreationOrder(object->valueNames);
  object->valueNamesStamp = stamp;
  object->valueNamesValid = true;
  return SqlResult();
}

// The value from the cache when it holds it (and its data, when `needData`); null otherwise.
const Cache::Value* CachedValue(Store& s, int64_t id, std::string_view name, bool needData) {
  if (!s.CacheLive()) return nullptr;
  Cache& cache = s.TheCache();
  const Cache::Value* value = cache.RecallValue(id, name);
  if (!value) {
    value = cache.FindValue(id, FoldedName(s, name));
    if (value) cache.RememberValue(id, name, value);
  }
  if (!value || (needData && value->code == ERROR_SUCCESS && !value->hasData)) return nullptr;
  return value;
}

// Keeps what a query of the value found: its type and size, and its data when `bytes` is not
// null.
void KeepFound(Store& s, int64_t id, const std::string& folded, uint32_t type, uint64_t size,
               const std::string_view* bytes) {
  if (!s.CacheMayKeep()) return;
  const bool held = bytes && bytes->size() <= Cache::MaxValueData;
  s.TheCache().KeepValue(id, folded, ERROR_SUCCESS, type, static_cast<uint32_t>(size),
                         held ? bytes : nullptr);
}

// After a lookup found nothing: keeps that the live key has no such value.
LONG MissingKept(Store& s, int64_t id, const std::string& folded) {
  const LONG code = MissingOrDeleted(s, id, ERROR_FILE_NOT_FOUND);
  if (code == ERROR_FILE_NOT_FOUND && s.CacheMayKeep()) {
    s.TheCache().KeepValue(id, folded, ERROR_FILE_NOT_FOUND, 0, 0, nullptr);
  }
  return code;
}

// A query of a value that is not there: as on Windows, a query without a buffer reports a
// size of 0 then; one with a buffer leaves the size as it was.
LONG Missing(LONG code, const uint8_t* data, uint32_t* size) {
  if (code == ERROR_FILE_NOT_FOUND && !data && size) *size = 0;
  return code;
}

constexpr LONG NotCached = -1;

// How much data the first enumeration of a key keeps of its values, at most.
constexpr size_t WholeKeyBytes = size_t{1} << 20;

// A value by index from the key's list of value names in the cache, reading the list into it
// when the enumeration starts (index 0); the data, when asked for, from the cached value or
// read by name.
LONG CachedValueAt(Store& s, int64_t id, uint32_t index, std::string* name, uint32_t* type,
                   std::vector<uint8_t>* data) {
  const Cache::Key* known = s.CacheLive() ? s.TheCache().FindKey(id) : nullptr;
  if (!(known && known->valuesKnown)) {
    if (index != 0 || !s.CacheOn()) return NotCached;
    std::vector<Cache::ValueName> names;
    // An enumeration with the data usually goes on over every value: the key's values are
    // read whole with their names, in the same statement, instead of one statement each.
    std::vector<store::WholeValue> values;
    {
      Stmt stmt = s.Use(data ? Sql::ValuesOfKey : Sql::ValueNames);
      stmt.Int(1, id);
      stmt.Int(2, static_cast<int64_t>(Cache::MaxListed) + 1);
      if (data) stmt.Int(3, static_cast<int64_t>(Cache::MaxValueData));
      SqlResult rc;
      size_t kept = 0;
      while ((rc = stmt.Step()) == SQLITE_ROW) {
        // Up to a share of the cache per key: the rest keep their type and size.
        if (data)
          store::ReadWholeValue(stmt, 0, WholeKeyBytes, &kept, &values.emplace_back());
        else
          names.push_back({std::string(stmt.ColumnBlob(0)),
                           static_cast<uint32_t>(stmt.ColumnInt(1)), stmt.ColumnInt(2)});
      }
      if (rc != SQLITE_DONE) return s.FailSqlite(rc, "cannot list the values");
    }
    const size_t count = data ? values.size() : names.size();
    if (count > Cache::MaxListed) return NotCached;
    if (count == 0) {
      if (const LONG rc = store::LiveKey(s, id); rc != ERROR_SUCCESS) return rc;
    }
    if (!s.CacheMayKeep()) return NotCached;
    if (data) {
      store::KeepWholeValues(s.TheCache(), id, &values);
    } else {
      InCreationOrder(names);
      s.TheCache().KeepValueNames(id, std::move(names));
    }
    known = s.TheCache().FindKey(id);
  }
  // The list belongs to a key that existed in the state the cache holds. The entry is copied:
  // the lookup of its data below may find the database moved on and drop the list with the rest.
  if (index >= known->values.size()) return s.Fail(ERROR_NO_MORE_ITEMS);
  Cache::ValueName entry = known->values[index];
  known = nullptr;
  if (data) {
    if (const Cache::Value* value = CachedValue(s, id, entry.name, true)) {
      if (value->code != ERROR_SUCCESS) return NotCached;
      entry.type = value->type;
      AssignBytes(data, value->Data());
    } else {
      // Read by name from the database as it is now; gone since the list was read, the value
      // is left to the enumeration by index, which asks the database again.
      const std::string& folded = FoldedName(s, entry.name);
      Stmt stmt = s.Use(Sql::ValueData);
      stmt.Int(1, id);
      stmt.Blob(2, folded);
      const SqlResult rc = stmt.Step();
      if (!(rc == SQLITE_ROW))
        return rc == SQLITE_DONE ? NotCached : s.FailSqlite(rc, "cannot list the values");
      entry.type = static_cast<uint32_t>(stmt.ColumnInt(0));
      const std::string_view bytes = stmt.ColumnBlob(1);
      AssignBytes(data, bytes);
      KeepFound(s, id, folded, entry.type, bytes.size(), &bytes);
    }
  }
  *name = std::move(entry.name);
  if (type) *type = entry.type;
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegQueryValue(HKEY key, std::string_view name, uint32_t* type, uint8_t* data, uint32_t* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  Call call(store::CallKind::Read, key,
            NameTooLong(name) ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  const int64_t id = call.Id();
  // The room is read before anything is written: the type and the size may be one variable.
  const uint32_t room = data ? *size : 0;
  if (const Cache::Value* cached = CachedValue(s, id, name, data != nullptr)) {
    if (cached->code != ERROR_SUCCESS) return Missing(s.Fail(cached->code), data, size);
    if (type) *type = cached->type;
    if (data) {
      if (cached->size > room) {
        *size = cached->size;
        return s.Fail(ERROR_MORE_DATA);
      }
      if (cached->size) std::memcpy(data, cached->Data().data(), cached->size);
    }
    if (size) *size = cached->size;
    return ERROR_SUCCESS;
  }
  const std::string& folded = FoldedName(s, name);
  if (const Store::KeptValue* kept = s.Kept(id, folded)) {
    // Found by the size query just before, in this same snapshot.
    if (type) *type = kept->type;
    if (data) {
      if (kept->data.size() > room) {
        *size = static_cast<uint32_t>(kept->data.size());
        return s.Fail(ERROR_MORE_DATA);
      }
      if (!kept->data.empty()) std::memcpy(data, kept->data.data(), kept->data.size());
    }
    if (size) *size = static_cast<uint32_t>(kept->data.size());
    return ERROR_SUCCESS;
  }
  if (!data) {
    // Type and size only: length() of a blob does not read it, so this stays cheap for a
    // value of 64 MiB. A small value's data comes along and is kept for the read that follows
    // in this read span.
    Stmt stmt = s.Use(Sql::ValueInfo);
    stmt.Int(1, id);
    stmt.Blob(2, folded);
    const SqlResult rc = stmt.Step();
    if (rc == SQLITE_ROW) {
      const uint32_t found = static_cast<uint32_t>(stmt.ColumnInt(0));
      if (type) *type = found;
      const int64_t length = stmt.ColumnInt(1);
      if (size) *size = static_cast<uint32_t>(length);
      const bool small = sqlite3_column_type(stmt.Raw(), 2) == SQLITE_BLOB;
      const std::string_view bytes = small ? stmt.ColumnBlob(2) : std::string_view();
      KeepFound(s, id, folded, found, static_cast<uint64_t>(length), small ? &bytes : nullptr);
      if (s.InReadSpan() && small) s.KeepValue(id, folded, found, bytes);
      return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE) return s.FailSqlite(rc, "cannot read the value");
  } else {
    Stmt stmt = s.Use(Sql::ValueData);
    stmt.Int(1, id);
    stmt.Blob(2, folded);
    const SqlResult rc = stmt.Step();
    if (rc == SQLITE_ROW) {
      const uint32_t found = static_cast<uint32_t>(stmt.ColumnInt(0));
      if (type) *type = found;
      const std::string_view bytes = stmt.ColumnBlob(1);
      KeepFound(s, id, folded, found, bytes.size(), &bytes);
      if (bytes.size() > room) {
        // Too small a buffer: nothing copied, the size needed reported.
        *size = static_cast<uint32_t>(bytes.size());
        return s.Fail(ERROR_MORE_DATA);
      }
      if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
      *size = static_cast<uint32_t>(bytes.size());
      return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE) return s.FailSqlite(rc, "cannot read the value");
  }
  return Missing(MissingKept(s, id, folded), data, size);
}

namespace {

// Reads a value whole into `data` (a byte vector or a string), or only its type when `data`
// is null: the body of both whole reads below, after their frames checked the call.
template <class Bytes>
LONG QueryWhole(Store& s, int64_t id, std::string_view name, uint32_t* type, Bytes* data) {
  if (const Cache::Value* cached = CachedValue(s, id, name, data != nullptr)) {
    if (cached->code != ERROR_SUCCESS) return s.Fail(cached->code);
    if (type) *type = cached->type;
    if (data) AssignBytes(data, cached->Data());
    return ERROR_SUCCESS;
  }
  const std::string& folded = FoldedName(s, name);
  if (const Store::KeptValue* kept = s.Kept(id, folded)) {
    // Found by the size query just before, in this same snapshot.
    if (type) *type = kept->type;
    if (data) AssignBytes(data, kept->data);
    return ERROR_SUCCESS;
  }
  {
    Stmt stmt = s.Use(data ? Sql::ValueData : Sql::ValueInfo);
    stmt.Int(1, id);
    stmt.Blob(2, folded);
    const SqlResult rc = stmt.Step();
    if (rc == SQLITE_ROW) {
      const uint32_t found = static_cast<uint32_t>(stmt.ColumnInt(0));
      if (type) *type = found;
      if (data) {
        const std::string_view bytes = stmt.ColumnBlob(1);
        AssignBytes(data, bytes);
        KeepFound(s, id, folded, found, bytes.size(), &bytes);
      } else {
        // ValueInfo: the data comes along when it is small.
        const bool small = sqlite3_column_type(stmt.Raw(), 2) == SQLITE_BLOB;
        const std::string_view bytes = small ? stmt.ColumnBlob(2) : std::string_view();
        KeepFound(s, id, folded, found, static_cast<uint64_t>(stmt.ColumnInt(1)),
                  small ? &bytes : nullptr);
      }
      return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE) return s.FailSqlite(rc, "cannot read the value");
  }
  return MissingKept(s, id, folded);
}

// The frame of both whole reads through a handle.
template <class Bytes>
LONG QueryWholeCall(HKEY key, std::string_view name, uint32_t* type, Bytes* data) {
  Call call(store::CallKind::Read, key,
            NameTooLong(name) ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  return QueryWhole(call.S(), call.Id(), name, type, data);
}

}  // namespace

LONG RegQueryValue(HKEY key, std::string_view name, uint32_t* type, std::vector<uint8_t>* data) {
  return QueryWholeCall(key, name, type, data);
}

LONG RegQueryValue(HKEY key, std::string_view name, uint32_t* type, std::string* data) {
  return QueryWholeCall(key, name, type, data);
}

namespace {

// A read of a key path and a value that the cache both holds, as it is asked again and again:
// answered with one look at the cache's state for the two. False when the cache cannot give
// the whole answer, or when the answer is a failure, which the full path records.
bool ReadFromCache(Store& s, int64_t start, std::string_view subKey, Access access,
                   std::string_view name, uint32_t* type, std::string* data, size_t* textLength) {
  if (!s.CacheLive()) return false;
  Cache& cache = s.TheCache();
  size_t parts = 0;
  Cache::PathMemo* memo = nullptr;
  const Cache::Path* path = cache.RecallPath(start, subKey, &parts, &memo);
  if (!path || !path->exists || path->found < parts) return false;
  if (access == Access::All && (path->readOnly || s.ReadOnly())) return false;
  if (NameTooLong(name)) return false;
  // The value read last of all, else the one read last through this path, else a lookup.
  const Cache::Value* value = cache.RecallValue(path->id, name);
  if (!value) {
    const std::string& folded = FoldedName(s, name);
    value = cache.ValueByMemo(*memo, path->id, folded);
    if (!value) {
      value = cache.FindValue(path->id, folded);
      if (!value) return false;
      cache.Memo(memo, value);
    }
    cache.RememberValue(path->id, name, value);
  }
  if (value->code != ERROR_SUCCESS || (data && !value->hasData)) return false;
  if (type) *type = value->type;
  if (data) {
    const std::string_view bytes = value->Data();
    // Into the room the string has, or built whole: cheaper than growing an empty one.
    if (data->capacity() >= bytes.size())
      data->assign(bytes);
    else
      *data = std::string(bytes);
    if (textLength) *textLength = TextLength(bytes);
  }
  return true;
}

// RegReadValue answered from the calling thread's own copies (ThreadCache.h), without the call
// lock: only for a root and a path, name and access asked before on this thread and answered by
// the cache then, while the cache is at the generation of the copy and the WAL-index header still
// its stamp.
bool ReadOnThisThread(HKEY parent, std::string_view subKey, Access access, std::string_view name,
                      uint32_t* type, std::string* data, size_t* textLength) {
  Root root;
  if (!store::RootOfHandle(parent, &root)) return false;
  store::ThreadCache* mine = store::ThreadCache::MineIfAny();
  if (!mine) return false;
  const store::ThreadCache::Answer* answer = nullptr;
  store::ReadersView::Slot& slot = mine->Slot();
  store::ReadersView::Enter(slot);
  store::ReadersView::Seen seen;
  if (Store::Instance().View().Read(&seen) && seen.generation == mine->Generation() &&
      store::CoarseClock::now().time_since_epoch().count() - seen.lookedNs <=
          std::chrono::nanoseconds(Store::MaxReadSpan).count() &&
      seam::CurrentFault() == seam::Fault::None && store::WalHeaderIs(seen.shm, seen.stamp))
    answer = mine->Find(store::RootId(root), subKey, name, access);
  store::ReadersView::Leave(slot);
  if (!answer) return false;
  if (type) *type = answer->type;
  if (data) {
    const std::string_view bytes = answer->Data();
    if (data->capacity() >= bytes.size())
      data->assign(bytes);
    else
      *data = std::string(bytes);
    if (textLength) *textLength = answer->textLength;
  }
  return true;
}

// After a RegReadValue under the call lock: a copy of what the cache now answers for it, for the
// thread's next read of the same.
void KeepOnThisThread(Store& s, HKEY parent, int64_t start, std::string_view subKey, Access access,
                      std::string_view name) {
  if (!store::RootOfHandle(parent, nullptr)) return;
  uint32_t type = 0;
  std::string data;
  size_t textLength = 0;
  if (!ReadFromCache(s, start, subKey, access, name, &type, &data, &textLength)) return;
  store::ThreadCache::Mine().Keep(s.TheCache().Generation(), start, subKey, name, access, type,
                                  data, textLength);
}

}  // namespace

LONG RegReadValue(HKEY parent, std::string_view subKey, Access access, std::string_view name,
                  uint32_t* type, std::string* data, size_t* textLength) {
  if (data) data->clear();
  if (textLength) *textLength = 0;
  if (ReadOnThisThread(parent, subKey, access, name, type, data, textLength)) return ERROR_SUCCESS;
  Call call(store::CallKind::Open, parent);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  if (ReadFromCache(call.S(), call.Id(), subKey, access, name, type, data, textLength)) {
    KeepOnThisThread(call.S(), parent, call.Id(), subKey, access, name);
    return ERROR_SUCCESS;
  }
  int64_t id = 0;
  bool rootItself = false;
  if (const LONG code = store::OpenPath(call, parent, subKey, access, &id, &rootItself);
      code != ERROR_SUCCESS)
    return code;
  // The name is checked where the query would check it, after the key opened.
  if (NameTooLong(name)) return call.S().Fail(ERROR_INVALID_PARAMETER);
  const LONG code = QueryWhole(call.S(), id, name, type, data);
  if (code == ERROR_SUCCESS && data && textLength) *textLength = TextLength(*data);
  if (code == ERROR_SUCCESS) KeepOnThisThread(call.S(), parent, call.Id(), subKey, access, name);
  return code;
}

LONG RegSetValue(HKEY key, std::string_view name, uint32_t type, const uint8_t* data,
                 uint32_t size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  Call call(store::CallKind::Write, key,
            NameTooLong(name) ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  const int64_t id = call.Id();
  const Access access = call.KeyAccess();
  if (const LONG code = CheckWritable(s, access); code != ERROR_SUCCESS) return code;
  const std::string& folded = FoldedName(s, name);
  {
    // One statement, so one atomic transaction of its own (or part of the open batch).
    Stmt stmt = s.Use(Sql::SetValue);
    stmt.Int(1, id);
    stmt.Blob(2, name);  // kept only when the value is new: a replaced value keeps its spelling
    stmt.Blob(3, folded);
    stmt.Int(4, type);         // any 32-bit type number, 0x1234 stays 0x1234
    stmt.Blob(5, data, size);  // the bytes as given: a 5-byte REG_DWORD stays 5 bytes
    const SqlResult rc = stmt.Step();
    // Refused as NULL: the key is gone or read-only (Unchanged tells which).
    if (rc == SQLITE_CONSTRAINT_NOTNULL) return Unchanged(s, id, ERROR_ACCESS_DENIED);
    if (rc != SQLITE_DONE) return s.FailSqlite(rc, "cannot write the value");
  }
  if (sqlite3_changes(s.Db()) == 0) return Unchanged(s, id, ERROR_ACCESS_DENIED);
  s.TheCache().WroteValue(id, folded, type, data, size);
  return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY key, uint32_t index, std::string* name, uint32_t* type,
                  std::vector<uint8_t>* data) {
  if (!name) return ERROR_INVALID_PARAMETER;
  Call call(store::CallKind::Read, key);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  const int64_t id = call.Id();
  if (const LONG code = CachedValueAt(s, id, index, name, type, data); code != NotCached)
    return code;
  {
    // In the order of creation. The next index after the last one asked continues from there,
    // while the store is unchanged.
    KeyObject* object = s.Object(key);
    const ChangeStamp stamp = object ? s.CurrentStamp() : ChangeStamp{};
    if (object && !data) {
      if (index == 0 || !object->valueNamesValid || !(object->valueNamesStamp == stamp)) {
        if (const SqlResult rc = ReadValueNames(s, object, id, stamp); rc != SQLITE_OK)
          return s.FailSqlite(rc, "cannot list the values");
      }
      if (object->valueNamesValid && object->valueNamesStamp == stamp) {
        // The list holds every value of a key that existed when it was read.
        if (index >= object->valueNames.size()) return s.Fail(ERROR_NO_MORE_ITEMS);
        const KeyObject::ValueName& entry = object->valueNames[index];
        name->assign(entry.name);
        if (type) *type = entry.type;
        object->values = {index + 1, {}, entry.seq, stamp};
        return ERROR_SUCCESS;
      }
    }
    const bool follows = object && index > 0 && index == object->values.next &&
                         stamp == object->values.stamp;
    const Sql which = data ? (follows ? Sql::EnumValueDataAfter : Sql::EnumValueDataAt)
                           : (follows ? Sql::EnumValueAfter : Sql::EnumValueAt);
    Stmt stmt = s.Use(which);
    stmt.Int(1, id);
    stmt.Int(2, follows ? object->values.afterSeq : index);
    const SqlResult rc = stmt.Step();
    if (rc == SQLITE_ROW) {
      name->assign(stmt.ColumnBlob(0));
      if (type) *type = static_cast<uint32_t>(stmt.ColumnInt(1));
      if (data) {
        const std::string_view bytes = stmt.ColumnBlob(3);
        AssignBytes(data, bytes);
      }
      if (object) object->values = {index + 1, {}, stmt.ColumnInt(2), stamp};
      return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE) return s.FailSqlite(rc, "cannot list the values");
  }
  return MissingOrDeleted(s, id, ERROR_NO_MORE_ITEMS);
}

LONG RegEnumValueNames(HKEY key, std::vector<std::string>* names) {
  if (!names) return ERROR_INVALID_PARAMETER;
  names->clear();
  Call call(store::CallKind::Read, key);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  const int64_t id = call.Id();
  // The cache's list, read into it first when it can hold it.
  std::string first;
  if (const LONG code = CachedValueAt(s, id, 0, &first, nullptr, nullptr); code != NotCached) {
    if (code == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (code != ERROR_SUCCESS) return code;
    if (const Cache::Key* known = s.TheCache().FindKey(id); known && known->valuesKnown) {
      names->reserve(known->values.size());
      for (const Cache::ValueName& entry : known->values) names->push_back(entry.name);
      return ERROR_SUCCESS;
    }
  }
  std::vector<KeyObject::ValueName> found;
  {
    Stmt stmt = s.Use(Sql::ValueNames);
    stmt.Int(1, id);
    stmt.Int(2, std::numeric_limits<int64_t>::max());
    SqlResult rc;
    while ((rc = stmt.Step()) == SQLITE_ROW)
      found.push_back({std::string(stmt.ColumnBlob(0)), 0, stmt.ColumnInt(2)});
    if (rc != SQLITE_DONE) return s.FailSqlite(rc, "cannot list the values");
  }
  if (found.empty()) {
    if (const LONG rc = store::LiveKey(s, id); rc != ERROR_SUCCESS) return rc;
  }
  InCreationOrder(found);
  names->reserve(found.size());
  for (KeyObject::ValueName& entry : found) names->push_back(std::move(entry.name));
  return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY key, std::string_view name) {
  Call call(store::CallKind::Write, key,
            NameTooLong(name) ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  const int64_t id = call.Id();
  const Access access = call.KeyAccess();
  if (const LONG code = CheckWritable(s, access); code != ERROR_SUCCESS) return code;
  const std::string& folded = FoldedName(s, name);
  {
    Stmt stmt = s.Use(Sql::DeleteValue);
    stmt.Int(1, id);
    stmt.Blob(2, folded);
    if (const SqlResult rc = stmt.Step(); rc != SQLITE_DONE)
      return s.FailSqlite(rc, "cannot delete the value");
  }
  if (sqlite3_changes(s.Db()) == 0) return Unchanged(s, id, ERROR_FILE_NOT_FOUND);
  s.TheCache().DeletedValue(id, folded);
  return ERROR_SUCCESS;
}

}  // namespace vcl::regapi
