// The store's fixed SQL: every statement it prepares and the layout of a new store. No text
// here is ever built from a name or from data; those are bound.
#include "Schema.h"

#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Statement.h"

namespace vcl::regapi::store {

// The fixed text of every statement, in the order of Sql.
const char* const SqlText[] = {
    // FindChild
    "SELECT id, readonly FROM keys WHERE parent = ?1 AND folded = ?2",
    // KeyState
    "SELECT readonly, parent FROM keys WHERE id = ?1",
    // KeyDepth: up the parents, one step per level; the root's parent is 0. A loop of parents
    // in a damaged file ends at the depth limit instead of running for ever.
    "WITH RECURSIVE up(id, n) AS (SELECT parent, 0 FROM keys WHERE id = ?1"
    " UNION ALL SELECT k.parent, up.n + 1 FROM keys k JOIN up ON k.id = up.id"
    " WHERE up.id <> 0 AND up.n <= 100000)"
    " SELECT max(n) FROM up",
    // InsertKey
    "INSERT INTO keys(parent, name, folded) VALUES(?1, ?2, ?3)",
    // HasSubKeys
    "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1",
    // DeleteValuesOfKey
    "DELETE FROM vals WHERE key = ?1",
    // DeleteKeyRow
    "DELETE FROM keys WHERE id = ?1",
    // TreeHasReadOnly
    "WITH RECURSIVE below(id) AS (SELECT id FROM keys WHERE parent = ?1"
    " UNION ALL SELECT k.id FROM keys k JOIN below b ON k.parent = b.id)"
    " SELECT 1 FROM keys WHERE id IN below AND readonly <> 0 LIMIT 1",
    // TreeDeleteValues
    "WITH RECURSIVE below(id) AS (SELECT id FROM keys WHERE parent = ?1"
    " UNION ALL SELECT k.id FROM keys k JOIN below b ON k.parent = b.id)"
    " DELETE FROM vals WHERE key IN below",
    // TreeDeleteKeys
    "WITH RECURSIVE below(id) AS (SELECT id FROM keys WHERE parent = ?1"
    " UNION ALL SELECT k.id FROM keys k JOIN below b ON k.parent = b.id)"
    " DELETE FROM keys WHERE id IN below",
    // SetReadOnly
    "UPDATE keys SET readonly = ?2 WHERE id = ?1",
    // EnumKeyAt: the position is counted in the index alone, then the one row is read.
    "SELECT name, folded FROM keys WHERE parent = ?1 AND folded ="
    " (SELECT folded FROM keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2)",
    // EnumKeyAfter
    "SELECT name, folded FROM keys WHERE parent = ?1 AND folded > ?2 ORDER BY folded LIMIT 1",
    // InfoSubKeys
    "SELECT count(*), coalesce(max(length(name)), 0) FROM keys WHERE parent = ?1",
    // InfoValues
    "SELECT count(*), coalesce(max(length(name)), 0), coalesce(max(length(data)), 0)"
    " FROM vals WHERE key = ?1",
    // ValueInfo: length() of a blob does not read the blob; the data comes along only when it
    // is small (at most Store::MaxKeptValue bytes), for the read that usually follows.
    "SELECT type, length(data), CASE WHEN length(data) <= 2048 THEN data END"
    " FROM vals WHERE key = ?1 AND folded = ?2",
    // ValueData
    "SELECT type, data FROM vals WHERE key = ?1 AND folded = ?2",
    // SetValue: one statement, so that on its own it is one transaction. Replacing keeps the
    // row (its place in the creation order) and the first spelling of the name. The key is the
    // key's own id only while it exists and is not read-only; otherwise it is NULL, which the
    // NOT NULL constraint refuses before any row is inserted or replaced, and the caller tells
    // why. (A plain list of values, not a SELECT from the tables, so that SQLite needs no
    // temporary table for a statement that reads the table it writes.)
    "INSERT INTO vals(key, folded, seq, name, type, data)"
    " VALUES((SELECT id FROM keys WHERE id = ?1 AND readonly = 0), ?3,"
    " (SELECT coalesce(max(seq), 0) + 1 FROM vals WHERE key = ?1), ?2, ?4, ?5)"
    " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data",
    // DeleteValue
    "DELETE FROM vals WHERE key = ?1 AND folded = ?2"
    " AND EXISTS(SELECT 1 FROM keys WHERE id = ?1 AND readonly = 0)",
    // EnumValueAt
    "SELECT name, type, seq FROM vals WHERE key = ?1 AND seq ="
    " (SELECT seq FROM vals WHERE key = ?1 ORDER BY seq LIMIT 1 OFFSET ?2)",
    // EnumValueAfter
    "SELECT name, type, seq FROM vals WHERE key = ?1 AND seq > ?2 ORDER BY seq LIMIT 1",
    // ValueNames: in the order of the primary key; the caller sorts by seq. ?2 caps the rows.
    "SELECT name, type, seq FROM vals WHERE key = ?1 LIMIT ?2",
    // EnumValueDataAt
    "SELECT name, type, seq, data FROM vals WHERE key = ?1 AND seq ="
    " (SELECT seq FROM vals WHERE key = ?1 ORDER BY seq LIMIT 1 OFFSET ?2)",
    // EnumValueDataAfter
    "SELECT name, type, seq, data FROM vals WHERE key = ?1 AND seq > ?2 ORDER BY seq LIMIT 1",
    // SubKeyNames: in the order of enumeration.
    "SELECT name, folded, id, readonly FROM keys WHERE parent = ?1 ORDER BY folded LIMIT ?2",
    // ValuesOfKey: in the order of the primary key, as ValueNames. length() of a blob does not
    // read it, so a large value costs nothing here.
    "SELECT name, type, seq, folded, length(data), CASE WHEN length(data) <= ?3 THEN data END"
    " FROM vals WHERE key = ?1 LIMIT ?2",
    // ChildValues: grouped by child, each child's in the order of the primary key.
    "SELECT v.key, v.name, v.type, v.seq, v.folded, length(v.data),"
    " CASE WHEN length(v.data) <= ?3 THEN v.data END"
    " FROM keys k JOIN vals v ON v.key = k.id WHERE k.parent = ?1 LIMIT ?2",
    // ChildSubKeys
    "SELECT k.parent, k.name, k.folded, k.id, k.readonly FROM keys p JOIN keys k"
    " ON k.parent = p.id"
    " WHERE p.parent = ?1 LIMIT ?2",
    // DataVersion: changes when another connection commits.
    "PRAGMA data_version",
    // Begin: takes the write lock at once, so that a transaction never has to upgrade.
    "BEGIN IMMEDIATE",
    // HoldRead: stepped once and left unfinished, it keeps the connection in one read
    // transaction (SQLite ends an automatic transaction only when no statement is active).
    // Reading the schema cookie starts the transaction and touches no table.
    "PRAGMA schema_version",
    // Commit
    "COMMIT",
    // Rollback
    "ROLLBACK",
    // Savepoint
    "SAVEPOINT regcall",
    // Release
    "RELEASE regcall",
    // RollbackTo
    "ROLLBACK TO regcall",
};
static_assert(std::size(SqlText) == static_cast<size_t>(Sql::Count));

// Keys: the root rows have the ids 1 to 5 and parent 0, five separate trees (Windows' merged
// views of HKEY_CLASSES_ROOT and HKEY_CURRENT_USER are not copied). AUTOINCREMENT, so that the
// id of a deleted key is never given to a new one (a handle to the deleted key must keep
// failing with ERROR_KEY_DELETED).
// Values: kept in the order of (key, folded name), so that a value is found in one step; seq is
// the creation order within the key.
const char* const SchemaSql =
    "CREATE TABLE keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " folded BLOB NOT NULL,"
    " readonly INTEGER NOT NULL DEFAULT 0);"
    "CREATE UNIQUE INDEX keys_by_name ON keys(parent, folded);"
    "CREATE TABLE vals("
    " key INTEGER NOT NULL,"
    " folded BLOB NOT NULL,"
    " seq INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY(key, folded)) WITHOUT ROWID;"
    "CREATE UNIQUE INDEX vals_in_order ON vals(key, seq);"
    "INSERT INTO keys(id, parent, name, folded) VALUES"
    " (1, 0, CAST('HKEY_CLASSES_ROOT' AS BLOB), CAST('HKEY_CLASSES_ROOT' AS BLOB)),"
    " (2, 0, CAST('HKEY_CURRENT_USER' AS BLOB), CAST('HKEY_CURRENT_USER' AS BLOB)),"
    " (3, 0, CAST('HKEY_LOCAL_MACHINE' AS BLOB), CAST('HKEY_LOCAL_MACHINE' AS BLOB)),"
    " (4, 0, CAST('HKEY_USERS' AS BLOB), CAST('HKEY_USERS' AS BLOB)),"
    " (5, 0, CAST('HKEY_CURRENT_CONFIG' AS BLOB), CAST('HKEY_CURRENT_CONFIG' AS BLOB));"
    "PRAGMA application_id = 1448232263;"
    "PRAGMA user_version = 3;";

// The change log: what each write transaction changed, written in that transaction by the
// tables' own triggers, whatever program writes (the sqlite3 shell's writes are logged too).
// The triggers exist only while some process follows the log (a row of `listeners`,
// ChangeLog.cpp): the first listener makes them and the last one to leave drops them, so a
// write that nobody will read about costs what it did before the log. A value set or replaced
// (1) or deleted (2), by its key and name; a key added (3) or deleted (4), and its read-only
// mark changed (5), by the key and its parent. The sequence only grows (AUTOINCREMENT: not
// even emptying the table takes it back). Every 1,024th entry prunes what is more than 16,384
// entries old, so the log stays small; a reader that fell behind its end takes everything as
// changed.
const char* const ChangeLogSql =
    "CREATE TABLE IF NOT EXISTS listeners("
    " pid INTEGER PRIMARY KEY,"
    " started INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS changes("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " key INTEGER NOT NULL,"
    " parent INTEGER NOT NULL,"
    " name BLOB,"
    " what INTEGER NOT NULL);"
    "CREATE TRIGGER IF NOT EXISTS log_pruned AFTER INSERT ON changes WHEN NEW.seq % 1024 = 0 BEGIN"
    " DELETE FROM changes WHERE seq <= NEW.seq - 16384; END;";

const char* const LoggingSql =
    "CREATE TRIGGER IF NOT EXISTS log_value_set AFTER INSERT ON vals BEGIN"
    " INSERT INTO changes(key, parent, name, what) VALUES(NEW.key, 0, NEW.name, 1); END;"
    "CREATE TRIGGER IF NOT EXISTS log_value_replaced AFTER UPDATE ON vals BEGIN"
    " INSERT INTO changes(key, parent, name, what) VALUES(NEW.key, 0, NEW.name, 1); END;"
    "CREATE TRIGGER IF NOT EXISTS log_value_deleted AFTER DELETE ON vals BEGIN"
    " INSERT INTO changes(key, parent, name, what) VALUES(OLD.key, 0, OLD.name, 2); END;"
    "CREATE TRIGGER IF NOT EXISTS log_key_added AFTER INSERT ON keys BEGIN"
    " INSERT INTO changes(key, parent, name, what) VALUES(NEW.id, NEW.parent, NEW.name, 3); END;"
    "CREATE TRIGGER IF NOT EXISTS log_key_deleted AFTER DELETE ON keys BEGIN"
    " INSERT INTO changes(key, parent, name, what) VALUES(OLD.id, OLD.parent, OLD.name, 4); END;"
    "CREATE TRIGGER IF NOT EXISTS log_key_marked AFTER UPDATE OF readonly ON keys BEGIN"
    " INSERT INTO changes(key, parent, name, what) VALUES(NEW.id, NEW.parent, NEW.name, 5); END;";

const char* const NotLoggingSql =
    "DROP TRIGGER IF EXISTS log_value_set; DROP TRIGGER IF EXISTS log_value_replaced;"
    "DROP TRIGGER IF EXISTS log_value_deleted; DROP TRIGGER IF EXISTS log_key_added;"
    "DROP TRIGGER IF EXISTS log_key_deleted; DROP TRIGGER IF EXISTS log_key_marked;";

namespace {

// The objects that the scripts above make, by name, with the text of each as SQLite keeps it
// in sqlite_master: the statement without its "IF NOT EXISTS" and its closing semicolon.
std::unordered_map<std::string, std::string> ObjectsOf(std::initializer_list<const char*> scripts) {
  std::unordered_map<std::string, std::string> objects;
  for (const char* script : scripts) {
    std::string_view rest = script;
    while (!rest.empty()) {
      // A trigger's body holds semicolons of its own; it ends at its END.
      const bool trigger = rest.starts_with("CREATE TRIGGER ");
      const size_t end = trigger ? rest.find(" END;") + 4 : rest.find(';');
      std::string statement(rest.substr(0, end));
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
      if (!statement.starts_with("CREATE ")) continue;
      if (const size_t at = statement.find(" IF NOT EXISTS "); at != std::string::npos)
        statement.erase(at, 14);
      // The name follows the kind of object: CREATE [UNIQUE] TABLE|INDEX|TRIGGER name
      size_t from = statement.find(' ', 7);
      if (statement.compare(7, 7, "UNIQUE ") == 0) from = statement.find(' ', 14);
      ++from;
      const size_t to = statement.find_first_of(" (", from);
      objects.emplace(statement.substr(from, to - from), std::move(statement));
    }
  }
  return objects;
}

}  // namespace

bool IsOwnObject(std::string_view name, std::string_view sql) {
  static const auto objects = ObjectsOf({SchemaSql, ChangeLogSql, LoggingSql});
  const auto it = objects.find(std::string(name));
  return it != objects.end() && it->second == sql;
}

static_assert(SchemaVersion == 3);
static_assert(ApplicationId == 1448232263);

}  // namespace vcl::regapi::store
