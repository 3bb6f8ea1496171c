#include "Statement.h"

#include <cstddef>

namespace vcl::regapi::store {

LONG MapSqlite(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return ERROR_SUCCESS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ERROR_BUSY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return ERROR_ACCESS_DENIED;
    case SQLITE_FULL: return ERROR_DISK_FULL;
    case SQLITE_IOERR:
      return rc == SQLITE_IOERR_NOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_REGISTRY_IO_FAILED;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT: return ERROR_BADDB;
    case SQLITE_CANTOPEN: return ERROR_CANTOPEN;
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_REGISTRY_IO_FAILED;
  }
}

void Stmt::Blob(int index, const void* data, uint64_t size) {
  static const char empty = 0;  // a null pointer would bind NULL, not an empty blob
  sqlite3_bind_blob64(FStmt, index, size ? data : &empty, size, SQLITE_STATIC);
}

std::string_view Stmt::ColumnBlob(int column) {
  const void* data = sqlite3_column_blob(FStmt, column);
  const int size = sqlite3_column_bytes(FStmt, column);
  if (!data || size <= 0) return {};
  return {static_cast<const char*>(data), static_cast<size_t>(size)};
}

}  // namespace vcl::regapi::store
