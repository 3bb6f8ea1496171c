// The embedded registry store: the registry API of vcl/RegApi.h over one SQLite database.
//
// What it promises. The five roots live as five separate trees in one database file, named by
// VELLUM_REGISTRY or found under the user's configuration folder. Keys and values behave as the
// Win32 registry's do wherever the component, TRegistry and vellumreg can see a difference:
// names are looked up without regard to ASCII letter case and keep their first spelling, a
// value keeps any type number and any bytes exactly as written, subkeys enumerate sorted by
// their upper-cased names and values in the order they were created, and the error codes are
// the Win32 ones. Each write is one atomic SQLite transaction, so a crash or a failing disk
// leaves every key and value either as it was or as written, never half of it; several
// processes share one store through WAL mode and a busy timeout, and a writer that has to wait
// waits instead of failing. Nothing is cached above SQLite: a handle is a row id and an access
// mode, and every call asks the database. While handles are open, the reads between opening a
// key and closing it share one SQLite read transaction (a "read span", at most 2 ms long), so
// that a component call's open, query and read see one state of the store and pay SQLite's
// locking once; a span ends before any write and when the last handle closes, so a value that
// another process wrote is seen by the next component call, and through a handle kept open
// within 2 ms. An enumeration that asks for the next index continues from the last name
// through the same handle, but only while nothing in the store changed since; otherwise it
// counts, so an index always means what it means on Windows.
//
// What it never does. It never builds SQL text from a name or from data: every statement is
// fixed text, prepared once per connection, with names and data bound as blobs. It never
// replaces, truncates or rewrites a file that it did not verify to be an empty file or a store
// of its own: a foreign or damaged file is examined through a read-only connection (and its
// header read by hand before that), and the failure reaches the caller as ERROR_BADDB with the
// path and the reason, for RegErrorText to show. A store file that cannot be written is opened
// read-only and behaves as if every key were read-only.
//
// The connection is opened on first use and kept for the life of the process; RegReconnect()
// drops it. One mutex serialises the calls of the process's threads on it.
#include "Store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "StoreSeam.h"

namespace vcl::regapi::store {

namespace {

// Marks a database as a registry store (bytes 68..71 of the file), and the layout it has.
constexpr int32_t ApplicationId = 0x56524547;  // "VREG"
constexpr int32_t SchemaVersion = 2;

// The fixed text of every statement, in the order of Sql.
constexpr const char* SqlText[] = {
    // FindChild
    "SELECT id, readonly FROM keys WHERE parent = ?1 AND folded = ?2",
    // KeyState
    "SELECT readonly, parent FROM keys WHERE id = ?1",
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
    // ValueInfo: length() of a blob does not read the blob.
    "SELECT type, length(data) FROM vals WHERE key = ?1 AND folded = ?2",
    // ValueData
    "SELECT type, data FROM vals WHERE key = ?1 AND folded = ?2",
    // SetValue: one statement, so that on its own it is one transaction. Replacing keeps the
    // row (its place in the creation order) and the first spelling of the name.
    "INSERT INTO vals(key, folded, seq, name, type, data)"
    " SELECT ?1, ?3, (SELECT coalesce(max(seq), 0) + 1 FROM vals WHERE key = ?1), ?2, ?4, ?5"
    " FROM keys WHERE id = ?1 AND readonly = 0"
    " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data",
    // DeleteValue
    "DELETE FROM vals WHERE key = ?1 AND folded = ?2"
    " AND EXISTS(SELECT 1 FROM keys WHERE id = ?1 AND readonly = 0)",
    // EnumValueAt
    "SELECT name, type, seq FROM vals WHERE key = ?1 AND seq ="
    " (SELECT seq FROM vals WHERE key = ?1 ORDER BY seq LIMIT 1 OFFSET ?2)",
    // EnumValueAfter
    "SELECT name, type, seq FROM vals WHERE key = ?1 AND seq > ?2 ORDER BY seq LIMIT 1",
    // EnumValueDataAt
    "SELECT name, type, seq, data FROM vals WHERE key = ?1 AND seq ="
    " (SELECT seq FROM vals WHERE key = ?1 ORDER BY seq LIMIT 1 OFFSET ?2)",
    // EnumValueDataAfter
    "SELECT name, type, seq, data FROM vals WHERE key = ?1 AND seq > ?2 ORDER BY seq LIMIT 1",
    // DataVersion: changes when another connection commits.
    "PRAGMA data_version",
    // Begin: takes the write lock at once, so that a transaction never has to upgrade.
    "BEGIN IMMEDIATE",
    // HoldRead: stepped once and left unfinished, it keeps the connection in one read
    // transaction (SQLite ends an automatic transaction only when no statement is active).
    "SELECT id FROM keys WHERE id = 1",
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

// Keys: the root rows have the ids 1 to 5 and parent 0. AUTOINCREMENT, so that the id of a
// deleted key is never given to a new one (a handle to the deleted key must keep failing).
// Values: kept in the order of (key, folded name), so that a value is found in one step; seq is
// the creation order within the key.
constexpr const char* SchemaSql =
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
    "PRAGMA user_version = 2;";
static_assert(ApplicationId == 1448232263);

uint32_t BigEndian(const unsigned char* p, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Creates the missing folders above the file, each with mode 0700 whatever the umask.
bool MakeParentFolders(const std::string& path, std::string* detail) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return true;
  const std::string folder = path.substr(0, slash);
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) return true;
  if (!MakeParentFolders(folder, detail)) return false;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *detail = "cannot create the folder " + folder + ": " + ErrnoText(errno);
    return false;
  }
  chmod(folder.c_str(), 0700);
  return true;
}

// A statement that returns one integer, on a connection that is only being examined.
int QueryInt(sqlite3* db, const char* sql, int64_t* value) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      *value = sqlite3_column_int64(stmt, 0);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

// Enough of a file's identity to see that it was changed.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

// No connection has the store open: SQLite removes the WAL and shared-memory files when the
// last connection closes cleanly.
bool Quiet(const std::string& path) {
  struct stat st;
  return stat((path + "-wal").c_str(), &st) != 0 && stat((path + "-shm").c_str(), &st) != 0;
}

// A file: URI that opens `path` as immutable. Every byte that a URI could take for syntax is
// percent-encoded.
std::string ImmutableUri(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '/' ||
        u == '.' || u == '_' || u == '-') {
      uri += c;
    } else {
      uri += '%';
      uri += hex[u >> 4];
      uri += hex[u & 15];
    }
  }
  return uri + "?immutable=1";
}

}  // namespace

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
    case SQLITE_IOERR: return rc == SQLITE_IOERR_NOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_REGISTRY_IO_FAILED;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT: return ERROR_BADDB;
    case SQLITE_CANTOPEN: return ERROR_CANTOPEN;
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_REGISTRY_IO_FAILED;
  }
}

std::string StorePath() {
  if (const char* named = std::getenv("VELLUM_REGISTRY"); named && *named) return named;
  std::string base;
  // XDG asks that a relative XDG_CONFIG_HOME be ignored.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* pw = getpwuid(getuid());
      home = pw ? pw->pw_dir : "/";
    }
    base = std::string(home) + "/.config";
  }
  return base + "/vellum/registry.db";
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

Store& Store::Instance() {
  static Store store;
  return store;
}

std::string Store::Location() const { return FDb ? FPath : StorePath(); }

LONG Store::Fail(LONG code, std::string detail) {
  FLastCode = code;
  FLastDetail = std::move(detail);
  return code;
}

LONG Store::FailSqlite(int rc, const char* doing) {
  const LONG code = MapSqlite(rc);
  std::string detail = doing;
  detail += ": ";
  detail += FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(rc);
  if (FDb) {
    if (const int err = sqlite3_system_errno(FDb); err != 0) detail += " (" + ErrnoText(err) + ")";
  }
  // A batch lands whole or not at all: after a failure of the database itself (a full disk, an
  // I/O error, after which SQLite may already have undone the whole transaction) it can only be
  // rolled back, and its commit reports this failure.
  if (FBatch && FBatchError == ERROR_SUCCESS) FBatchError = code;
  EndRead();
  return Fail(code, std::move(detail));
}

void Store::SetBusyTimeout(int ms) {
  FBusyTimeoutMs = ms;
  if (FDb) sqlite3_busy_timeout(FDb, ms);
}

LONG Store::Ensure() {
  if (FDb) return ERROR_SUCCESS;
  const LONG code = Open();
  if (code != ERROR_SUCCESS) Close();
  return code;
}

void Store::Close() {
  for (sqlite3_stmt*& stmt : FStmts) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  for (sqlite3_stmt*& stmt : FPathStmts) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  if (FDb) sqlite3_close_v2(FDb);
  FDb = nullptr;
  FHandles.clear();
  FReadOnly = false;
  FReadSpan = false;
  FBatch = false;
  FBatchError = ERROR_SUCCESS;
}

// Checks, without writing a byte, that `path` is an empty file or a store of ours. Sets *isNew
// for an empty file or an empty database, which the caller then sets up.
LONG Store::Validate(const std::string& path, bool* isNew) {
  *isNew = false;
  const FileStamp before = StampOf(path);
  const bool quiet = Quiet(path);
  // While another connection has the store open, it may be folding its WAL into the file: the
  // file is then briefly shorter than its header says, and only SQLite, which takes the
  // locks, can judge it. A verdict of our own is kept only for a store that nobody uses.
  const auto untouched = [&] { return quiet && Quiet(path) && StampOf(path) == before; };
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(ERROR_CANTOPEN, "cannot open the file: " + ErrnoText(errno));
  struct stat st;
  unsigned char header[100];
  ssize_t got = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = pread(fd, header, sizeof header, 0);
  const int readErr = errno;
  close(fd);
  if (!S_ISREG(st.st_mode)) return Fail(ERROR_CANTOPEN, "not a regular file");
  if (got < 0) return Fail(ERROR_REGISTRY_IO_FAILED, "cannot read the file: " + ErrnoText(readErr));
  if (st.st_size == 0) {  // a file created and never written: nothing in it to lose
    *isNew = true;
    return ERROR_SUCCESS;
  }

  // The header by hand first, so that SQLite never even opens a file that is plainly foreign.
  std::string verdict;
  uint32_t pageSize = got >= 18 ? BigEndian(header + 16, 2) : 0;
  if (pageSize == 1) pageSize = 65536;
  const uint32_t pages = BigEndian(header + 28, 4);
  const uint64_t expected = static_cast<uint64_t>(pages) * pageSize;
  const uint32_t appId = BigEndian(header + 68, 4);
  if (got < static_cast<ssize_t>(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0)
    verdict = "the file is not a registry store (no database header)";
  else if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
    verdict = "the database header is damaged (page size)";
  else if (pages != 0 && BigEndian(header + 24, 4) == BigEndian(header + 92, 4) &&
           static_cast<uint64_t>(st.st_size) < expected)
    verdict = "the file is truncated (" + std::to_string(st.st_size) + " of " +
              std::to_string(expected) + " bytes)";
  else if (appId != 0 && appId != static_cast<uint32_t>(ApplicationId))  // 0: not set up yet
    verdict = "the file is another program's database, not a registry store";
  if (!verdict.empty() && untouched()) return Fail(ERROR_BADDB, verdict);

  // Then SQLite, read-only. When no connection anywhere has the store open (no WAL and no
  // shared-memory file beside it), the file is read as immutable: no locks, no side files, so
  // that a damaged file is left exactly as it was found. An immutable read takes no lock, so a
  // failure is believed only if the file was not touched meanwhile; otherwise, and whenever
  // the store is in use, it is read through an ordinary read-only connection.
  Examined found = Examine(quiet ? ImmutableUri(path) : path, quiet, FBusyTimeoutMs);
  LONG code = Classify(found, isNew);
  if (quiet && code != ERROR_SUCCESS && !untouched()) {
    found = Examine(path, false, FBusyTimeoutMs);
    code = Classify(found, isNew);
  }
  return code;
}

// What SQLite makes of the file, read-only.
Store::Examined Store::Examine(const std::string& name, bool uri, int busyMs) {
  Examined result;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &db,
                           SQLITE_OPEN_READONLY | (uri ? SQLITE_OPEN_URI : 0), seam::VfsName());
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, busyMs);
    // One read transaction for all four answers: another process may be setting the store up
    // right now, and its setup must be seen whole or not at all.
    rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA application_id", &result.id);
    if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA user_version", &result.version);
    if (rc == SQLITE_OK) rc = QueryInt(db, "SELECT count(*) FROM sqlite_master", &result.objects);
    if (rc == SQLITE_OK)
      rc = QueryInt(db,
                    "SELECT count(*) FROM sqlite_master WHERE type = 'table'"
                    " AND name IN ('keys', 'vals')",
                    &result.tables);
  }
  result.rc = rc;
  if (rc == SQLITE_OK) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) result.error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  sqlite3_close_v2(db);
  return result;
}

LONG Store::Classify(const Examined& found, bool* isNew) {
  *isNew = false;
  if (found.rc != SQLITE_OK) {
    // An error of SQLite's own (no such table, malformed schema) means a damaged file too.
    const LONG code = (found.rc & 0xff) == SQLITE_ERROR ? ERROR_BADDB : MapSqlite(found.rc);
    return Fail(code, "the database cannot be read: " + found.error);
  }
  if (found.id == 0 && found.version == 0 && found.objects == 0) {
    *isNew = true;
    return ERROR_SUCCESS;
  }
  if (found.id != ApplicationId)
    return Fail(ERROR_BADDB, "the file is another program's database, not a registry store");
  if (found.version > SchemaVersion)
    return Fail(ERROR_BADDB, "the store was written by a newer version (layout " +
                                 std::to_string(found.version) + ")");
  if (found.version != SchemaVersion && found.version > 0)
    return Fail(ERROR_BADDB, "the store has an older layout (" + std::to_string(found.version) +
                                 ") that this version does not read");
  if (found.version != SchemaVersion || found.tables != 2)
    return Fail(ERROR_BADDB, "the store's tables are missing or damaged");
  return ERROR_SUCCESS;
}

LONG Store::Open() {
  FPath = StorePath();
  std::string detail;
  if (!MakeParentFolders(FPath, &detail)) return Fail(ERROR_CANTOPEN, detail);

  // A new store file is created here, 0600 whatever the umask; SQLite gives its WAL and shared
  // memory files the mode of the database file.
  const int fd = open(FPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    fchmod(fd, 0600);
    close(fd);
  } else if (errno != EEXIST) {
    return Fail(ERROR_CANTOPEN, "cannot create the file: " + ErrnoText(errno));
  }

  bool isNew = false;
  if (const LONG code = Validate(FPath, &isNew); code != ERROR_SUCCESS) return code;

  // The working connection. Without write permission SQLite falls back to read-only by itself.
  int rc = sqlite3_open_v2(FPath.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           seam::VfsName());
  if (rc != SQLITE_OK) return FailSqlite(rc, "cannot open the database");
  sqlite3_extended_result_codes(FDb, 1);
  sqlite3_busy_timeout(FDb, FBusyTimeoutMs);
  FReadOnly = sqlite3_db_readonly(FDb, "main") == 1;
  if (isNew && FReadOnly)
    return Fail(ERROR_CANTOPEN, "the new store cannot be set up: the file is read-only");

  if (!FReadOnly) {
    if (const LONG code = EnsureWal(); code != ERROR_SUCCESS) return code;
  }
  rc = sqlite3_exec(FDb, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return FailSqlite(rc, "cannot set up the connection");
  if (isNew) {
    if (const LONG code = CreateSchema(); code != ERROR_SUCCESS) return code;
  }
  return Prepare();
}

// Puts the store in WAL mode unless it is in it already, as every store is after its first
// open. Switching needs the database to itself and SQLite does not wait for that (several
// processes that start together on a new store all try at once), so this waits, up to the
// busy timeout.
LONG Store::EnsureWal() {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(FBusyTimeoutMs);
  for (int attempt = 0;; ++attempt) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(FDb, attempt == 0 ? "PRAGMA journal_mode" : "PRAGMA journal_mode = WAL",
                                -1, &stmt, nullptr);
    std::string mode;
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        if (const unsigned char* text = sqlite3_column_text(stmt, 0))
          mode = reinterpret_cast<const char*>(text);
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(stmt);
    if (rc == SQLITE_OK && mode == "wal") return ERROR_SUCCESS;
    const bool busy = (rc & 0xff) == SQLITE_BUSY || (rc == SQLITE_OK && attempt > 0);
    if (rc != SQLITE_OK && !busy) return FailSqlite(rc, "cannot switch the store to WAL mode");
    if (attempt > 0 && (!busy || std::chrono::steady_clock::now() >= deadline))
      return rc == SQLITE_OK ? Fail(ERROR_BUSY, "the store could not be switched to WAL mode")
                             : FailSqlite(rc, "cannot switch the store to WAL mode");
    if (attempt > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 << std::min(attempt, 6), 50)));
  }
}

LONG Store::CreateSchema() {
  int rc = sqlite3_exec(FDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return FailSqlite(rc, "cannot set up the new store");
  // Another process may have set it up while this one waited for the lock.
  int64_t objects = 0;
  rc = QueryInt(FDb, "SELECT count(*) FROM sqlite_master", &objects);
  if (rc == SQLITE_OK && objects == 0) rc = sqlite3_exec(FDb, SchemaSql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(FDb, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    const LONG code = FailSqlite(rc, "cannot set up the new store");
    sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    return code;
  }
  return ERROR_SUCCESS;
}

LONG Store::Prepare() {
  for (size_t i = 0; i < FStmts.size(); ++i) {
    const int rc = sqlite3_prepare_v3(FDb, SqlText[i], -1, SQLITE_PREPARE_PERSISTENT, &FStmts[i],
                                      nullptr);
    if (rc != SQLITE_OK) {
      const LONG code = FailSqlite(rc, "the store's tables do not match");
      return code == ERROR_REGISTRY_IO_FAILED ? Fail(ERROR_BADDB, FLastDetail) : code;
    }
  }
  return ERROR_SUCCESS;
}

sqlite3_stmt* Store::PathStmt(size_t depth) {
  if (depth < 2 || depth > MaxJoinDepth || !FDb) return nullptr;
  if (!FPathStmts[depth]) {
    // The text depends on the depth alone; names are bound: ?1 the start key, ?2.. the parts.
    std::string sql = "SELECT k" + std::to_string(depth) + ".id, k" + std::to_string(depth) +
                      ".readonly, k" + std::to_string(depth) + ".parent FROM keys k1";
    for (size_t level = 2; level <= depth; ++level) {
      const std::string k = "k" + std::to_string(level);
      sql += " JOIN keys " + k + " ON " + k + ".parent = k" + std::to_string(level - 1) +
             ".id AND " + k + ".folded = ?" + std::to_string(level + 1);
    }
    sql += " WHERE k1.parent = ?1 AND k1.folded = ?2";
    if (sqlite3_prepare_v3(FDb, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &FPathStmts[depth],
                           nullptr) != SQLITE_OK) {
      sqlite3_finalize(FPathStmts[depth]);
      FPathStmts[depth] = nullptr;
    }
  }
  return FPathStmts[depth];
}

int Store::Exec(Sql which) {
  Stmt stmt = Use(which);
  const int rc = stmt.Step();
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

void Store::BeginRead(bool evenWithoutHandles) {
  if (FBatch || !FDb) return;  // a batch's reads are in its write transaction
  if (FReadSpan) {
    if (std::chrono::steady_clock::now() - FSpanStart <= MaxReadSpan) return;
    EndRead();
  }
  if (!evenWithoutHandles && FHandles.empty()) return;  // one statement: autocommit is cheaper
  sqlite3_stmt* hold = FStmts[static_cast<size_t>(Sql::HoldRead)];
  if (sqlite3_step(hold) != SQLITE_ROW) {  // the reads then run on their own
    sqlite3_reset(hold);
    return;
  }
  FReadSpan = true;
  FSpanStart = std::chrono::steady_clock::now();
}

void Store::EndRead() {
  if (!FReadSpan) return;
  FReadSpan = false;
  sqlite3_reset(FStmts[static_cast<size_t>(Sql::HoldRead)]);
}

HKEY Store::NewHandle(int64_t id, Access access) {
  auto object = std::make_unique<KeyObject>();
  object->id = id;
  object->access = access;
  KeyObject* raw = object.get();
  FHandles.emplace(raw, std::move(object));
  return raw;
}

KeyObject* Store::Object(HKEY key) {
  const auto it = FHandles.find(key);
  return it == FHandles.end() ? nullptr : it->second.get();
}

ChangeStamp Store::CurrentStamp() {
  ChangeStamp stamp;
  stamp.writes = FWrites;
  Stmt stmt = Use(Sql::DataVersion);
  if (stmt.Step() == SQLITE_ROW) stamp.dataVersion = stmt.ColumnInt(0);
  else stamp.writes = ++FWrites;  // unknown: a stamp that matches nothing before it
  return stamp;
}

bool Store::FreeHandle(HKEY key) { return FHandles.erase(key) != 0; }

bool Store::Resolve(HKEY key, int64_t* id, Access* access) const {
  Root root;
  if (IsRootHandle(key, &root)) {
    *id = RootId(root);
    *access = Access::All;
    return true;
  }
  const auto it = FHandles.find(key);
  if (it == FHandles.end()) return false;
  *id = it->second->id;
  *access = it->second->access;
  return true;
}

LONG WriteTxn::Begin() {
  FStore.EndRead();
  FStore.NoteWrite();
  if (const LONG code = FStore.CheckBatch(); code != ERROR_SUCCESS) return code;
  const int rc = FStore.Exec(FStore.InBatch() ? Sql::Savepoint : Sql::Begin);
  if (rc != SQLITE_OK) return FStore.FailSqlite(rc, "cannot begin a write");
  FActive = true;
  return ERROR_SUCCESS;
}

LONG WriteTxn::Commit() {
  const int rc = FStore.Exec(FStore.InBatch() ? Sql::Release : Sql::Commit);
  if (rc != SQLITE_OK) return FStore.FailSqlite(rc, "cannot commit a write");
  FActive = false;
  return ERROR_SUCCESS;
}

WriteTxn::~WriteTxn() {
  if (!FActive || !FStore.Db()) return;
  if (sqlite3_get_autocommit(FStore.Db())) return;  // SQLite already undid it
  if (FStore.InBatch()) {
    FStore.Exec(Sql::RollbackTo);
    FStore.Exec(Sql::Release);
  } else {
    FStore.Exec(Sql::Rollback);
  }
}

}  // namespace vcl::regapi::store
