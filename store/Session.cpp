// The store's process-wide calls: batches of writes in one transaction, reconnecting, the
// store's location and the texts of its error codes.
#include <string>

#include "Store.h"

namespace vcl::regapi {

using store::Call;
using store::Sql;
using store::Store;

LONG RegBeginTransaction() {
  Call call(store::CallKind::Write);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  if (s.InBatch()) return s.Fail(ERROR_INVALID_PARAMETER, "a batch is already open");
  if (s.ReadOnly()) return s.Fail(ERROR_ACCESS_DENIED, "the store file is read-only");
  // What a batch writes reaches the cache not at all: it starts again after the batch.
  s.TheCache().WroteOther();
  if (const int rc = s.Exec(Sql::Begin); rc != SQLITE_OK)
    return s.FailSqlite(rc, "cannot begin the batch");
  s.SetBatch(true);
  s.SetBatchError(ERROR_SUCCESS);
  return ERROR_SUCCESS;
}

LONG RegCommitTransaction() {
  Call call(store::CallKind::Write);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  if (!s.InBatch()) return s.Fail(ERROR_INVALID_PARAMETER, "no batch is open");
  s.TheCache().WroteOther();
  LONG code = s.BatchError();
  if (code == ERROR_SUCCESS) {
    if (const int rc = s.Exec(Sql::Commit); rc != SQLITE_OK)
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
  Call call(store::CallKind::Write);
  if (call.Ready() != ERROR_SUCCESS) return call.Ready();
  Store& s = call.S();
  if (!s.InBatch()) return s.Fail(ERROR_INVALID_PARAMETER, "no batch is open");
  s.TheCache().WroteOther();
  int rc = SQLITE_OK;
  if (!sqlite3_get_autocommit(s.Db())) rc = s.Exec(Sql::Rollback);
  s.SetBatch(false);
  s.SetBatchError(ERROR_SUCCESS);
  return rc == SQLITE_OK ? ERROR_SUCCESS : s.FailSqlite(rc, "cannot roll the batch back");
}

void RegReconnect() {
  Store& s = Store::Instance();
  std::lock_guard lock(s.Mutex());
  s.Close();
}

std::string RegLocation() {
  Store& s = Store::Instance();
  std::lock_guard lock(s.Mutex());
  return s.Location();
}

namespace {

const char* KnownText(LONG code) {
  switch (code) {
    case ERROR_SUCCESS: return "the operation succeeded";
    case ERROR_FILE_NOT_FOUND: return "the key or value does not exist";
    case ERROR_ACCESS_DENIED: return "access is denied";
    case ERROR_INVALID_HANDLE: return "the key handle is not valid";
    case ERROR_NOT_ENOUGH_MEMORY: return "not enough memory";
    case ERROR_NOT_SUPPORTED: return "the operation is not supported";
    case ERROR_INVALID_PARAMETER: return "a name is too long or a parameter is not valid";
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_BAD_PATHNAME: return "the key path is not valid";
    case ERROR_BUSY: return "the registry store is busy: another process kept it locked";
    case ERROR_MORE_DATA: return "the buffer is too small for the data";
    case ERROR_NO_MORE_ITEMS: return "no more items";
    case ERROR_BADDB: return "the registry store is damaged or is not a registry store";
    case ERROR_CANTOPEN: return "the registry store cannot be opened";
    case ERROR_REGISTRY_IO_FAILED: return "reading or writing the registry store failed";
    case ERROR_KEY_DELETED: return "the key has been deleted";
    default: return nullptr;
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
  std::lock_guard lock(s.Mutex());
  const char* known = KnownText(code);
  std::string text = known ? known : "error " + std::to_string(code);
  if (AboutTheFile(code)) text += ": " + s.Location();
  if (code == s.LastCode() && !s.LastDetail().empty()) text += " (" + s.LastDetail() + ")";
  return text;
}

}  // namespace vcl::regapi
