// The store's process-wide calls: batches of writes in one transaction, reconnecting, the
// store's location and the texts of its error codes.
#include <string>
#include <vector>

#include "Schema.h"
#include "Statement.h"
#include "Store.h"
#include <vcl/regapi/RegNames.h>

namespace vcl::regapi {

using store::Call;
using store::Sql;
using store::SqlResult;
using store::Store;
using store::StoreLock;

LONG RegBeginTransaction() {
  Call call(store::CallKind::Write);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  if (s.InBatch()) return s.Fail(ERROR_INVALID_PARAMETER, "a batch is already open");
  if (s.ReadOnly()) return s.Fail(ERROR_ACCESS_DENIED, "the store file is read-only");
  // What a batch writes reaches the cache not at all: it starts again after the batch.
  s.TheCache().WroteOther();
  if (const SqlResult rc = s.Exec(Sql::Begin); rc != SQLITE_OK)
    return s.FailSqlite(rc, "cannot begin the batch");
  s.SetBatch(true);
  s.SetBatchError(ERROR_SUCCESS);
  return ERROR_SUCCESS;
}

LONG RegCommitTransaction() {
  Call call(store::CallKind::EndBatch);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  if (!s.InBatch()) return s.Fail(ERROR_INVALID_PARAMETER, "no batch is open");
  s.TheCache().WroteOther();
  LONG code = s.BatchError();
  // The batch went into the file that the connection has; when that is no longer the store's
  // file (deleted or replaced meanwhile) its writes would be lost with it.
  if (code == ERROR_SUCCESS && !s.FilesStillOurs())
    code = s.Fail(ERROR_REGISTRY_IO_FAILED,
                  "the store file or its WAL files were deleted or replaced while the "
                  "batch was written; nothing of it was kept");
  else if (code == ERROR_SUCCESS) {
    if (const SqlResult rc = s.Exec(Sql::Commit); rc != SQLITE_OK)
      code = s.FailSqlite(rc, "cannot commit the batch");
  } else {
    s.Fail(code, "the batch failed earlier and was rolled back");
  }
  // A batch that cannot be committed lands not at all.
  if (!sqlite3_get_autocommit(s.Db())) s.Exec(Sql::Rollback);
  s.SetBatch(false);
  s.SetBatchError(ERROR_SUCCESS);
  return code;
}

LONG RegRollbackTransaction() {
  Call call(store::CallKind::EndBatch);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  if (!s.InBatch()) return s.Fail(ERROR_INVALID_PARAMETER, "no batch is open");
  s.TheCache().WroteOther();
  SqlResult rc;
  if (!sqlite3_get_autocommit(s.Db())) rc = s.Exec(Sql::Rollback);
  s.SetBatch(false);
  s.SetBatchError(ERROR_SUCCESS);
  return rc == SQLITE_OK ? ERROR_SUCCESS : s.FailSqlite(rc, "cannot roll the batch back");
}

LONG RegBeginSnapshot() {
  Store& s = Store::Instance();
  StoreLock lock(s);
  if (const LONG code = s.Ensure(); code != ERROR_SUCCESS) return code;
  s.NoteCall();
  const LONG code = s.BeginSnapshot();
  s.PublishView();  // off while the snapshot holds its state
  return code;
}

LONG RegEndSnapshot() {
  Store& s = Store::Instance();
  StoreLock lock(s);
  const LONG code = s.EndSnapshot();
  s.PublishView();
  return code;
}

namespace {

constexpr size_t MaxProblems = 20;

// Runs a check that answers with rows of text (SQLite's integrity check) or one count, adding
// a problem for each row that is not "ok".
SqlResult CheckRows(sqlite3* db, const char* sql, std::vector<std::string>* problems) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const std::string line = text ? text : "";
    // The header that names the database is no problem of its own: the store has one.
    const bool header = line.rfind("*** in database ", 0) == 0;
    if (line != "ok" && !header && problems->size() < MaxProblems) problems->push_back(line);
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return SqlResult(rc == SQLITE_DONE ? SQLITE_OK : rc);
}

}  // namespace

LONG RegCheckStore(std::vector<std::string>* problems) {
  std::vector<std::string> found;
  Call call(store::CallKind::Read);
  Store& s = call.S();
  LONG code = call.Ready();
  if (code == ERROR_SUCCESS && s.StandIn()) {
    code = s.Fail(ERROR_FILE_NOT_FOUND, "no store at " + s.Location());
    found.push_back(s.LastDetail());
  } else if (code == ERROR_SUCCESS) {
    // The file as it is now, not as a read span begun before another process's commit shows it.
    s.EndRead();
    // SQLite's own check of every page, index and record, then the store's rules: a key that
    // no root leads to (its parent is gone, or parents that form a loop) and a value whose key
    // is gone are invisible to every call but still in the file.
    static const char* const checks[] = {
        "PRAGMA integrity_check(20)",
        "WITH RECURSIVE below(id) AS (SELECT id FROM keys WHERE parent = 0"
        " UNION ALL SELECT k.id FROM keys k JOIN below b ON k.parent = b.id)"
        " SELECT ((SELECT count(*) FROM keys) - (SELECT count(*) FROM below)) || ' keys are not"
        " below any root' WHERE (SELECT count(*) FROM keys) <> (SELECT count(*) FROM below)",
        "SELECT count(*) || ' values belong to no key' FROM vals v"
        " WHERE NOT EXISTS(SELECT 1 FROM keys k WHERE k.id = v.key) HAVING count(*) > 0",
        "SELECT 'the root keys are not all there' WHERE (SELECT count(*) FROM keys"
        " WHERE parent = 0 AND id BETWEEN 1 AND 5) <> 5",
    };
    for (const char* check : checks) {
      if (const SqlResult rc = CheckRows(s.Db(), check, &found); rc != SQLITE_OK) {
        code = s.FailSqlite(rc, "the check could not read the store");
        found.push_back(s.LastDetail());
        break;
      }
    }
    if (code == ERROR_SUCCESS && found.size() < MaxProblems)
      store::FoldingClashes(s, MaxProblems - found.size(), &found);
    if (code == ERROR_SUCCESS && !found.empty())
      code = s.Fail(ERROR_BADDB, "the check found " + std::to_string(found.size()) +
                                     (found.size() >= MaxProblems ? " or more" : "") + " problems");
  } else {
    found.push_back(s.LastDetail().empty() ? "the store cannot be opened" : s.LastDetail());
  }
  if (problems) *problems = std::move(found);
  return code;
}

LONG RegOpenStore() {
  Store& s = Store::Instance();
  StoreLock lock(s);
  LONG code = s.Ensure();
  if (code == ERROR_SUCCESS && !s.InBatch() && !s.InSnapshot()) {
    s.NoteCall();
    s.EndRead();
    code = s.FollowFile(store::FileLook::Now);
  }
  if (code == ERROR_SUCCESS) code = s.DamageError();
  if (code == ERROR_SUCCESS && s.StandIn())
    code = s.Fail(ERROR_FILE_NOT_FOUND, "no store at " + s.Location());
  return code;
}

LONG RegSetLocation(std::string_view path) {
  Store& s = Store::Instance();
  StoreLock lock(s);
  if (path.find('\0') != std::string_view::npos)
    return s.Fail(ERROR_INVALID_PARAMETER, "the path holds a zero byte");
  if (s.InBatch()) return s.Fail(ERROR_INVALID_PARAMETER, "a batch is open");
  if (s.InSnapshot()) return s.Fail(ERROR_INVALID_PARAMETER, "a snapshot is open");
  s.ChooseLocation(std::string(path));
  return ERROR_SUCCESS;
}

LONG RegAllowStoreCreation(bool allowed) {
  Store& s = Store::Instance();
  StoreLock lock(s);
  s.AllowCreation(allowed);
  return ERROR_SUCCESS;
}

void RegReconnect() {
  Store& s = Store::Instance();
  StoreLock lock(s);
  s.Close();
}

std::string RegLocation() {
  Store& s = Store::Instance();
  StoreLock lock(s);
  return s.Location();
}

namespace {

// The store's own texts for the codes about its file; the rest are shared
// (vcl/regapi/RegNames.cpp).
const char* KnownText(LONG code) {
  switch (code) {
    case ERROR_BUSY: return "the registry store is busy: another process kept it locked";
    case ERROR_BADDB: return "the registry store is damaged or is not a registry store";
    case ERROR_CANTOPEN: return "the registry store cannot be opened";
    case ERROR_REGISTRY_IO_FAILED: return "reading or writing the registry store failed";
    default: return BaseErrorText(code);
  }
}

// Codes that are about the store file as a whole, so that a person needs to know which file.
bool AboutTheFile(LONG code) {
  return code == ERROR_DISK_FULL || code == ERROR_BUSY || code == ERROR_BADDB ||
         code == ERROR_CANTOPEN || code == ERROR_REGISTRY_IO_FAILED;
}

}  // namespace

std::string RegErrorText(LONG code) {
  Store& s = Store::Instance();
  StoreLock lock(s);
  const char* known = KnownText(code);
  std::string text = known ? known : "error " + std::to_string(code);
  if (AboutTheFile(code)) text += ": " + s.Location();
  if (code == s.LastCode() && !s.LastDetail().empty()) text += " (" + s.LastDetail() + ")";
  return text;
}

}  // namespace vcl::regapi
