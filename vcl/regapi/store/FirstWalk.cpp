// What the first enumeration of a key's subkeys reads besides them: the children whole. A walk
// of a tree (TVellum's GetAll, KeyScope's tree) lists a key's subkeys and then goes into each
// of them, opening it, enumerating its values with their data and listing its own subkeys.
// Asked of the database child by child and value by value, that is a statement or more per
// value and a read transaction per key; read here for all the children of a key at once, in
// one statement for their values and one for their subkeys, it is kept in the cache, and the
// walk into each child is answered from it.
//
// What is kept follows the cache's rules (Store.h): everything is read in the call's read
// transaction, after the call took the WAL-index header as its basis, and kept only when the
// header is still that basis after the last read. A child's list is kept only whole: when the
// rows go past the statement's cap, that statement's part is not kept at all; a child with more
// names than a list of the cache holds keeps none. Data is kept up to a budget for the whole
// read, and a value beyond it keeps its type and size, as a large value always does.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include <vcl/regapi/KeyPath.h>

#include "Statement.h"
#include "Store.h"

namespace vcl::regapi::store {

namespace {

// At most this many rows of each statement: a key whose children hold more reads them as
// before, child by child.
constexpr int64_t MaxRows = 16384;
// The data that one read keeps, at most.
constexpr size_t MaxData = size_t{4} << 20;

struct Child {
  bool readOnly = false;
  std::vector<WholeValue> values;
  std::vector<Cache::SubKey> subKeys;
};

}  // namespace

void ReadWholeValue(Stmt& stmt, int first, size_t budget, size_t* kept, WholeValue* value) {
  value->name = {std::string(stmt.ColumnBlob(first)),
                 static_cast<uint32_t>(stmt.ColumnInt(first + 1)), stmt.ColumnInt(first + 2)};
  value->folded.assign(stmt.ColumnBlob(first + 3));
  value->size = static_cast<uint32_t>(stmt.ColumnInt(first + 4));
  // NULL: larger than the cache holds the data of.
  value->hasData = sqlite3_column_type(stmt.Raw(), first + 5) == SQLITE_BLOB &&
                   *kept + value->size <= budget;
  if (value->hasData) {
    value->data.assign(stmt.ColumnBlob(first + 5));
    *kept += value->size;
  }
}

void KeepWholeValues(Cache& cache, int64_t id, std::vector<WholeValue>* values, KeyInfo* info) {
  std::vector<Cache::ValueName> names;
  names.reserve(values->size());
  for (WholeValue& value : *values) {
    // Kept by the folded name as the database files it, which is what a lookup by name
    // compares with.
    const std::string_view bytes = value.data;
    cache.KeepValue(id, value.folded, ERROR_SUCCESS, value.name.type, value.size,
                    value.hasData ? &bytes : nullptr);
    if (info) {
      info->maxValueNameLen =
          std::max(info->maxValueNameLen, static_cast<uint32_t>(value.name.name.size()));
      info->maxValueLen = std::max(info->maxValueLen, value.size);
    }
    names.push_back(std::move(value.name));
  }
  // In the order of creation, as the values enumerate.
  std::sort(names.begin(), names.end(),
            [](const Cache::ValueName& a, const Cache::ValueName& b) { return a.seq < b.seq; });
  if (info) info->values = static_cast<uint32_t>(names.size());
  cache.KeepValueNames(id, std::move(names));
}

SqlResult KeepChildren(Store& store, int64_t parent, const SpelledKey& reached,
                       const std::vector<Cache::SubKey>& children) {
  if (children.empty()) return SqlResult();
  std::unordered_map<int64_t, Child> read;
  read.reserve(children.size());
  for (const Cache::SubKey& child : children) read[child.id].readOnly = child.readOnly;

  bool valuesWhole = true;
  {
    Stmt stmt = store.Use(Sql::ChildValues);
    stmt.Int(1, parent);
    stmt.Int(2, MaxRows + 1);
    stmt.Int(3, static_cast<int64_t>(Cache::MaxValueData));
    SqlResult rc;
    int64_t rows = 0;
    size_t kept = 0;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
      if (++rows > MaxRows) {
        valuesWhole = false;
        break;
      }
      const auto it = read.find(stmt.ColumnInt(0));
      if (it == read.end()) continue;  // not among the children listed: cannot be, in one state
      ReadWholeValue(stmt, 1, MaxData, &kept, &it->second.values.emplace_back());
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return rc;
  }
  bool subKeysWhole = true;
  {
    Stmt stmt = store.Use(Sql::ChildSubKeys);
    stmt.Int(1, parent);
    stmt.Int(2, MaxRows + 1);
    SqlResult rc;
    int64_t rows = 0;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
      if (++rows > MaxRows) {
        subKeysWhole = false;
        break;
      }
      const auto it = read.find(stmt.ColumnInt(0));
      if (it == read.end()) continue;
      it->second.subKeys.push_back({std::string(stmt.ColumnBlob(1)),
                                    std::string(stmt.ColumnBlob(2)), stmt.ColumnInt(3),
                                    stmt.ColumnInt(4) != 0});
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return rc;
  }
  if (!store.CacheMayKeep()) return SqlResult();

  Cache& cache = store.TheCache();
  // The children's paths, spelled as a walk that reached the parent so would reach them: a
  // parent opened by its one name (from the key above it) or a root, by their names from the
  // parent itself; a parent opened by a longer path, by that path and their names, when it
  // leads to the parent now, as the cache holds it in this state (a handle's path may lead
  // elsewhere since the handle was opened). Only the one form: every entry more would make
  // each lookup of a warm walk slower.
  size_t parts = 0;
  SpelledKey from = reached;
  bool spelled = (reached.start == parent && reached.spelling.empty()) ||
                 (reached.start != 0 && KeyPathDepth(reached.spelling) == 1);
  if (spelled) {
    from = {parent, {}};
  } else if (reached.start != 0) {
    const Cache::Path* path = cache.RecallPath(reached.start, reached.spelling, &parts);
    spelled = path && path->exists && path->found == parts && path->id == parent;
  }
  if (spelled) {
    std::string spelling;
    for (const Cache::SubKey& child : children) {
      // One backslash between the parent's path and the name, whatever the parent's path ends
      // with: doubled, it is one separator.
      spelling.assign(from.spelling);
      if (!spelling.empty()) spelling += '\\';
      spelling += child.name;
      cache.RememberPath(from.start, spelling, parts + 1,
                         {static_cast<uint32_t>(parts + 1), true, child.readOnly, child.id,
                          parent});
    }
  }
  for (auto& [id, child] : read) {
    cache.KeepState(id, true, child.readOnly, parent);
    const bool valuesListed = valuesWhole && child.values.size() <= Cache::MaxListed;
    const bool subKeysListed = subKeysWhole && child.subKeys.size() <= Cache::MaxListed;
    KeyInfo info;
    if (valuesListed) KeepWholeValues(cache, id, &child.values, &info);
    if (subKeysListed) {
      // In the order of enumeration: by the folded name, as the store's own list is sorted.
      std::sort(child.subKeys.begin(), child.subKeys.end(),
                [](const Cache::SubKey& a, const Cache::SubKey& b) { return a.folded < b.folded; });
      for (const Cache::SubKey& name : child.subKeys)
        info.maxSubKeyLen = std::max(info.maxSubKeyLen, static_cast<uint32_t>(name.name.size()));
      info.subKeys = static_cast<uint32_t>(child.subKeys.size());
      cache.KeepSubKeys(id, std::move(child.subKeys));
    }
    if (valuesListed && subKeysListed) cache.KeepInfo(id, info);
  }
  return SqlResult();
}

}  // namespace vcl::regapi::store
