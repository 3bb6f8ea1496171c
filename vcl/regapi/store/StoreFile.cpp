// The store's file: where it is, the folders above it, and the check, before anything writes
// to it, that it is an empty file or a store of ours.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Schema.h"
#include "Statement.h"
#include "Store.h"
#include "StoreSeam.h"

namespace vcl::regapi::store {

namespace {

uint32_t BigEndian(const unsigned char* p, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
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

std::string ErrnoText(int err) { return std::strerror(err); }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

bool Allowed(const std::string& folder, int mode) {
  return faccessat(AT_FDCWD, folder.c_str(), mode, AT_EACCESS) == 0;
}

}  // namespace

// Creates the missing folders above the file, each with mode 0700 whatever the umask. Goes
// down from the top, so that the message names the folder that is in the way: one that
// cannot be entered, one that cannot be written, or a file where a folder should be.
bool MakeParentFolders(const std::string& path, std::string* detail) {
  const std::string folder = FolderOf(path);
  if (folder == "." || folder == "/") return true;
  struct stat st;
  if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;  // the usual case
  size_t end = folder.front() == '/' ? 1 : 0;
  while (end <= folder.size()) {
    end = folder.find('/', end);
    if (end == std::string::npos) end = folder.size();
    if (end == 0 || folder[end - 1] == '/') {  // a doubled slash
      ++end;
      continue;
    }
    const std::string prefix = folder.substr(0, end);
    const std::string above = FolderOf(prefix);
    if (stat(prefix.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) {
        *detail = prefix + " is not a folder";
        return false;
      }
    } else if (errno == ENOENT) {
      if (mkdir(prefix.c_str(), 0700) == 0) {
        chmod(prefix.c_str(), 0700);  // the umask may have taken bits away; none are added
      } else if (errno != EEXIST) {   // EEXIST: another process made it meanwhile
        const int err = errno;
        *detail = err == EACCES || err == EPERM || err == EROFS
                      ? "the folder " + above + " cannot be written: " + ErrnoText(err)
                      : "cannot create the folder " + prefix + ": " + ErrnoText(err);
        return false;
      }
    } else if (errno == EACCES) {
      *detail = "the folder " + above + " cannot be entered: " + ErrnoText(errno);
      return false;
    } else if (errno == ENOTDIR) {
      *detail = above + " is not a folder";
      return false;
    } else {
      *detail = "cannot reach the folder " + prefix + ": " + ErrnoText(errno);
      return false;
    }
    ++end;
  }
  return true;
}

std::string CreateFailure(const std::string& path, int err) {
  const std::string folder = FolderOf(path);
  if (err == EACCES || err == EPERM || err == EROFS) {
    if (!Allowed(folder, X_OK))
      return "the folder " + folder + " cannot be entered: " + ErrnoText(err);
    if (!Allowed(folder, W_OK))
      return "the folder " + folder + " cannot be written: " + ErrnoText(err);
  }
  return "cannot create the file: " + ErrnoText(err);
}

bool FolderWritable(const std::string& path) { return Allowed(FolderOf(path), W_OK | X_OK); }

LONG Store::CheckPathLength(const std::string& path) {
  // SQLite works with the absolute path and refuses one of its page-size limit or longer.
  size_t length = path.size();
  if (path.empty() || path.front() != '/') {
    char cwd[4096];
    length += (getcwd(cwd, sizeof cwd) ? std::strlen(cwd) : sizeof cwd) + 1;
  }
  const sqlite3_vfs* vfs = sqlite3_vfs_find(seam::VfsName());
  const size_t limit = vfs ? static_cast<size_t>(vfs->mxPathname) : 512;
  if (length >= limit)
    return Fail(ERROR_CANTOPEN, "the path is too long: " + std::to_string(length) +
                                    " characters, and SQLite takes at most " +
                                    std::to_string(limit - 1));
  return ERROR_SUCCESS;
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

// Checks, without writing a byte, that `path` is an empty file or a store of ours. Sets *isNew
// for an empty file or an empty database, which the caller then sets up.
LONG Store::Validate(const std::string& path, const SideFilesSeen& seen, bool* isNew,
                     bool* examineHere) {
  *isNew = false;
  *examineHere = false;
  // While another connection has the store open, it may be folding its WAL into the file: the
  // file is then briefly shorter than its header says, and only SQLite, which takes the
  // locks, can judge it. A verdict of our own is kept only for a store that nobody uses.
  const bool quiet = !seen.wal && !seen.shm;
  // Never waits on a FIFO, never follows a link.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return Fail(ERROR_CANTOPEN, "cannot open the file: " + ErrnoText(errno));
  struct stat st;
  unsigned char header[100];
  ssize_t got = -1;
  const bool statted = fstat(fd, &st) == 0;
  if (statted && S_ISREG(st.st_mode)) got = pread(fd, header, sizeof header, 0);
  const int readErr = errno;
  close(fd);
  if (!statted || !S_ISREG(st.st_mode)) return Fail(ERROR_CANTOPEN, "not a regular file");
  if (got < 0) return Fail(ERROR_REGISTRY_IO_FAILED, "cannot read the file: " + ErrnoText(readErr));
  // The file that the connection is to have: the one looked at here.
  FFileDevice = st.st_dev;
  FFileInode = st.st_ino;
  if (st.st_size == 0) {  // a file created and never written: nothing in it to lose
    *isNew = true;
    return ERROR_SUCCESS;
  }
  // The file as it was when its header was read: the descriptor's, which the path named then.
  FileStamp before;
  before.exists = true;
  before.device = st.st_dev;
  before.inode = st.st_ino;
  before.size = st.st_size;
  before.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  const auto untouched = [&] { return quiet && Quiet(path) && StampOf(path) == before; };

  // The header by hand first, so that SQLite never even opens a file that is plainly foreign.
  std::string verdict;
  uint32_t pageSize = got >= 18 ? BigEndian(header + 16, 2) : 0;
  if (pageSize == 1) pageSize = 65536;
  const uint32_t pages = BigEndian(header + 28, 4);
  const uint64_t expected = static_cast<uint64_t>(pages) * pageSize;
  const uint32_t appId = BigEndian(header + 68, 4);
  const bool whole = got >= static_cast<ssize_t>(sizeof header);
  if (!whole || std::memcmp(header, "SQLite format 3", 16) != 0)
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

  // A store of ours in WAL mode (bytes 18 and 19: the format versions, 2 for WAL), as every
  // store is after its first open, and no rollback journal that SQLite would play back into it
  // at its first read: the working connection's first read changes nothing in the file (in WAL
  // mode SQLite only makes the -wal and -shm files beside it), so the working connection
  // examines it itself before it writes anything.
  if (verdict.empty() && appId == static_cast<uint32_t>(ApplicationId) && header[18] == 2 &&
      header[19] == 2 && !seen.journal) {
    *examineHere = true;
    return ERROR_SUCCESS;
  }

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
  const int rc =
      sqlite3_open_v2(name.c_str(), &db,
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | (uri ? SQLITE_OPEN_URI : 0),
                      seam::VfsName());
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, busyMs);
    ExamineOn(db, &result, nullptr);
  } else {
    result.rc = rc;
    result.error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  }
  sqlite3_close_v2(db);
  return result;
}

void Store::ExamineOn(sqlite3* db, Examined* result, sqlite3_stmt** keep) {
  // One read transaction for every answer: another process may be setting the store up right
  // now, and its setup must be seen whole or not at all.
  int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  // Whether the tables and everything on them (indexes, triggers) are exactly what the store
  // makes, word for word: then every statement of the store prepares on the file, as the
  // tests of the store show for this very schema, and none is prepared here.
  bool own = true;
  int64_t core = 0;  // of the tables and the indexes that the statements need, how many are there
  bool triggers = false;  // on the store's tables: they write into the log's table
  // Plain pragmas and the schema table: cheaper to compile than the pragmas' table functions.
  if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA application_id", &result->id);
  if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA user_version", &result->version);
  if (rc == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const auto* mode = sqlite3_column_text(stmt, 0);
      result->wal = mode && std::strcmp(reinterpret_cast<const char*>(mode), "wal") == 0;
      rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
  }
  if (rc == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_master", -1, &stmt,
                            nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      rc = SQLITE_OK;
      const auto text = [&](int column) {
        const auto* bytes = sqlite3_column_text(stmt, column);
        return bytes ? std::string_view(reinterpret_cast<const char*>(bytes),
                                        static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                     : std::string_view();
      };
      const std::string_view type = text(0), name = text(1), table = text(2);
      ++result->objects;
      if (type == "table" && (name == "keys" || name == "vals")) ++result->tables;
      if (type == "table" && name == "changes") ++result->logTables;
      if (table == "keys" || table == "vals" || table == "changes") {
        if (!IsOwnObject(name, text(3))) own = false;
        if (name == "keys" || name == "vals" || name == "keys_by_name" || name == "vals_in_order")
          ++core;
      }
      if (type == "trigger" && (table == "keys" || table == "vals")) triggers = true;
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_finalize(stmt);
  }
  own = own && core == 4 && (!triggers || result->logTables == 1);
  // Every statement that the working connection uses, prepared, unless the schema is the
  // store's own: tables of the right names with the wrong columns or without their unique
  // indexes are found before the working connection changes anything in the file.
  for (size_t i = 0; rc == SQLITE_OK && !own && result->objects > 0 && result->mismatch.empty() &&
                     i < static_cast<size_t>(Sql::Count);
       ++i) {
    sqlite3_stmt* stmt = nullptr;
    seam::StatementsPrepared.fetch_add(1, std::memory_order_relaxed);
    if (sqlite3_prepare_v3(db, SqlText[i], -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK)
      result->mismatch = sqlite3_errmsg(db);
    if (keep && result->mismatch.empty())
      keep[i] = stmt;
    else
      sqlite3_finalize(stmt);
  }
  result->rc = rc;
  if (rc != SQLITE_OK) result->error = sqlite3_errmsg(db);
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

LONG Store::Classify(const Examined& found, bool* isNew) {
  *isNew = false;
  if (found.rc != SQLITE_OK) {
    if (std::string refusal = seam::TakeRefusal(); !refusal.empty())
      return Fail(ERROR_CANTOPEN, std::move(refusal));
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
  const bool known = found.version == SchemaVersion || found.version == AsciiFoldVersion;
  if (!known && found.version > 0)
    return Fail(ERROR_BADDB, "the store has an older layout (" + std::to_string(found.version) +
                                 ") that this version does not read");
  if (!known || found.tables != 2)
    return Fail(ERROR_BADDB, "the store's tables are missing or damaged");
  if (!found.mismatch.empty())
    return Fail(ERROR_BADDB, "the store's tables do not match: " + found.mismatch);
  return ERROR_SUCCESS;
}


namespace {

// SQLite's locks, as its Unix VFS takes them (fcntl locks on bytes of the files): a connection
// in WAL mode holds a read lock in the database file's shared range from its first read until
// it closes, and one on the -shm file's "dead man switch" byte for as long as it has the index
// mapped, which it takes only after the first.
constexpr off_t DbLocksStart = 0x40000000, DbLocksLength = 512;  // pending, reserved, shared
constexpr off_t ShmLocksStart = 120, ShmLocksLength = 9;         // the eight locks and the switch

// Whether another process holds a lock on these bytes of the open file.
bool LockedByOthers(int fd, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// Up to `size` bytes from the start of a file, without following a link; -1 when it cannot be
// opened. `fd`, when given, receives the open descriptor, which the caller closes.
ssize_t ReadStart(const std::string& path, unsigned char* buffer, size_t size, int* fd = nullptr) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (file < 0) return -1;
  const ssize_t got = pread(file, buffer, size, 0);
  if (fd)
    *fd = file;
  else
    close(file);
  return got < 0 ? 0 : got;
}

uint32_t PageSizeAt(const unsigned char* p) {
  const uint32_t size = BigEndian(p, 2);
  return size == 1 ? 65536 : size;
}

// Renames `file` beside itself to a name of its own that no file has yet: FILE.set-aside-
// YYYYMMDD-HHMMSS-PID, with -N added when that is taken. The new name, or empty with *err set.
std::string SetAside(const std::string& file, int* err) {
  char stamp[32];
  const time_t now = time(nullptr);
  tm utc{};
  gmtime_r(&now, &utc);
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  const std::string base = file + ".set-aside-" + stamp + "-" + std::to_string(getpid());
  for (int n = 0; n < 1000; ++n) {
    const std::string name = n == 0 ? base : base + "-" + std::to_string(n);
    // A hard link never replaces a file; the old name goes once the new one holds the file.
    if (link(file.c_str(), name.c_str()) == 0) {
      if (unlink(file.c_str()) == 0) return name;
      *err = errno;
      unlink(name.c_str());
      return {};
    }
    if (errno == EEXIST) continue;
    if (errno != EPERM && errno != ENOTSUP && errno != EXDEV && errno != EMLINK) {
      *err = errno;
      return {};
    }
    // A file system without hard links: a rename to a name that was free a moment ago.
    struct stat st;
    if (lstat(name.c_str(), &st) == 0) continue;
    if (rename(file.c_str(), name.c_str()) == 0) return name;
    *err = errno;
    return {};
  }
  *err = EEXIST;
  return {};
}

}  // namespace

LONG Store::CheckFileRules(const std::string& path, bool* exists, off_t* size,
                           SideFilesSeen* seen) {
  *exists = false;
  *size = 0;
  *seen = {};
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    // Something that is not a file (a FIFO, a device, a folder, a socket, or a link to one) is
    // refused before anything opens it: an open of a FIFO would wait for a writer for ever.
    struct stat target;
    const bool link = S_ISLNK(st.st_mode);
    if (link ? stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) : !S_ISREG(st.st_mode))
      return Fail(ERROR_CANTOPEN, "not a regular file");
    if (link) return Fail(ERROR_CANTOPEN, path + " is a symbolic link");
    *exists = true;
    *size = st.st_size;
  }
  const struct {
    const char* suffix;
    bool* there;
  } files[] = {{"", nullptr},
               {"-wal", &seen->wal},
               {"-shm", &seen->shm},
               {"-journal", &seen->journal}};
  for (const auto& [suffix, there] : files) {
    // The file itself was looked at above.
    if (there ? lstat((path + suffix).c_str(), &st) != 0 : !*exists) continue;
    if (there) *there = true;
    bool tighten = false;  // the seam mends the user's own file as it opens it
    const char* wrong = S_ISLNK(st.st_mode) ? "is a symbolic link"
                                            : seam::FileRuleBroken(st, &tighten);
    if (wrong) return Fail(ERROR_CANTOPEN, path + suffix + " " + wrong);
  }
  return ERROR_SUCCESS;
}

LONG Store::ClaimSideFiles(const std::string& path, bool justMade, SideFilesSeen* seen) {
  const std::string wal = path + "-wal", shm = path + "-shm";
  struct stat st;
  const bool hasWal = seen->wal, hasShm = seen->shm;
  if (!hasWal && !hasShm) return ERROR_SUCCESS;  // the usual case of a store that nobody uses

  // The -shm's locks first, then the file's: a connection takes its lock on the file before it
  // maps the index, and lets the index go before the file, so an index found in use by a
  // connection of this file is seen with the file's lock still held.
  bool shmInUse = false;
  if (hasShm) {
    int shmFd = -1;
    unsigned char none[1];
    if (ReadStart(shm, none, 0, &shmFd) >= 0) {
      shmInUse = LockedByOthers(shmFd, ShmLocksStart, ShmLocksLength);
      close(shmFd);
    }
  }
  unsigned char dbHeader[100], walHeader[32];
  int dbFd = -1;
  const ssize_t dbGot = ReadStart(path, dbHeader, sizeof dbHeader, &dbFd);
  // Another process has this very file open: they are its files (and while it folds its WAL
  // into the file, the file's header may be briefly anything).
  const bool fileInUse = dbFd >= 0 && LockedByOthers(dbFd, DbLocksStart, DbLocksLength);
  if (dbFd >= 0) close(dbFd);
  if (fileInUse) return ERROR_SUCCESS;

  std::string reason;
  const bool isDb = dbGot >= 100 && std::memcmp(dbHeader, "SQLite format 3", 16) == 0;
  const ssize_t walGot = hasWal ? ReadStart(wal, walHeader, sizeof walHeader) : 0;
  const bool isWal = walGot == 32 && (BigEndian(walHeader, 4) | 1) == 0x377f0683;
  if (justMade)
    reason = "the store file was just made";
  else if (dbGot > 0 && !isDb)
    reason = "the file at the path is no SQLite database";
  else if (isDb && isWal && BigEndian(walHeader + 8, 4) != PageSizeAt(dbHeader + 16))
    reason = "they hold pages of " + std::to_string(BigEndian(walHeader + 8, 4)) +
             " bytes, and the file's are " + std::to_string(PageSizeAt(dbHeader + 16));
  else if (shmInUse)
    reason = "programs that have another file open use them";
  if (reason.empty()) return ERROR_SUCCESS;

  std::string moved;
  for (const std::string* file : {&wal, &shm}) {
    if (lstat(file->c_str(), &st) != 0) continue;
    int err = 0;
    const std::string name = SetAside(*file, &err);
    if (name.empty())
      return Fail(ERROR_CANTOPEN, *file + " belongs to another file than " + path + " (" + reason +
                                      ") and cannot be set aside: " + ErrnoText(err));
    moved += (moved.empty() ? "" : ", ") + *file + " as " + name;
  }
  seen->wal = seen->shm = false;
  std::fprintf(stderr,
               "vellum: the WAL files beside %s belonged to another file (%s); set aside, "
               "unused: %s\n",
               path.c_str(), reason.c_str(), moved.c_str());
  return ERROR_SUCCESS;
}

bool Store::SideFilesStillOurs() const {
  for (const SideFile& side : FSideFiles) {
    if (side.device == 0) continue;
    struct stat st;
    if (stat(side.path.c_str(), &st) != 0 || st.st_dev != side.device || st.st_ino != side.inode)
      return false;
  }
  return true;
}

void Store::LeaveSideFiles(bool everythingInFile) {
  std::string moved;
  for (const SideFile& side : FSideFiles) {
    struct stat st;
    if (side.device == 0 || lstat(side.path.c_str(), &st) != 0 || st.st_dev != side.device ||
        st.st_ino != side.inode)
      continue;  // another process set them aside or made new ones: those are not ours
    if (everythingInFile) {
      unlink(side.path.c_str());
      continue;
    }
    int err = 0;
    const std::string name = SetAside(side.path, &err);
    moved += (moved.empty() ? "" : ", ") + side.path +
             (name.empty() ? " could not be set aside: " + ErrnoText(err) : " as " + name);
  }
  if (!moved.empty())
    std::fprintf(stderr,
                 "vellum: the store file %s left the path before its WAL was folded into it; "
                 "its WAL files were set aside: %s\n",
                 FPath.c_str(), moved.c_str());
}

}  // namespace vcl::regapi::store
