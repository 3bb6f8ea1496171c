// The store's prepared statements as its code sees them: which statement (Sql), a statement
// borrowed for one use (Stmt) and what a step answers (SqlResult). Store::FailSqlite turns a
// result into the registry's error code and records SQLite's message; MapSqlite is its table.
// Internal to store/.
#pragma once

#include <cstdint>
#include <string_view>

#include <sqlite3.h>

#include <vcl/regapi/RegApi.h>

namespace vcl::regapi::store {

enum class Sql : uint8_t {
  FindChild,  // id, readonly of a subkey by its folded name
  KeyState,   // readonly of a key by id (no row: the key was deleted)
  KeyDepth,   // how many keys are above a key, its root not counted
  InsertKey,
  HasSubKeys,
  DeleteValuesOfKey,
  DeleteKeyRow,
  TreeHasReadOnly,   // whether any key below a key is read-only
  TreeDeleteValues,  // the values of every key below a key
  TreeDeleteKeys,    // every key below a key
  SetReadOnly,
  EnumKeyAt,
  EnumKeyAfter,
  InfoSubKeys,
  InfoValues,
  ValueInfo,  // type and size without the data
  ValueData,
  SetValue,
  DeleteValue,
  EnumValueAt,
  EnumValueAfter,
  ValueNames,  // the names, types and creation numbers of a key's values
  EnumValueDataAt,
  EnumValueDataAfter,
  SubKeyNames,   // the names, ids and read-only marks of a key's subkeys in enumeration order;
                 // ?2 caps the rows
  ValuesOfKey,   // every value of a key: name, type, seq, folded name, size, and the data of
                 // those of at most ?3 bytes; ?2 caps the rows
  ChildValues,   // the same of every child of a key, with the child's id first
  ChildSubKeys,  // the parent, name, folded name, id and read-only mark of every subkey of a
                 // key's children
  DataVersion,
  Begin,
  HoldRead,
  Commit,
  Rollback,
  Savepoint,
  Release,
  RollbackTo,
  Count
};

// An SQLite result code. A type of its own, never a LONG: the registry's error codes and
// SQLite's are both small numbers with other meanings (5 is access denied to the one and a
// busy database to the other), and FailSqlite is the one way from this to that.
class SqlResult {
 public:
  constexpr SqlResult() = default;
  constexpr explicit SqlResult(int code) : FCode(code) {}
  constexpr int Code() const { return FCode; }
  constexpr bool operator==(int code) const { return FCode == code; }
  // A step's row or end as success; any other code as it is.
  constexpr SqlResult Settled() const {
    return FCode == SQLITE_ROW || FCode == SQLITE_DONE ? SqlResult() : *this;
  }

 private:
  int FCode = SQLITE_OK;
};

// A prepared statement borrowed for one use: reset and unbound again when the use ends, so that
// no statement ever keeps a read transaction open between calls.
class Stmt {
 public:
  explicit Stmt(sqlite3_stmt* stmt) : FStmt(stmt) {}
  ~Stmt() {
    if (!FStmt) return;  // one that could not be prepared: its step failed already
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  void Int(int index, int64_t value) { sqlite3_bind_int64(FStmt, index, value); }
  // Names and data are bound as blobs: bytes as they come, never text with an encoding.
  void Blob(int index, const void* data, uint64_t size);
  void Blob(int index, std::string_view bytes) { Blob(index, bytes.data(), bytes.size()); }
  SqlResult Step() { return SqlResult(sqlite3_step(FStmt)); }
  int64_t ColumnInt(int column) { return sqlite3_column_int64(FStmt, column); }
  std::string_view ColumnBlob(int column);
  sqlite3_stmt* Raw() { return FStmt; }

 private:
  sqlite3_stmt* FStmt;
};

// Maps an SQLite result code to the registry's error code.
LONG MapSqlite(int rc);

}  // namespace vcl::regapi::store
