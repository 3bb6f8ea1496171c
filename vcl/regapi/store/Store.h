// The embedded store's connection: one SQLite database per process, opened on first use, with
// its prepared statements, its open key handles, its cache and the detail of its last failure.
// Internal to store/; callers use vcl/RegApi.h.
//
// The cache. A program asks for the same settings over and over, one key opened, one value
// read and the key closed again per call, and through SQLite each of those calls pays a read
// transaction (the locks of the WAL index, a statement or three). So the store keeps what this
// process has read (key paths walked, key states, values, key information and the names under
// a key, Cache.h) and answers from memory whenever it can tell that the database is still in
// the state those answers were read in.
//
// What tells it is SQLite's WAL-index header (WalIndex.h), in the shared memory that SQLite
// maps anyway. Every commit of every connection of every process rewrites it, under the write
// lock and before the commit returns; its two copies differ only while a commit is being
// written; no two committed states of the database share a header. The cache holds one stamp,
// the header of the state that everything in it belongs to. Each lookup compares both copies
// of the live header with the stamp (twelve words of memory, no lock, no system call): equal,
// the answer held is the database's answer now; different, everything held is dropped and the
// call asks the database. What the database answers is kept only when the header was the
// stamp's before the call's read transaction began and still is after the answer came: then
// the answer belongs to exactly that state. Hence the contract of every call, with the cache
// or without it:
//  - a call sees the registry as it is at that moment: an answer from memory is the one that
//    the database would give when the header was compared;
//  - a read that starts after another process's write was acknowledged sees it: the header
//    moved before that commit returned, so the next lookup drops what was held, and a read span
//    of this process begun before the commit ends at that call rather than after its 2 ms;
//  - a read never sees a write that was not committed: the header moves only when a commit is
//    complete, and while this process has a write transaction or a batch open the cache neither
//    answers nor keeps anything;
//  - after kill -9 of a writer at any moment, no answer given is one that the store no longer
//    holds: killed before it rewrote the header, the writer left the header and the committed
//    state as they were; killed between the two copies, they differ, which counts as a change,
//    and SQLite's recovery then writes a header that matches no earlier one. Whatever a header
//    described is in the WAL file already, which a killed process cannot take back.
// While this connection is open every writer goes through the WAL index: SQLite lets no
// connection leave WAL mode or take the file for itself while another one has it open.
//
// This process's own writes are followed rather than forgotten. The store's VFS notes the
// header when the connection takes the write lock and again when it lets it go (while it holds
// the lock nobody else can commit). A call that took the lock once, in the state that the cache
// holds, and committed what its write path accounted for moves the cache along: the value
// written or deleted is stored as such, the lists and counts of its key are dropped, and the
// stamp becomes the header at the unlock. Anything else (keys deleted, a read-only mark, a
// batch, two writes in one call, a commit that no write path accounted for) drops everything.
//
// A lookup takes the caller's own spelling first: a key path spelled as before leads straight to
// its walk, and the value read last, or the one read last through that path, needs no lookup
// of its own. RegReadValue, which opens a key, reads a value and closes the key in one call, is
// answered that way with one comparison of the header for the three.
//
// What a lookup hands out (a Path, a Value, a Key and its lists) points into the cache, and
// the cache may drop or move it at the next call that can drop or keep anything: Current(),
// MayKeep(), any Keep... or Remember..., Settle(), and so CacheLive() and CacheMayKeep(), which
// drop everything when another process has committed since. So no pointer, reference or
// iterator into the cache is held across such a call: a caller takes what it needs (copies
// the entry, the name, the data) first, and looks up again after it.
//
// The cache also steps aside, asking the database as before, while a fault of the test seam
// is armed and for a store file opened read-only; it never serves a file that the path no
// longer names (the path, its -wal and its -shm are compared with the open files at most once
// per tick of the coarse clock (CoarseClock.h), a few milliseconds: one read of an inotify queue on
// the store's folder, empty unless something there was made, deleted, renamed or had its owner or
// mode changed, and only then a stat of each file); everything goes with the connection
// (reconnecting, another location); and past 48 MiB of answers (some 400,000 values with their
// names and short data) it starts again from nothing.
//
// Threads. RegReadValue is also answered without the call lock (CallLock.h), from copies that
// each thread keeps of what the cache answered it; ThreadCache.h tells how every rule above
// holds for them. The handles belong to the call lock (HandleTable.h).
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>
#include <sys/types.h>

#include <vcl/regapi/RegApi.h>

#include "Cache.h"
#include "CallLock.h"
#include "CoarseClock.h"
#include "HandleTable.h"
#include "Names.h"
#include "Statement.h"
#include "StoreSeam.h"
#include "ThreadCache.h"

namespace vcl::regapi::store {

// When FollowFile looks at the path: before a write, or for reads at most once per read span.
enum class FileLook : uint8_t { Now, ForRead };

// The store's states. Between two calls the connection is in one of these:
//
//   Closed    No connection (FDb null). Ensure() opens it (Open) and moves to Idle, or stays
//             here with the failure recorded for RegErrorText; Close() (RegReconnect,
//             RegSetLocation) and ForgetFile() come back here from any state.
//   Idle      Open, in no SQLite transaction. A write call runs its own transaction (WriteTxn
//             or a single statement) and comes back here.
//   Span      A read transaction, held by the HoldRead statement stepped and left unfinished
//             (FReadSpan), so that a call's open, query and read see one state and take
//             SQLite's locks once. BeginRead() enters it when a key is opened or read while
//             handles are open; EndRead() leaves it before a write, on an error, when the
//             last handle closes and when it is older than MaxReadSpan (BeginRead then starts
//             a new one).
//   Snapshot  A Span that neither ages nor ends with the last handle nor on an error
//             (FSnapshots > 0): BeginSnapshot() enters it, the outermost EndSnapshot() leaves
//             it. Inside a Batch it is only a count: the batch already holds one state.
//   Batch     A write transaction from RegBeginTransaction to its commit or rollback (FBatch);
//             each write call in it is a savepoint, so a refused call leaves it as it was.
//   Doomed    A Batch after a failure of the database itself (FBatchError): every write is
//             refused (CheckBatch), and the commit rolls everything back and reports that
//             failure.
//
// Across the states: Damaged (FDamaged) once a statement met damage in the file: every write
// is refused until the path names another file. The kept value (KeepValue) is the data of the
// last size query, answering the read that follows it.
//
// Invariants:
//   - a kept value exists only inside a Span, and every write and the Span's end forget it;
//   - there is no Span inside a Batch: the batch's reads are in its write transaction;
//   - every write ends the Span first (Call with CallKind::Write, WriteTxn::Begin), so a write
//     never upgrades a read transaction, and no write runs in a Snapshot (CheckNoSnapshot);
//   - a write begins only after FollowFile found the file at FPath to be the connection's, so
//     it reaches the file that the path names; a Span begins at most MaxReadSpan after such
//     a look;
//   - every handle's id names a key of the connection's file, a root, or GoneKey;
//   - the cache answers only in Idle or Span (or Snapshot) outside a write transaction, and
//     only while the WAL-index header is its stamp; it keeps only what a call read after it
//     took the header as its basis, while the header is still that basis; Close() drops it.
class Store {
 public:
  static Store& Instance();

  // Every API call holds this for its whole run (StoreLock): the store is one connection shared
  // by the process.
  CallMutex& Mutex() { return FMutex; }
  // Checks, under the call lock, what holds between any two calls: the states above and the
  // members each implies, the handle table's counts, and the cache's and the threads' view's
  // rules (Invariants.cpp). A broken one aborts the program with its name and `when`. Only a
  // debug build checks; a build with NDEBUG pays nothing.
#ifdef NDEBUG
  void CheckInvariants(const char*) const {}
#else
  void CheckInvariants(const char* when) const;
#endif

  // Opens the database on first use; ERROR_SUCCESS when it is ready.
  LONG Ensure() { return FDb ? ERROR_SUCCESS : OpenNow(); }
  // Closes the connection; its handles become invalid.
  void Close();
  // Reconnects when the file behind the connection is no longer the file at the store's path
  // (deleted, renamed away, replaced), or its -wal or -shm at the path are no longer the ones
  // the connection uses: at most one look at the path per API call, made where a write
  // transaction or a read span begins. A write always looks, so that it reaches the file at
  // the path through the WAL index that every other connection uses; reads look when the last
  // look is older than a read span (2 ms by the coarse clock, so at most one of its ticks), the
  // same delay within which a span may show an older state (three stats cost a good part of a
  // short read). Handles opened in the old file stay valid as handles, but their keys are gone
  // with it (GoneKey); after new side files, the keys are still there. Nothing happens inside a
  // batch or a snapshot, whose state is the old file's until they end.
  LONG FollowFile(FileLook look) {
    // Most calls are reads within a read span of the last look: decided here, without a call.
    if (!FDb || FBatch || FSnapshots > 0 || FFollowedCall == FCalls) return ERROR_SUCCESS;
    const auto now = CoarseClock::now();
    if (look == FileLook::ForRead && now - FFileLooked <= MaxReadSpan) return ERROR_SUCCESS;
    return LookAtFile(now);
  }
  // Whether the file at the path is still the one behind the connection.
  bool FileStillThere() const;
  // And its -wal and -shm at the path still the connection's.
  bool FilesStillOurs() const { return FileStillThere() && SideFilesStillOurs(); }
  // FollowFile's look at the path, at `now`.
  LONG LookAtFile(CoarseClock::time_point now);
  // The store's folder, watched with inotify from the connection's first look at the path on: a
  // look that finds nothing happened in the folder since needs no stat at all.
  void WatchFolder();
  void UnwatchFolder();
  bool FolderUnchanged();

  // Every write passes this first: nothing is written while a snapshot is held, nor into a file
  // in which a statement met damage.
  LONG CheckWritesAllowed() {
    if (const LONG code = CheckNoSnapshot(); code != ERROR_SUCCESS) return code;
    return DamageError();
  }
  LONG DamageError() { return FDamaged ? Fail(ERROR_BADDB, FDamageDetail) : ERROR_SUCCESS; }
  bool Damaged() const { return FDamaged; }
  // For the fault seam, whose damage is only read garbled, never in the file.
  void ForgetDamage() {
    FDamaged = false;
    FDamageDetail.clear();
  }

  // The database file in use, or the one that the next open would use.
  std::string Location() const;
  // The file chosen by RegSetLocation (empty: VELLUM_REGISTRY or the default path). Closes the
  // connection when it names another file than the one open.
  void ChooseLocation(std::string path);
  // RegAllowStoreCreation: whether an open may make a store (its folders, its file, or a store
  // in an empty file). Without, a missing store reads as an empty one: the connection is then
  // to an empty store in memory, read-only (StandIn), until a store appears at the path.
  void AllowCreation(bool allowed) {
    if (allowed != FMayCreate && FStandIn) Close();  // the next call makes the store or stands in
    FMayCreate = allowed;
  }
  bool StandIn() const { return FStandIn; }
  bool ReadOnly() const { return FReadOnly; }
  // How this store's names are folded for lookup (Names.h, Folding.cpp).
  FoldRule Folding() const { return FFolding; }
  // A store still on the ASCII rule may have been moved to the new one by another process since
  // the last look: looked at again whenever the database has changed. Free for a store on the
  // new rule, which never goes back.
  LONG FollowFolding() { return FFolding == FoldRule::Letters ? ERROR_SUCCESS : LookAtFolding(); }
  bool InBatch() const { return FBatch; }
  void NoteCall() { ++FCalls; }
  sqlite3* Db() { return FDb; }

  Stmt Use(Sql which) {
    seam::StatementsRun.fetch_add(1, std::memory_order_relaxed);
    if (FReadPending) StartRead();
    return Stmt(Statement(which));
  }
  // A statement of the store, prepared at its first use on this connection: a program that
  // reads one value pays for the few statements that it runs, not for every one the store has.
  // (That each of them prepares on the file was made sure when it was opened: ExamineOn.) Null
  // when it cannot be prepared, which a step then reports as SQLITE_MISUSE, with SQLite's
  // message of the preparation.
  sqlite3_stmt* Statement(Sql which) {
    sqlite3_stmt* const stmt = FStmts[static_cast<size_t>(which)];
    return stmt ? stmt : PrepareNow(which);
  }
  // The statement that looks a path of `depth` parts up in one step (2 to MaxJoinDepth),
  // prepared on first use; null when it cannot be prepared.
  static constexpr size_t MaxJoinDepth = 8;
  sqlite3_stmt* PathStmt(size_t depth);
  // Runs a statement without results (BEGIN, COMMIT, ...).
  SqlResult Exec(Sql which);

  // Read spans (Span above). A span older than MaxReadSpan ends, so that a handle kept open
  // does not pin an old state; nothing is kept but SQLite's own read transaction.
  static constexpr std::chrono::microseconds MaxReadSpan{2000};
  // Looks at the file first (FollowFile) when a new span begins or when the call reads without
  // one; the result is FollowFile's.
  LONG BeginRead(bool evenWithoutHandles, bool followFile = true);
  // Ends the span, unless a snapshot holds it.
  void EndRead() {
    if (FSnapshots > 0) return;
    FKeptValid = false;
    FReadPending = false;
    FBasisValid = false;
    if (FReadSpan) EndSpan();
  }
  bool InReadSpan() const { return FReadSpan; }
  // A read call begins its read span at its first statement, so that a call answered from
  // the cache takes no lock at all.
  void PendRead(bool evenWithoutHandles) {
    FReadPending = true;
    FPendEvenWithoutHandles = evenWithoutHandles;
  }
  void StartRead() {
    FReadPending = false;
    FCallHasRead = true;
    BeginRead(FPendEvenWithoutHandles, false);  // the call's frame has looked at the file
  }

  // The cache (Cache.h). CacheLive(): whether this call may answer from it now (the store
  // open, read-write and not in a batch or a write, the file still the one at the path, and
  // nothing committed since what it holds was read); what it held is dropped when not.
  // CacheMayKeep(): whether what this call read from the database may be kept, which needs
  // the database still in the state in which the call's reads began.
  Cache& TheCache() { return FCache; }
  bool CacheLive() {
    if (CacheOn()) {
      if (FCache.AtHeaderNow() || FollowLog()) return true;
      FCache.Clear();
    }
    return CacheMoved();
  }
  bool CacheOn() {
    const WalWatch* watch = FCache.Watch();
    return watch && watch->shm && !FBatch && !FWriting && watch->writeLocks == FCallLocks &&
           seam::CurrentFault() == seam::Fault::None;
  }
  bool CacheMayKeep() { return CacheOn() && FBasisValid && FCache.MayKeep(FBasis); }
  // Called by every call's frame: what the call wrote is settled with the cache at its end.
  void BeginCall() {
    FCallLocks = FCache.Watch() ? FCache.Watch()->writeLocks : 0;
    FCallHasRead = false;
  }
  void EndCall() {
    FCache.Settle(FCallLocks);
    PublishView();
    // This call's own writes signal the registrations at once (the watcher would, a moment
    // later).
    if (!FRegistrations.empty() && FCache.Watch() && FCache.Watch()->writeLocks != FCallLocks)
      ReadLog();
  }
  void SetWriting(bool on) { FWriting = on; }
  // What a read without the call lock goes by (ThreadCache.h): published at the end of every
  // call, off whenever the cache could not answer either.
  ReadersView& View() { return FView; }
  void PublishView() {
    const WalWatch* watch = FCache.Watch();
    const bool on = FDb && watch && watch->shm && !watch->writeLocked && !FStandIn && !FReadOnly &&
                    !FBatch && !FWriting && FSnapshots == 0 && FCache.HasStamp() &&
                    seam::CurrentFault() == seam::Fault::None &&
                    (FFolding == FoldRule::Letters ||
                     (FFoldingLookedValid && FFoldingLooked == FCache.Stamp()));
    ReadersView::Seen now;
    if (on) {
      now.shm = watch->shm;
      now.generation = FCache.Generation();
      now.stamp = FCache.Stamp();
      now.lookedNs = FFileLooked.time_since_epoch().count();
    }
    FView.Publish(now);
  }

  // The change log (ChangeLog.cpp). ReadLog() reads what was committed since its last look,
  // by this process or any other, drops from the cache what that changed (or everything, when
  // the log cannot tell) and signals the registrations it concerns; true when the cache then
  // belongs to the database as it is now. FollowLog() is its part for a lookup: only when
  // there is a log and a cache to follow it.
  bool ReadLog();
  bool FollowLog() {
    if (!FHasLog || !FCache.HasStamp()) return false;
    // Nothing was logged for this process before it listens: this time everything goes.
    if (!Listening()) return Listen() && false;
    StartWatcher();  // from now on the log is read as soon as another process commits
    return ReadLog();
  }
  // Registrations of RegNotifyChangeKeyValue: signalled once, then gone.
  LONG Register(HKEY handle, int64_t id, bool subtree, uint32_t filter, EventObject* event);
  // A handle closed, an event closed: their registrations are signalled (the handle's) or
  // dropped (the event's).
  void HandleClosed(const void* handle);
  void EventClosed(const EventObject* event);

  // Snapshots (Snapshot above), for RegBeginSnapshot. Writes are refused meanwhile
  // (CheckNoSnapshot), so nothing ends one early but closing the connection.
  LONG BeginSnapshot();
  LONG EndSnapshot();
  bool InSnapshot() const { return FSnapshots > 0; }
  LONG CheckNoSnapshot() {
    return FSnapshots > 0 ? Fail(ERROR_INVALID_PARAMETER,
                                 "a snapshot is open: nothing is "
                                 "written until it ends")
                          : ERROR_SUCCESS;
  }

  // The last small value that a size query found in the current read span, so that the read
  // which follows it in the same span needs no statement: the span's snapshot would give the
  // same answer again. Forgotten when the span ends and at every write, so it never outlives
  // the snapshot it came from.
  static constexpr size_t MaxKeptValue = 2048;
  struct KeptValue {
    int64_t key = 0;
    std::string folded;
    uint32_t type = 0;
    std::string data;
  };
  void KeepValue(int64_t key, std::string_view folded, uint32_t type, std::string_view data);
  // The kept value of this key and folded name, or null.
  const KeptValue* Kept(int64_t key, std::string_view folded) const {
    return FKeptValid && FReadSpan && FKept.key == key && FKept.folded == folded ? &FKept : nullptr;
  }

  // Buffers that a call reuses from call to call to spare allocations. Like everything here
  // they belong to the call that holds the mutex, and to no other.
  struct Scratch {
    std::vector<std::string_view> parts;   // the parts of the call's key path, into its text
    std::vector<std::string> foldedParts;  // their lookup forms (WalkPath)
    std::string folded;                    // the lookup form of one name
  };
  Scratch& Buffers() { return FScratch; }

  // Handles.
  HKEY NewHandle(int64_t id, Access access);
  bool FreeHandle(HKEY key);
  bool HasHandles() const { return !FHandles.Empty(); }
  // The object behind an opened handle; null for a root sentinel or anything else.
  KeyObject* Object(HKEY key);
  // Where the store stands now; a write of this process or a commit of another connection
  // gives a new stamp.
  ChangeStamp CurrentStamp();
  void NoteWrite() {
    ++FWrites;
    FKeptValid = false;
    FReadPending = false;
  }
  // The row id and access of a handle; false for anything that is not an open handle.
  bool Resolve(HKEY key, int64_t* id, Access* access) const {
    Root root;
    if (RootOfHandle(key, &root)) {
      *id = RootId(root);
      *access = Access::All;
      return true;
    }
    const KeyObject* object = FHandles.Find(key);
    if (!object) return false;
    *id = object->id;
    *access = object->access;
    return true;
  }

  // Records a failure for RegErrorText and returns its code. `detail` says what went wrong.
  LONG Fail(LONG code, std::string detail = {});
  // Maps an SQLite result to an error code, with SQLite's message as the detail.
  LONG FailSqlite(SqlResult rc, const char* doing);
  LONG LastCode() const { return FLastCode; }
  const std::string& LastDetail() const { return FLastDetail; }

  // Batches (RegBeginTransaction).
  void SetBatch(bool on) { FBatch = on; }
  LONG BatchError() const { return FBatchError; }
  // Refuses a write into a batch that an earlier failure doomed: its transaction may be gone,
  // and the write must not land on its own.
  LONG CheckBatch() {
    return FBatch && FBatchError != ERROR_SUCCESS
               ? Fail(FBatchError, "the batch failed earlier and must be rolled back")
               : ERROR_SUCCESS;
  }
  void SetBatchError(LONG code) { FBatchError = code; }

  // Used by the fault seam.
  void SetBusyTimeout(int ms);
  int BusyTimeoutMs() const { return FBusyTimeoutMs; }

 private:
  Store() = default;
  // EndRead's end of SQLite's read transaction.
  void EndSpan();
  // Ensure() when the database is not open.
  LONG OpenNow();
  LONG Open();
  // Closes the connection and nothing else: the handles stay as they are. When the file has
  // left the path, what its WAL holds is folded into it (through the connection's own
  // descriptor, wherever the file is now) and its WAL files leave the path (LeaveSideFiles);
  // when the file or its WAL files at the path are no longer the connection's, SQLite's own
  // checkpoint at close is turned off, so that nothing is folded into, or removed from, what
  // is at the path now.
  void CloseConnection();
  // Closes the connection but keeps the handles, whose keys are gone with the file.
  void ForgetFile();
  // Which of the file's -wal, -shm and -journal CheckFileRules found at the path.
  struct SideFilesSeen {
    bool wal = false, shm = false, journal = false;
  };
  // Refuses a path that is a symbolic link or a file of the store that breaks the rule for its
  // files (seam::FileRuleBroken), before anything is made or written. *exists, *size: the file.
  LONG CheckFileRules(const std::string& path, bool* exists, off_t* size, SideFilesSeen* seen);
  // Sets aside the -wal and -shm at the path when they belong to another file than the one
  // there (the essay at the top of Store.cpp), before SQLite reads anything through them.
  // `justMade`: this process has just made the file. `seen` is what CheckFileRules found, and
  // tells afterwards what is still there.
  LONG ClaimSideFiles(const std::string& path, bool justMade, SideFilesSeen* seen);
  // Whether the -wal and -shm at the path are still the ones this connection uses.
  bool SideFilesStillOurs() const;
  // The connection's WAL files, while still at the path, once its file has left it: removed
  // when `everythingInFile`, set aside otherwise.
  void LeaveSideFiles(bool everythingInFile);
  // Checks, without writing a byte, that the file is an empty file or a store of ours (*isNew:
  // empty, to be set up). *examineHere: its header is that of a store of ours in WAL mode, and
  // the working connection examines it itself (ExamineOn) before it changes anything, instead
  // of a connection of its own that would open and read the same file once more.
  LONG Validate(const std::string& path, const SideFilesSeen& seen, bool* isNew, bool* examineHere);
  // Open() when no store is at the path and none may be made.
  LONG OpenStandIn();
  // In the stand-in: whether the path now holds what Open would take for a store, or refuse as
  // a damaged one, after the same checks as Open's (Yes); a file that is not a store yet (an
  // empty database, a store being set up) is NotYet when it was examined and No when it is as
  // the last look found it, unless `again`; no file, or an empty one, is No.
  enum class Appeared : uint8_t { No, NotYet, Yes };
  Appeared StoreAppeared(bool again);
  struct Examined {
    int rc = 0;
    std::string error;
    int64_t id = 0, version = 0, objects = 0, tables = 0;
    int64_t logTables = 0;  // whether the change log's table is there
    bool wal = false;       // whether the connection has the file in WAL mode
    std::string mismatch;   // why a statement of the store cannot be prepared on the file
  };
  // The file examined through a read-only connection of its own.
  static Examined Examine(const std::string& name, bool uri, int busyMs);
  // The examination itself, on a connection that has the file open, in one read transaction:
  // what the file says of itself, and every statement of the store prepared on it. With
  // `keep`, the statements stay prepared there (indexed by Sql); otherwise they are finalized.
  static void ExamineOn(sqlite3* db, Examined* result, sqlite3_stmt** keep);
  // Refuses a path that SQLite cannot take, before any folder or file is made for it.
  LONG CheckPathLength(const std::string& path);
  LONG Classify(const Examined& found, bool* isNew);
  // CacheLive() when the cache cannot answer: ends a read span that began before a commit.
  // Always false.
  bool CacheMoved();
  LONG EnsureWal();
  LONG CreateSchema();
  // Folding.cpp: the rule of the open store, moving a store of the ASCII rule to the new one
  // when no two names stand in the way; and FollowFolding's look.
  // `version`: the layout as the examination found it on this connection; -1 to read it.
  LONG SetUpFolding(int64_t version = -1);
  LONG LookAtFolding();
  // ChangeLog.cpp: the log's cursor at opening; signalling; the thread that wakes when another
  // process commits.
  // `logTables`: whether the examination on this connection found the log's table; -1 to look.
  void SetUpLog(int64_t logTables = -1);
  void SetUpCursor();
  // `mayWrite`: the connection's files are still the ones at the path, so that taking this
  // process's row out of `listeners` writes into its own file.
  void CloseLog(bool mayWrite);
  // Whether this process has its row in `listeners`, which makes every writer log; Listen()
  // adds it (and takes out the rows of processes that are gone).
  bool Listening() const;
  bool Listen();
  struct LogEntry {
    int64_t seq, key, parent;
    std::string name;
    int what;
  };
  void SignalAll();
  void Signal(const std::vector<LogEntry>& entries);
  void StartWatcher();
  // The watcher's two descriptors, shared by the store and its thread and closed when both have
  // let go: the store may still tell a thread to stop that is on its way out.
  struct WatchChannel {
    int inotify = -1;
    int control = -1;
    WatchChannel() = default;
    WatchChannel(const WatchChannel&) = delete;
    WatchChannel& operator=(const WatchChannel&) = delete;
    ~WatchChannel();
  };
  void WatchLoop(const std::shared_ptr<WatchChannel>& channel, uint64_t generation,
                 std::string name);
  // The stand-in's watcher thread: waits for a store to appear at `path` and moves to it.
  void WaitForStore(const std::shared_ptr<WatchChannel>& channel, uint64_t generation,
                    std::string path);
  sqlite3_stmt* PrepareNow(Sql which);

  CallMutex FMutex;                       // held by every call for its whole run (Call)
  sqlite3* FDb = nullptr;                 // the connection; null while Closed
  std::string FPath;                      // the file the connection has, or had last
  std::string FChosenPath;                // set by RegSetLocation; empty: StorePath()
  bool FMayCreate = true;                 // RegAllowStoreCreation
  int FFolderWatch = -1;                  // inotify on the store's folder (WatchFolder), or -1
  uint64_t FFolderWatchForks = 0;         // the forks counted when it was made
  bool FFolderWatchTried = false;         // made, or tried, for this connection
  bool FStandIn = false;                  // the connection is to an empty store in memory
  bool FReadOnly = false;                 // the file opened read-only: every write is refused
  FoldRule FFolding = FoldRule::Letters;  // the rule of the open store
  // The change log (ChangeLog.cpp): whether the store has one, the last entry read, and the
  // state of the database and its schema at that look.
  bool FHasLog = false;
  int64_t FLogSeq = 0;
  int64_t FLogSchema = -1;
  WalHeader FLogHeader;
  bool FLogHeaderValid = false;
  pid_t FListenPid = 0;  // the process whose row is in `listeners`
  int64_t FListenStarted = 0;
  std::array<sqlite3_stmt*, 5> FLogStmts{};
  struct Registration {
    const void* handle;  // the handle registered through (a root's sentinel for a root)
    int64_t id;
    bool subtree;
    uint32_t filter;
    EventObject* event;
  };
  std::vector<Registration> FRegistrations;
  // The watcher thread: the process that started it (a forked child has none), its control
  // descriptor, and its generation, which stopping it moves on.
  pid_t FWatcherPid = 0;
  std::shared_ptr<WatchChannel> FWatcher;
  uint64_t FWatcherGeneration = 0;
  // What the stand-in last found at the path: the file's and its WAL's device, inode, size and
  // change time (StoreAppeared).
  std::array<int64_t, 8> FStandInLook{};
  WalHeader FFoldingLooked;  // the database's state at the last LookAtFolding
  bool FFoldingLookedValid = false;
  int FBusyTimeoutMs = 10000;  // how long a writer waits for the lock (the fault seam sets it)
  std::array<sqlite3_stmt*, static_cast<size_t>(Sql::Count)> FStmts{};  // prepared at first use
  std::array<sqlite3_stmt*, MaxJoinDepth + 1> FPathStmts{};  // the joined path lookups, by depth

  // The file behind the connection.
  dev_t FFileDevice = 0;  // its device and inode, to see it deleted or replaced
  ino_t FFileInode = 0;
  struct SideFile {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
  };
  std::array<SideFile, 2> FSideFiles;   // its WAL and shared-memory files, as SQLite made them
  uint64_t FCalls = 0;                  // counts the calls, so that FollowFile looks once per call
  uint64_t FFollowedCall = 0;           // the call in which FollowFile last looked
  CoarseClock::time_point FFileLooked;  // when FollowFile last looked
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    int64_t changedNs = 0;
    bool operator==(const Identity&) const = default;
  };
  static Identity FileIdentity(const std::string& path);
  bool FDamaged = false;      // a statement met damage in this file: nothing more is written
  Identity FDamagedFile;      // the damaged file, to know it again after a reconnect
  std::string FDamageDetail;  // what the damage was, for every write refused for it

  // Read spans, snapshots and batches (the states above).
  bool FReadSpan = false;              // in Span: HoldRead is stepped and unfinished
  CoarseClock::time_point FSpanStart;  // when the span began, to age it
  int FSnapshots = 0;                  // nesting depth of RegBeginSnapshot; > 0: in Snapshot
  bool FBatch = false;                 // in Batch: a write transaction from RegBeginTransaction
  LONG FBatchError = ERROR_SUCCESS;    // set: the batch is Doomed by this failure
  uint64_t FWrites = 0;                // this process's writes, for the enumeration stamps
  KeptValue FKept;                     // the kept value; valid only with FKeptValid, only in a span
  bool FKeptValid = false;

  HandleTable FHandles;

  LONG FLastCode = ERROR_SUCCESS;  // the last failure, for RegErrorText
  std::string FLastDetail;         // what went wrong in it
  Scratch FScratch;                // the calls' reused buffers

  // The cache (above).
  Cache FCache;
  ReadersView FView;
  bool FReadPending = false;  // a read call's span begins at its first statement
  bool FPendEvenWithoutHandles = false;
  bool FWriting = false;  // inside a write transaction: the cache neither answers nor keeps
  WalHeader FBasis;       // the database's state when the current reads began
  bool FBasisValid = false;
  uint64_t FCallLocks = 0;    // the write locks taken when the current call began
  bool FCallHasRead = false;  // the current call has begun to read the database
};

// The call lock held for a scope, as every call and every other look at the store takes it: the
// store's invariants are checked as the lock is taken and again before it is given back.
class StoreLock {
 public:
  explicit StoreLock(Store& store) : FStore(store) {
    FStore.Mutex().lock();
    FStore.CheckInvariants("as the call lock was taken");
  }
  ~StoreLock() {
    FStore.CheckInvariants("as the call lock was given back");
    FStore.Mutex().unlock();
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  Store& FStore;
};

// One atomic write: BEGIN IMMEDIATE ... COMMIT on its own, or a savepoint inside a batch so that
// a failed call leaves the batch as it was before the call. Rolls back unless committed.
class WriteTxn {
 public:
  explicit WriteTxn(Store& store) : FStore(store) {}
  ~WriteTxn();
  WriteTxn(const WriteTxn&) = delete;
  WriteTxn& operator=(const WriteTxn&) = delete;
  LONG Begin();
  LONG Commit();

 private:
  Store& FStore;
  bool FActive = false;
};

// The frame of every API call, the one place where a call begins: holds the store's mutex for
// the call, opens the database when it is not open yet, and joins or leaves the read span.
// With a key handle, it then checks the call's own arguments (`argument`: a refusal found
// before the handle is looked at, as Windows checks a value name's length first) and the
// handle (ERROR_INVALID_HANDLE for anything that is not an open handle), in this order, which
// the comparisons with Wine hold it to. Ready() is ERROR_SUCCESS when the call may go on.
enum class CallKind : uint8_t {
  Open,      // opens a key: reads in a span, which the new handle keeps
  Read,      // reads through a handle: in the span while handles are open
  Write,     // writes: any span ends first, so that the write never upgrades a read transaction
  EndBatch,  // commits or rolls back a batch: allowed whatever refuses other writes
};
class Call {
 public:
  explicit Call(CallKind kind) : FStore(Store::Instance()), FLock(FStore), FReady(FStore.Ensure()) {
    FStore.BeginCall();
    if (FReady != ERROR_SUCCESS) return;
    FStore.NoteCall();
    if (kind == CallKind::EndBatch) {
      FStore.NoteWrite();
    } else if (kind == CallKind::Write) {
      FReady = FStore.CheckWritesAllowed();
      if (FReady != ERROR_SUCCESS) return;
      FStore.EndRead();
      FReady = FStore.FollowFile(FileLook::Now);
      if (FReady == ERROR_SUCCESS) FReady = FStore.FollowFolding();
      FStore.NoteWrite();
    } else {
      FReady = FStore.FollowFile(FileLook::ForRead);
      if (FReady == ERROR_SUCCESS) FReady = FStore.FollowFolding();
      if (FReady != ERROR_SUCCESS) return;
      FStore.PendRead(kind == CallKind::Open);
    }
  }
  Call(CallKind kind, HKEY key, LONG argument = ERROR_SUCCESS) : Call(kind) {
    if (FReady != ERROR_SUCCESS) return;
    if (argument != ERROR_SUCCESS)
      FReady = FStore.Fail(argument);
    else if (!FStore.Resolve(key, &FId, &FAccess))
      FReady = FStore.Fail(ERROR_INVALID_HANDLE);
  }
  ~Call() {
    if (!FStore.HasHandles()) FStore.EndRead();
    FStore.EndCall();
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  LONG Ready() const { return FReady; }
  Store& S() { return FStore; }
  // The key of the handle and the access it was opened with (a root: its id, full access).
  int64_t Id() const { return FId; }
  Access KeyAccess() const { return FAccess; }

 private:
  Store& FStore;
  StoreLock FLock;
  LONG FReady;
  int64_t FId = 0;
  Access FAccess = Access::Read;
};

// What RegOpenKey does short of making a handle: finds the key `subKey` below the call's
// handle `parent` and checks that it may be opened with `access`. `*rootItself`: the path
// names the root handle itself, which is then the key (`*id` its id). Records failures.
LONG OpenPath(Call& call, HKEY parent, std::string_view subKey, Access access, int64_t* id,
              bool* rootItself);

// Where a walk down a key path ended.
struct WalkResult {
  size_t found = 0;       // how many parts exist
  int64_t id = 0;         // the deepest key that exists: the start key when found is 0
  int64_t parentId = 0;   // the key above `id` on the path (0 when found < 2 and unknown)
  bool exists = true;     // whether `id` exists (false only for a deleted start key)
  bool readOnly = false;  // the read-only mark of `id`
  bool known = false;     // the answer is the cache's (found there or kept in it)
};
// Looks the parts up one by one below `start`.
SqlResult WalkPath(Store& store, int64_t start, const std::vector<std::string_view>& parts,
                   WalkResult* result);
// How many levels below its root a key is (0 for a root).
SqlResult KeyDepth(Store& store, int64_t id, int64_t* depth);
// Whether a key exists and its read-only mark and parent.
SqlResult KeyState(Store& store, int64_t id, bool* exists, bool* readOnly,
                   int64_t* parent = nullptr);
// The key behind a handle, which must still exist: ERROR_SUCCESS with its read-only mark (when
// asked for), ERROR_KEY_DELETED when it was deleted meanwhile, or the store's failure. Records
// the failure for RegErrorText.
LONG LiveKey(Store& store, int64_t id, bool* readOnly = nullptr);

// A value as the first enumeration of a key reads all of them at once (FirstWalk.cpp).
struct WholeValue {
  Cache::ValueName name;
  std::string folded;  // as the database files it
  uint32_t size = 0;
  bool hasData = false;
  std::string data;
};
// One row of ValuesOfKey or ChildValues, from its column `first` on (name, type, seq, folded
// name, size, data); the data is taken while `*kept` stays within `budget` bytes.
void ReadWholeValue(Stmt& stmt, int first, size_t budget, size_t* kept, WholeValue* value);
// Keeps the values of key `id`, all of them, in the cache, and their names as its list in the
// order of creation; `info`, when given, gets their counts. Call only while the cache may keep
// what they were read with.
void KeepWholeValues(Cache& cache, int64_t id, std::vector<WholeValue>* values,
                     KeyInfo* info = nullptr);
// How the key being enumerated was reached: the key its path starts from and the path as it
// was spelled (empty for a root itself), or `start` 0 when not known.
struct SpelledKey {
  int64_t start = 0;
  std::string_view spelling;
};
// Keeps in the cache what the children of `parent` hold (FirstWalk.cpp): their states, their
// values whole and the names of their subkeys, read in one statement each, and their paths
// spelled as the parent's and the child's name, for the walk into them that usually follows
// the first enumeration of a key's subkeys. Call after the children themselves were read;
// SqlResult of the reads.
SqlResult KeepChildren(Store& store, int64_t parent, const SpelledKey& reached,
                       const std::vector<Cache::SubKey>& children);

// The database file that the store uses: VELLUM_REGISTRY, else $XDG_CONFIG_HOME/vellum/
// registry.db, else ~/.config/vellum/registry.db.
std::string StorePath();

}  // namespace vcl::regapi::store
