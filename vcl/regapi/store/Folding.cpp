// The rule by which the open store folds its names, and the move of a store written by an
// earlier version from the old rule to the new one.
//
// Layout 2 folded only ASCII letters, so "Ärger" and "äRGER" could be two keys of one parent;
// layout 3 folds every letter (vcl/regapi/CaseFold.h) and they are one, and keeps a change log
// (Schema.cpp, ChangeLog.cpp). The first process of this
// version that opens a layout-2 store for writing moves it: in one write transaction every
// folded name is made anew and the layout becomes 3, so nothing is copied and nothing is lost.
// Where two names of one key would fold together, moving would have to drop or hide one of
// them: such a store stays on the old rule, whole and working, `vellumreg check` names the
// pairs, and the store moves at the first open after one of each pair is renamed or deleted.
// Processes still on the old rule look at the layout again whenever the database has changed
// (Store::FollowFolding), so they follow a move made by another process at their next call. (A
// write of such a process that the move overtakes between that look and the write's own
// statement, a moment of microseconds in a store that was waiting for one of a pair of names to
// go, would file its new name by the old rule; `vellumreg check` names it if it clashes.)
#include <sqlite3.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Schema.h"
#include "Statement.h"
#include "Store.h"

namespace vcl::regapi::store {

namespace {

std::string_view BlobOf(sqlite3_stmt* stmt, int column) {
  const void* data = sqlite3_column_blob(stmt, column);
  const int size = sqlite3_column_bytes(stmt, column);
  return data ? std::string_view(static_cast<const char*>(data), static_cast<size_t>(size))
              : std::string_view();
}

// vfold(name): a name by the new rule, for the statements that move a store to it.
void FoldFunction(sqlite3_context* context, int, sqlite3_value** args) {
  const void* data = sqlite3_value_blob(args[0]);
  const int size = sqlite3_value_bytes(args[0]);
  std::string folded;
  FoldCase(std::string_view(static_cast<const char*>(data), data ? static_cast<size_t>(size) : 0),
           &folded);
  sqlite3_result_blob(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

struct Clash {
  int64_t owner = 0;  // the parent key of two keys, or the key of two values
  bool values = false;
  std::string first, second;
};

// Two names of one key (among its subkeys, or among its values) that the new rule folds
// together, at most `limit` of them, in one pass over each table's rows in the order of their
// owner.
int FindClashes(sqlite3* db, size_t limit, std::vector<Clash>* clashes) {
  static const char* const scans[] = {
      "SELECT parent, name FROM keys ORDER BY parent",
      "SELECT key, name FROM vals ORDER BY key",
  };
  for (int table = 0; table < 2; ++table) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, scans[table], -1, &stmt, nullptr);
    int64_t owner = -1;
    std::unordered_map<std::string, std::string> seen;  // folded -> the first name
    std::string folded;
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      rc = SQLITE_OK;
      const int64_t of = sqlite3_column_int64(stmt, 0);
      if (of != owner) {
        owner = of;
        seen.clear();
      }
      const std::string_view name = BlobOf(stmt, 1);
      FoldCase(name, &folded);
      const auto [at, added] = seen.emplace(folded, std::string(name));
      if (!added) {
        clashes->push_back({owner, table == 1, at->second, std::string(name)});
        if (clashes->size() >= limit) break;
      }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) return rc;
    if (clashes->size() >= limit) break;
  }
  return SQLITE_OK;
}

// The full path of a key, its root's name first.
std::string PathOf(sqlite3* db, int64_t id) {
  sqlite3_stmt* stmt = nullptr;
  std::string path;
  if (sqlite3_prepare_v2(db, "SELECT parent, name FROM keys WHERE id = ?1", -1, &stmt, nullptr) !=
      SQLITE_OK)
    return "?";
  for (int depth = 0; id != 0 && depth <= 1000; ++depth) {
    sqlite3_bind_int64(stmt, 1, id);
    if (sqlite3_step(stmt) != SQLITE_ROW) {
      path.insert(0, "?\\");
      break;
    }
    path.insert(0, std::string(BlobOf(stmt, 1)) + (path.empty() ? "" : "\\"));
    id = sqlite3_column_int64(stmt, 0);
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  return path;
}

// The move itself, in the write transaction that the caller holds.
int MoveToLetters(sqlite3* db) {
  int rc = sqlite3_exec(db,
                        "UPDATE keys SET folded = vfold(name) WHERE folded <> vfold(name);"
                        "UPDATE vals SET folded = vfold(name) WHERE folded <> vfold(name);",
                        nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, ChangeLogSql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(SchemaVersion)).c_str(),
                      nullptr, nullptr, nullptr);
  return rc;
}

}  // namespace

LONG Store::SetUpFolding(int64_t version) {
  FFoldingLookedValid = false;
  if (const int rc = sqlite3_create_function_v2(FDb, "vfold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                nullptr, FoldFunction, nullptr, nullptr, nullptr);
      rc != SQLITE_OK)
    return FailSqlite(SqlResult(rc), "cannot set up the connection");
  if (version < 0) {
    if (const int rc = QueryInt(FDb, "PRAGMA user_version", &version); rc != SQLITE_OK)
      return FailSqlite(SqlResult(rc), "cannot read the store's layout");
  }
  FFolding = version == AsciiFoldVersion ? FoldRule::Ascii : FoldRule::Letters;
  if (FFolding == FoldRule::Letters || FReadOnly) return ERROR_SUCCESS;

  // Moved here unless another process moved it while this one waited for the lock, or two
  // names stand in the way. A store that cannot be moved now (busy, a full disk) keeps
  // working on the old rule and is moved at a later open.
  if (sqlite3_exec(FDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    return ERROR_SUCCESS;
  int rc = QueryInt(FDb, "PRAGMA user_version", &version);
  std::vector<Clash> clashes;
  if (rc == SQLITE_OK && version == AsciiFoldVersion) rc = FindClashes(FDb, 1, &clashes);
  if (rc == SQLITE_OK && version == AsciiFoldVersion && clashes.empty()) rc = MoveToLetters(FDb);
  if (rc == SQLITE_OK && (version != AsciiFoldVersion || clashes.empty()))
    rc = sqlite3_exec(FDb, "COMMIT", nullptr, nullptr, nullptr);
  else
    rc = SQLITE_ABORT;
  if (rc != SQLITE_OK) {
    sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    return ERROR_SUCCESS;
  }
  FFolding = FoldRule::Letters;
  return ERROR_SUCCESS;
}

LONG Store::LookAtFolding() {
  if (!FDb) return ERROR_SUCCESS;
  WalHeader now;
  const bool haveHeader = FCache.ReadHeader(&now);
  if (haveHeader && FFoldingLookedValid && now == FFoldingLooked) return ERROR_SUCCESS;
  // A read span begun before the change would still show the old layout; a snapshot or a batch
  // keeps its own state, in which the old rule holds, and the look is made again after it.
  const bool ownState = FSnapshots > 0 || FBatch;
  if (!ownState) EndRead();
  int64_t version = 0;
  if (const int rc = QueryInt(FDb, "PRAGMA user_version", &version); rc != SQLITE_OK)
    return FailSqlite(SqlResult(rc), "cannot read the store's layout");
  FFoldingLooked = now;
  FFoldingLookedValid = haveHeader && !ownState;
  if (version != AsciiFoldVersion) {
    // Moved by another process: every name held was folded by the old rule.
    FFolding = FoldRule::Letters;
    FCache.Clear();
    FKeptValid = false;
  }
  return ERROR_SUCCESS;
}

// The pairs that keep a store on the old rule, as lines of RegCheckStore.
void FoldingClashes(Store& s, size_t limit, std::vector<std::string>* problems) {
  if (s.Folding() != FoldRule::Ascii) {
    // On the new rule every name is filed by it, or it cannot be found by its own spelling.
    int64_t misfiled = 0;
    QueryInt(s.Db(),
             "SELECT (SELECT count(*) FROM keys WHERE folded <> vfold(name)) +"
             " (SELECT count(*) FROM vals WHERE folded <> vfold(name))",
             &misfiled);
    if (misfiled > 0)
      problems->push_back(std::to_string(misfiled) +
                          " names are filed by another rule of folding than the store's");
    return;
  }
  std::vector<Clash> clashes;
  FindClashes(s.Db(), limit, &clashes);
  for (const Clash& clash : clashes) {
    const std::string owner = PathOf(s.Db(), clash.owner);
    const std::string what =
        clash.values
            ? "the values \"" + clash.first + "\" and \"" + clash.second + "\" of " + owner
            : "the keys " + owner + "\\" + clash.first + " and " + owner + "\\" + clash.second;
    problems->push_back(what +
                        " differ only in the case of letters beyond ASCII, which this version "
                        "folds as Windows does: rename or delete one of them, and the store "
                        "folds every letter from its next opening");
  }
}

}  // namespace vcl::regapi::store
