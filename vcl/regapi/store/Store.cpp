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
// waits instead of failing. A handle is a row id and an access mode. A call is answered either
// by the database or by the store's cache of earlier answers, which gives exactly what the
// database would give at that moment and takes no lock to do it (the cache and why it is
// exact: Store.h). When a call reads the database while handles are open, the reads between
// opening a key and closing it share one SQLite read transaction (a "read span", at most one
// tick of the coarse clock long, a few milliseconds), so that a component call's open, query and
// read see one state of the store and pay SQLite's locking once; a span ends before any write, when
// the last handle closes and when a call sees that another connection has committed since it began,
// so a value that another process wrote is seen by the next call, also through a handle kept open.
// An enumeration that asks for the next index continues from the last name through the same handle,
// but only while nothing in the store changed since; otherwise it counts, so an index always means
// what it means on Windows.
//
// What it never does. It never builds SQL text from a name or from data: every statement is
// fixed text, prepared once per connection, with names and data bound as blobs. It never
// replaces, truncates or rewrites a file that it did not verify to be an empty file or a store
// of its own: a foreign or damaged file is examined through a read-only connection (and its
// header read by hand before that), and the failure reaches the caller as ERROR_BADDB with the
// path and the reason, for RegErrorText to show. A store file that cannot be written is opened
// read-only and behaves as if every key were read-only.
//
// The WAL files belong to the file at the path. SQLite finds a database's WAL and its WAL
// index (the -wal and -shm files) by name, beside the file, and takes whatever it finds there
// for that file's: a store moved onto the path (a restored backup, a file copied over it)
// while another program still holds the old one would be read through the old one's WAL, and
// the old pages folded into it at close. Nothing in SQLite's files ties a WAL to its database
// file, so the store decides it from what SQLite's own locks say, before SQLite opens them
// (ClaimSideFiles): a connection in WAL mode holds a lock in the database file from its first
// read until it closes, and one on the -shm file's "dead man switch" byte while it has the
// index mapped; it takes the first before the second and lets it go after. So a -shm locked by
// another process, beside a file that no other process has locked, is used by the connections
// of another file: the old one, which some program still holds. So are side files beside a
// file that this process has just made, and beside a file that is no SQLite database, or whose
// pages are of another size than the WAL's. Such files are set aside, renamed beside the store
// (registry.db-wal.set-aside-YYYYMMDD-HHMMSS-PID, likewise the -shm) and never deleted, with
// one line on standard error that says where; when they cannot be renamed the store is
// refused. The program that holds the old file keeps its own descriptors of them and notices
// at its next look at the path that its file has gone (FollowFile): it folds its WAL into its
// own file (through its own descriptor, wherever that file is now), removes its side files
// from the path when they still are its own (sets them aside when the fold was incomplete),
// and turns SQLite's checkpoint at close off whenever its file or its side files at the path
// are no longer its own, so that nothing is folded into, or deleted from, what is there now.
// The same look also compares the -wal and -shm at the path with the ones the connection
// uses: when one was deleted or replaced under running programs (SQLite warns that this
// corrupts a database: the others keep their index elsewhere, and a write through the old one
// overwrites what they committed), the connection is reopened on the files now at the path, so
// that no read is staler than the look's tick and every write goes through the index that the
// others use. What locks cannot tell is a WAL that a program killed after its file was
// replaced left behind, unlocked: SQLite's recovery of a crashed program's own WAL looks the
// same, and that WAL holds acknowledged writes, so it is used as SQLite uses it.
//
// The store's files are the user's own. The file at the path and its -wal, -shm and -journal
// must be regular files of the user who runs the program (root may use any user's), and no
// group and no other user may write or read them, as ssh wants of its keys: in a shared folder
// another user could otherwise make the store or its WAL first and read or change every
// setting, or truncate the mapped -shm and kill the program with SIGBUS. A symbolic link at the
// path is refused. The store checks the files before it makes or writes anything, and the VFS
// (Seam.cpp) opens each of them without following a link and checks it again with fstat on the
// very descriptor that SQLite goes on to use. A file of the user's own that others may only
// read (the store never made one, but the sqlite3 shell under a umask of 022 does) is mended
// rather than refused: the working connection takes group and other rights away as it opens
// it. A refusal is one line that names the file and what is wrong with it.
//
// The connection is opened on first use and kept for the life of the process; RegReconnect()
// drops it. One mutex serialises the calls of the process's threads on it.
#include "Store.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <thread>

#include "CoarseClock.h"
#include "HandleTable.h"
#include "Schema.h"
#include "Statement.h"
#include "StoreSeam.h"

namespace vcl::regapi::store {

Store& Store::Instance() {
  // Never destroyed: objects destroyed at exit (a component owned by the application object,
  // say) may still close their keys then. The connection is closed at exit instead, so that
  // the last process to leave folds the WAL back into the file and removes it.
  alignas(Store) static unsigned char storage[sizeof(Store)];
  static Store* const store = [] {
    Store* made = new (storage) Store();
    std::atexit([] {
      Store& s = Instance();
      StoreLock lock(s);
      s.Close();
    });
    return made;
  }();
  return *store;
}

std::string Store::Location() const {
  if (FDb) return FPath;
  return FChosenPath.empty() ? StorePath() : FChosenPath;
}

void Store::ChooseLocation(std::string path) {
  FChosenPath = std::move(path);
  if (FDb && FPath != (FChosenPath.empty() ? StorePath() : FChosenPath)) Close();
}

LONG Store::Fail(LONG code, std::string detail) {
  FLastCode = code;
  FLastDetail = std::move(detail);
  return code;
}

LONG Store::FailSqlite(SqlResult result, const char* doing) {
  const int rc = result.Code();
  // A file of the store that the seam refused to open (StoreSeam.h) says so itself.
  if (std::string refusal = seam::TakeRefusal(); !refusal.empty()) {
    EndRead();
    return Fail(ERROR_CANTOPEN, std::move(refusal));
  }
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
  // Damage that a statement met stays known for this file: writing more into a damaged file
  // could spread the damage over pages that are still sound, so every later write is refused.
  const int primary = rc & 0xff;
  if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && FDb && !FDamaged) {
    FDamaged = true;
    FDamagedFile = FileIdentity(FPath);
    FDamageDetail = "the store is damaged and is no longer written (" + detail + ")";
  }
  EndRead();  // a snapshot keeps its span: the reads after this one still see its state
  return Fail(code, std::move(detail));
}

void Store::SetBusyTimeout(int ms) {
  FBusyTimeoutMs = ms;
  if (FDb) sqlite3_busy_timeout(FDb, ms);
}

LONG Store::OpenNow() {
  const LONG code = Open();
  if (code != ERROR_SUCCESS) ForgetFile();
  return code;
}

Store::Identity Store::FileIdentity(const std::string& path) {
  Identity id;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  }
  return id;
}

namespace {

// The file at `path` and its WAL as stat shows them: device, inode, size and change time of
// each (zeros for one that is not there).
std::array<int64_t, 8> LookAtPath(const std::string& path) {
  std::array<int64_t, 8> look{};
  const std::string files[] = {path, path + "-wal"};
  for (size_t i = 0; i < std::size(files); ++i) {
    struct stat st;
    if (stat(files[i].c_str(), &st) != 0) continue;
    look[i * 4] = static_cast<int64_t>(st.st_dev);
    look[i * 4 + 1] = static_cast<int64_t>(st.st_ino);
    look[i * 4 + 2] = static_cast<int64_t>(st.st_size);
    look[i * 4 + 3] = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  }
  return look;
}

}  // namespace

bool Store::FileStillThere() const {
  struct stat st;
  if (FStandIn) return stat(FPath.c_str(), &st) != 0 || st.st_size == 0;  // still no store
  return stat(FPath.c_str(), &st) == 0 && st.st_dev == FFileDevice && st.st_ino == FFileInode;
}

namespace {
// Moved on in every child of a fork: a child shares the parent's inotify descriptor, and events
// that one of them reads are gone for the other, so a child trusts none it inherited.
std::atomic<uint64_t> Forks{0};
}  // namespace

void Store::WatchFolder() {
  UnwatchFolder();
  FFolderWatchTried = true;
  static const bool registered = [] {
    pthread_atfork(nullptr, nullptr, [] { Forks.fetch_add(1, std::memory_order_relaxed); });
    return true;
  }();
  (void)registered;
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return;  // no instance left for this user: every look makes its stat calls
  if (inotify_add_watch(fd, FolderOf(FPath).c_str(),
                        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                            IN_DELETE_SELF | IN_MOVE_SELF) < 0) {
    close(fd);
    return;
  }
  FFolderWatch = fd;
  FFolderWatchForks = Forks.load(std::memory_order_relaxed);
}

void Store::UnwatchFolder() {
  if (FFolderWatch >= 0) close(FFolderWatch);
  FFolderWatch = -1;
  FFolderWatchTried = false;
}

bool Store::FolderUnchanged() {
  if (FFolderWatch < 0 || FFolderWatchForks != Forks.load(std::memory_order_relaxed)) return false;
  alignas(inotify_event) char events[4096];
  ssize_t n = read(FFolderWatch, events, sizeof events);
  if (n < 0 && errno == EAGAIN) return true;  // nothing made, deleted, renamed or changed
  while (n > 0) n = read(FFolderWatch, events, sizeof events);
  return false;
}

LONG Store::LookAtFile(CoarseClock::time_point now) {
  FFollowedCall = FCalls;
  FFileLooked = now;
  // The stand-in lasts until a store appears at the path.
  if (FStandIn) {
    if (StoreAppeared(false) != Appeared::Yes) return ERROR_SUCCESS;
    ForgetFile();
    return Ensure();
  }
  // The folder is watched from the connection's first look on, before the look itself, so that
  // no change after the look goes unseen; a program that only reads a value or two right after
  // it opened the store pays nothing for it.
  if (!FFolderWatchTried) WatchFolder();
  // Nothing in the store's folder was made, deleted, renamed or had its owner or mode changed
  // since the last look: one read of an empty inotify queue instead of a stat of each file.
  if (FolderUnchanged()) return ERROR_SUCCESS;
  const bool fileThere = FileStillThere();
  if (fileThere && SideFilesStillOurs()) return ERROR_SUCCESS;
  if (fileThere) {
    // The same file, but its -shm or -wal at the path was deleted or replaced: the other
    // connections now keep their WAL index (or their log) in another file than this one, and
    // a write through the old index would overwrite what they committed. A new connection
    // joins theirs; the handles' keys are still in this file.
    CloseConnection();
    ++FWrites;  // no enumeration position of the old connection holds in the new one
  } else {
    ForgetFile();
  }
  return Ensure();
}

void Store::ForgetFile() {
  CloseConnection();
  FHandles.ForEachOpen([](KeyObject& object) {
    const Access access = object.access;
    object = KeyObject{};
    object.id = GoneKey;
    object.access = access;
  });
}

void Store::Close() {
  CloseConnection();
  FHandles.Clear();
}

void Store::CloseConnection() {
  for (sqlite3_stmt*& stmt : FStmts) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  for (sqlite3_stmt*& stmt : FPathStmts) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  UnwatchFolder();
  const bool known = FDb && FFileDevice != 0 && !FReadOnly;  // a reader leaves the files alone
  const bool fileThere = !known || FileStillThere();
  bool folded = false;
  if (known && !fileThere) {
    // SQLite does not fold the WAL into a file that has left the path when it closes it: done
    // here, into the connection's own file wherever it is now, so that a store renamed away
    // keeps everything written to it (as far as no other process still reads an older state).
    int inLog = -1, copied = -1;
    folded = sqlite3_wal_checkpoint_v2(FDb, "main", SQLITE_CHECKPOINT_PASSIVE, &inLog, &copied) ==
                 SQLITE_OK &&
             inLog == copied;
  }
  const bool ours = fileThere && (!known || SideFilesStillOurs());
  if (known && !ours) sqlite3_db_config(FDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // The listener's row goes only through WAL files that are still the connection's own.
  CloseLog(ours);
  // No thread reads the WAL index any more once this returns: SQLite unmaps it at the close.
  FView.Withdraw();
  FCache.Detach();
  if (FDb) sqlite3_close_v2(FDb);
  FDb = nullptr;
  FReadOnly = false;
  FReadSpan = false;
  FReadPending = false;
  FWriting = false;
  FBasisValid = false;
  FKeptValid = false;
  FBatch = false;
  FBatchError = ERROR_SUCCESS;
  FSnapshots = 0;
  FStandIn = false;
  // The WAL and shared-memory files at the path belong to the old file, and SQLite would read
  // the old file's pages from them into the file now at the path.
  if (known && !fileThere) LeaveSideFiles(folded);
  FFileDevice = 0;
  FFileInode = 0;
  FSideFiles = {};
}

LONG Store::Open() {
  FPath = Location();
  if (const LONG code = CheckPathLength(FPath); code != ERROR_SUCCESS) return code;
  static_cast<void>(seam::TakeRefusal());  // a refusal of another connection's open is not ours
  bool exists = false;
  off_t size = 0;
  SideFilesSeen seen;
  if (const LONG code = CheckFileRules(FPath, &exists, &size, &seen); code != ERROR_SUCCESS)
    return code;
  // A caller that only reads: nothing is made for a missing store (no folder, no file, nothing
  // written into an empty one), which answers as an empty store would.
  if (!FMayCreate && (!exists || size == 0)) return OpenStandIn();
  bool justMade = false;
  if (!exists) {
    std::string detail;
    if (!MakeParentFolders(FPath, &detail)) return Fail(ERROR_CANTOPEN, detail);
    // A new store file is created here, 0600 whatever the umask; SQLite gives its WAL and
    // shared-memory files the mode of the database file.
    const int fd = open(FPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      fchmod(fd, 0600);
      close(fd);
      justMade = true;
    } else if (errno != EEXIST) {
      return Fail(ERROR_CANTOPEN, CreateFailure(FPath, errno));
    } else if (const LONG code = CheckFileRules(FPath, &exists, &size, &seen);
               code != ERROR_SUCCESS) {
      return code;  // another process made it meanwhile; or another user, in a shared folder
    }
  }
  // A WAL or shared-memory file beside a file just made belongs to a store that was deleted
  // while a connection had it open, and one beside a file that was put at the path may belong
  // to the file that was there before: SQLite would read that file's pages from them into
  // this one.
  if (const LONG code = ClaimSideFiles(FPath, justMade, &seen); code != ERROR_SUCCESS) return code;

  bool isNew = false, examineHere = false;
  if (const LONG code = Validate(FPath, seen, &isNew, &examineHere); code != ERROR_SUCCESS)
    return code;
  if (isNew && !FMayCreate) return OpenStandIn();

  // The working connection. Without write permission SQLite falls back to read-only by itself.
  // Its opens may take group and other rights off the user's own files: it is a store.
  const seam::MayTighten mayTighten;
  seam::ForgetOpened();
  int rc = sqlite3_open_v2(FPath.c_str(), &FDb,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                           seam::VfsName());
  if (rc != SQLITE_OK) return FailSqlite(SqlResult(rc), "cannot open the database");
  sqlite3_extended_result_codes(FDb, 1);
  sqlite3_busy_timeout(FDb, FBusyTimeoutMs);
  FReadOnly = sqlite3_db_readonly(FDb, "main") == 1;
  // The file that the connection has is the one that Validate looked at (FFileDevice,
  // FFileInode), to see it replaced later: should another have taken its place since, SQLite
  // opened that one, and the first look at the path reconnects. Whether it is the one in which
  // this process met damage:
  FSideFiles = {};
  // The same device and inode alone could be a new file that reuses a freed inode number; its
  // change time tells it apart (nothing changes the damaged file here, it is no longer written).
  if (FDamaged && !(FileIdentity(FPath) == FDamagedFile)) {
    FDamaged = false;
    FDamageDetail.clear();
  }
  // SQLite uses a WAL store only with its WAL and shared-memory files beside it, which it
  // cannot make in a folder that the user may not write, even when the store itself may be
  // written.
  const auto noSideFiles = [&](const std::string& detail) {
    return Fail(ERROR_CANTOPEN,
                (FReadOnly ? "the store is read-only and its folder cannot be written, so it "
                             "cannot be read either: "
                           : "the folder " + FolderOf(FPath) +
                                 " cannot be written, and the store needs its WAL files there: ") +
                    detail);
  };
  // A store of ours in WAL mode by its header is examined here, by its first read; the layout
  // and the log's table found then need no second look.
  int64_t version = -1, logTables = -1;
  bool inWal = false;
  if (examineHere) {
    Examined found;
    ExamineOn(FDb, &found, FStmts.data());
    const int primary = found.rc & 0xff;
    if ((primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN) && !FolderWritable(FPath)) {
      if (std::string refusal = seam::TakeRefusal(); !refusal.empty())
        return Fail(ERROR_CANTOPEN, std::move(refusal));
      return noSideFiles(found.error);
    }
    if (const LONG code = Classify(found, &isNew); code != ERROR_SUCCESS) return code;
    if (!isNew) version = found.version;
    inWal = found.wal;
    if (version == SchemaVersion) logTables = found.logTables;
  }
  if (isNew && FReadOnly)
    return Fail(ERROR_CANTOPEN, "the new store cannot be set up: the file is read-only");

  if (!FReadOnly && !inWal) {
    if (const LONG code = EnsureWal(); code != ERROR_SUCCESS) {
      if ((code == ERROR_ACCESS_DENIED || code == ERROR_CANTOPEN) && !FolderWritable(FPath))
        return noSideFiles(FLastDetail);
      return code;
    }
  }
  rc = sqlite3_exec(FDb, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN) &&
      !FolderWritable(FPath))
    return noSideFiles(sqlite3_errmsg(FDb));
  if (rc != SQLITE_OK) return FailSqlite(SqlResult(rc), "cannot set up the connection");
  if (!FReadOnly) {
    // A large import grows the WAL to its size; once checkpointed, the log is cut back to
    // this much instead of keeping the disk space for the life of the store.
    sqlite3_exec(FDb, "PRAGMA journal_size_limit = 8388608", nullptr, nullptr, nullptr);
  }
  if (isNew) {
    if (const LONG code = CreateSchema(); code != ERROR_SUCCESS) return code;
  }
  if (const LONG code = SetUpFolding(version); code != ERROR_SUCCESS) return code;
  // A store moved to the new rule just now got the log's table with it.
  if (FFolding == FoldRule::Letters && version != SchemaVersion) logTables = -1;
  // SQLite has opened the WAL and shared-memory files by now (the first statement reads
  // through them); they stay the same files while this connection is open: the ones its
  // descriptors have, as the seam saw them opened (or, when another connection of this process
  // had them open already, as they are at the path now).
  const char* const suffixes[] = {"-wal", "-shm"};
  for (size_t i = 0; i < FSideFiles.size(); ++i) {
    SideFile& side = FSideFiles[i];
    side.path = FPath + suffixes[i];
    struct stat st;
    if (!seam::OpenedFile(side.path, &side.device, &side.inode) &&
        stat(side.path.c_str(), &st) == 0) {
      side.device = st.st_dev;
      side.inode = st.st_ino;
    }
  }
  // The opening was a look at the path: the next one is due after a read span, when the
  // store's folder is watched from (LookAtFile).
  FFileLooked = CoarseClock::now();
  // The cache follows the WAL index of this connection (a read-only file goes without it).
  if (!FReadOnly) {
    FCache.Attach(seam::Watch(FDb));
    FCallLocks = FCache.Watch() ? FCache.Watch()->writeLocks : 0;
  }
  SetUpLog(logTables);
  return ERROR_SUCCESS;
}

LONG Store::OpenStandIn() {
  if (const int rc =
          sqlite3_open_v2(":memory:", &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
      rc != SQLITE_OK)
    return FailSqlite(SqlResult(rc), "cannot open an empty store in memory");
  if (const LONG code = CreateSchema(); code != ERROR_SUCCESS) return code;
  if (const LONG code = SetUpFolding(); code != ERROR_SUCCESS) return code;
  FStandIn = true;
  FReadOnly = true;
  FStandInLook = LookAtPath(FPath);
  return ERROR_SUCCESS;
}

Store::Appeared Store::StoreAppeared(bool again) {
  bool exists = false;
  off_t size = 0;
  SideFilesSeen seen;
  // A file that breaks the rules, one that cannot be read, a damaged store: Open says why.
  if (CheckFileRules(FPath, &exists, &size, &seen) != ERROR_SUCCESS) return Appeared::Yes;
  if (!exists || size == 0) return Appeared::No;
  // A database without tables (another process is setting the store up, or someone made an
  // empty one) is examined again only once it or its WAL changed.
  const std::array<int64_t, 8> look = LookAtPath(FPath);
  if (!again && look == FStandInLook) return Appeared::No;
  FStandInLook = look;
  bool isNew = false, examineHere = false;
  if (ClaimSideFiles(FPath, false, &seen) != ERROR_SUCCESS ||
      Validate(FPath, seen, &isNew, &examineHere) != ERROR_SUCCESS || !isNew)
    return Appeared::Yes;
  return Appeared::NotYet;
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
    int rc = sqlite3_prepare_v2(FDb,
                                attempt == 0 ? "PRAGMA journal_mode" : "PRAGMA journal_mode = WAL",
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
    if (rc != SQLITE_OK && !busy)
      return FailSqlite(SqlResult(rc), "cannot switch the store to WAL mode");
    if (attempt > 0 && (!busy || std::chrono::steady_clock::now() >= deadline))
      return rc == SQLITE_OK ? Fail(ERROR_BUSY, "the store could not be switched to WAL mode")
                             : FailSqlite(SqlResult(rc), "cannot switch the store to WAL mode");
    if (attempt > 0)
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::min(1 << std::min(attempt, 6), 50)));
  }
}

LONG Store::CreateSchema() {
  int rc = sqlite3_exec(FDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return FailSqlite(SqlResult(rc), "cannot set up the new store");
  // Another process may have set it up while this one waited for the lock.
  int64_t objects = 0;
  rc = QueryInt(FDb, "SELECT count(*) FROM sqlite_master", &objects);
  if (rc == SQLITE_OK && objects == 0) rc = sqlite3_exec(FDb, SchemaSql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && objects == 0)
    rc = sqlite3_exec(FDb, ChangeLogSql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(FDb, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    const LONG code = FailSqlite(SqlResult(rc), "cannot set up the new store");
    sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    return code;
  }
  return ERROR_SUCCESS;
}

sqlite3_stmt* Store::PrepareNow(Sql which) {
  if (!FDb) return nullptr;
  sqlite3_stmt*& stmt = FStmts[static_cast<size_t>(which)];
  seam::StatementsPrepared.fetch_add(1, std::memory_order_relaxed);
  if (sqlite3_prepare_v3(FDb, SqlText[static_cast<size_t>(which)], -1, SQLITE_PREPARE_PERSISTENT,
                         &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  return stmt;
}

sqlite3_stmt* Store::PathStmt(size_t depth) {
  if (depth < 2 || depth > MaxJoinDepth || !FDb) return nullptr;
  seam::StatementsRun.fetch_add(1, std::memory_order_relaxed);
  if (FReadPending) StartRead();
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
    seam::StatementsPrepared.fetch_add(1, std::memory_order_relaxed);
    if (sqlite3_prepare_v3(FDb, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &FPathStmts[depth],
                           nullptr) != SQLITE_OK) {
      sqlite3_finalize(FPathStmts[depth]);
      FPathStmts[depth] = nullptr;
    }
  }
  return FPathStmts[depth];
}

SqlResult Store::Exec(Sql which) {
  Stmt stmt = Use(which);
  return stmt.Step().Settled();
}

LONG Store::BeginRead(bool evenWithoutHandles, bool followFile) {
  if (FBatch || !FDb) return ERROR_SUCCESS;  // a batch's reads are in its write transaction
  if (FReadSpan && FSnapshots > 0) return ERROR_SUCCESS;  // a snapshot's span does not age
  if (FReadSpan) {
    if (CoarseClock::now() - FSpanStart <= MaxReadSpan) return ERROR_SUCCESS;
    EndRead();
  }
  // A new span, or reads on their own: they see the file that is at the path now (the call's
  // frame looked already when the span begins at a call's first statement).
  if (followFile) {
    if (const LONG code = FollowFile(FileLook::ForRead); code != ERROR_SUCCESS) return code;
  }
  // Taken before any statement of what follows reads, so that every answer read from here on
  // comes from this state of the database or a later one.
  FBasisValid = FCache.ReadHeader(&FBasis);
  if (!evenWithoutHandles && FHandles.Empty())
    return ERROR_SUCCESS;  // one statement: autocommit is cheaper
  sqlite3_stmt* hold = Statement(Sql::HoldRead);
  if (sqlite3_step(hold) != SQLITE_ROW) {  // the reads then run on their own
    sqlite3_reset(hold);
    return ERROR_SUCCESS;
  }
  FReadSpan = true;
  FSpanStart = CoarseClock::now();
  return ERROR_SUCCESS;
}

void Store::KeepValue(int64_t key, std::string_view folded, uint32_t type, std::string_view data) {
  if (!FReadSpan || data.size() > MaxKeptValue) return;
  FKept.key = key;
  FKept.folded.assign(folded);
  FKept.type = type;
  FKept.data.assign(data);
  FKeptValid = true;
}

void Store::EndSpan() {
  FReadSpan = false;
  sqlite3_reset(Statement(Sql::HoldRead));
}

LONG Store::BeginSnapshot() {
  if (FSnapshots > 0 || FBatch) {  // the state is held already, by a snapshot or the batch
    ++FSnapshots;
    return ERROR_SUCCESS;
  }
  // A fresh span, so that the snapshot shows the store as it is now and not as an aging span
  // saw it, in the file that is at the path now.
  EndRead();
  if (const LONG code = FollowFile(FileLook::Now); code != ERROR_SUCCESS) return code;
  FBasisValid = FCache.ReadHeader(&FBasis);  // what the snapshot reads may be kept
  sqlite3_stmt* hold = Statement(Sql::HoldRead);
  if (const int rc = sqlite3_step(hold); rc != SQLITE_ROW) {
    sqlite3_reset(hold);
    return FailSqlite(SqlResult(rc), "cannot begin a snapshot");
  }
  FReadSpan = true;
  FSpanStart = CoarseClock::now();
  FSnapshots = 1;
  return ERROR_SUCCESS;
}

LONG Store::EndSnapshot() {
  if (FSnapshots == 0) return Fail(ERROR_INVALID_PARAMETER, "no snapshot is open");
  // The snapshot's read transaction ends with it, also while handles are open: it is as old as
  // the snapshot, and a program that waits now (a watcher) would hold it, and keep every
  // checkpoint from finishing, for as long as it waits.
  if (--FSnapshots == 0) EndRead();
  return ERROR_SUCCESS;
}

HKEY Store::NewHandle(int64_t id, Access access) { return FHandles.Add(id, access); }

KeyObject* Store::Object(HKEY key) { return FHandles.Find(key); }

ChangeStamp Store::CurrentStamp() {
  if (FReadPending) StartRead();
  ChangeStamp stamp;
  stamp.writes = FWrites;
  if (FReadSpan) {
    // In a read transaction the pager's own counter is current (SQLite refreshes it when the
    // transaction begins, and another connection's commit cannot show up inside it): no
    // statement needed. It also counts this connection's writes, which FWrites counts anyway.
    // Its numbers are kept apart from the pragma's, so that the two never compare equal.
    unsigned int version = 0;
    if (sqlite3_file_control(FDb, "main", SQLITE_FCNTL_DATA_VERSION, &version) == SQLITE_OK) {
      stamp.dataVersion = static_cast<int64_t>(version) | (int64_t{1} << 40);
      return stamp;
    }
  }
  Stmt stmt = Use(Sql::DataVersion);
  if (stmt.Step() == SQLITE_ROW)
    stamp.dataVersion = stmt.ColumnInt(0);
  else
    stamp.writes = ++FWrites;  // unknown: a stamp that matches nothing before it
  return stamp;
}

bool Store::CacheMoved() {
  if (!CacheOn()) return false;
  // Something was committed since. A read span begun before that commit would answer the
  // reads that follow from the older state: it ends, and a new one begins at the next
  // statement.
  if (FReadSpan) {
    WalHeader now;
    if (!FBasisValid || !FCache.ReadHeader(&now) || !(now == FBasis)) {
      // Before the call has read anything, its reads begin anew in the state of now. After,
      // its reads go on without a span, and nothing it read is kept: an answer from the old
      // state must never be kept as the new one's.
      EndRead();
      FReadPending = !FCallHasRead;
    }
  }
  return false;
}

bool Store::FreeHandle(HKEY key) { return FHandles.Remove(key); }


LONG WriteTxn::Begin() {
  if (const LONG code = FStore.CheckWritesAllowed(); code != ERROR_SUCCESS) return code;
  FStore.EndRead();
  if (const LONG code = FStore.FollowFile(FileLook::Now); code != ERROR_SUCCESS) return code;
  FStore.NoteWrite();
  if (const LONG code = FStore.CheckBatch(); code != ERROR_SUCCESS) return code;
  FStore.SetWriting(true);
  const SqlResult rc = FStore.Exec(FStore.InBatch() ? Sql::Savepoint : Sql::Begin);
  if (rc != SQLITE_OK) {
    FStore.SetWriting(false);
    return FStore.FailSqlite(rc, "cannot begin a write");
  }
  FActive = true;
  return ERROR_SUCCESS;
}

LONG WriteTxn::Commit() {
  const SqlResult rc = FStore.Exec(FStore.InBatch() ? Sql::Release : Sql::Commit);
  if (rc != SQLITE_OK) return FStore.FailSqlite(rc, "cannot commit a write");
  FActive = false;
  FStore.SetWriting(false);
  return ERROR_SUCCESS;
}

WriteTxn::~WriteTxn() {
  FStore.SetWriting(false);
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
