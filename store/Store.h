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
// The cache also steps aside, asking the database as before, while a fault of the test seam
// is armed and for a store file opened read-only; it never serves a file that the path no
// longer names (the path is compared with the open file at most once per tick of the coarse
// clock, a few milliseconds, the one system call a hit may make); everything goes with the
// connection (reconnecting, another location); and past 64 MiB of answers it starts again
// from nothing.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>
#include <sys/types.h>

#include <vcl/RegApi.h>

#include "Cache.h"

namespace vcl::regapi {

// The state of the store as far as an enumeration cares: it changes whenever this process
// writes or another connection commits.
struct ChangeStamp {
  uint64_t writes = 0;
  int64_t dataVersion = -1;
  bool operator==(const ChangeStamp&) const = default;
};

// Where the last enumeration through a handle stopped, so that asking for the next index
// continues from the name there instead of counting from the start again. Used only while the
// store has not changed since (same ChangeStamp), so the answer is exactly the one that
// counting would give.
struct EnumPosition {
  uint32_t next = 0;       // the index that continues from here
  std::string afterKey;    // subkeys: the folded name at next - 1
  int64_t afterSeq = 0;    // values: the creation number at next - 1
  ChangeStamp stamp;
};

// What a handle stands for: the key's row id and the access it was opened with. Nothing about
// the key's contents is kept; every call asks the database again.
struct KeyObject {
  int64_t id = 0;
  Access access = Access::Read;
  EnumPosition keys;
  EnumPosition values;
  // The names of the key's values, read in one statement when an enumeration without data
  // starts, and answering the indexes that follow while the store is unchanged (same stamp):
  // the answers are the ones that asking the database again would give.
  struct ValueName {
    std::string name;
    uint32_t type = 0;
    int64_t seq = 0;
  };
  std::vector<ValueName> valueNames;
  ChangeStamp valueNamesStamp;
  bool valueNamesValid = false;
};

namespace store {

// Row ids of the five root keys: Root's ordinal plus one.
constexpr int64_t RootId(Root root) { return static_cast<int64_t>(root) + 1; }

enum class Sql : uint8_t {
  FindChild,        // id, readonly of a subkey by its folded name
  KeyState,         // readonly of a key by id (no row: the key was deleted)
  InsertKey,
  HasSubKeys,
  DeleteValuesOfKey,
  DeleteKeyRow,
  TreeHasReadOnly,  // whether any key below a key is read-only
  TreeDeleteValues, // the values of every key below a key
  TreeDeleteKeys,   // every key below a key
  SetReadOnly,
  EnumKeyAt,
  EnumKeyAfter,
  InfoSubKeys,
  InfoValues,
  ValueInfo,        // type and size without the data
  ValueData,
  SetValue,
  DeleteValue,
  EnumValueAt,
  EnumValueAfter,
  ValueNames,       // the names, types and creation numbers of a key's values
  EnumValueDataAt,
  EnumValueDataAfter,
  SubKeyNames,      // the names of a key's subkeys in enumeration order; ?2 caps the rows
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

// A prepared statement borrowed for one use: reset and unbound again when the use ends, so that
// no statement ever keeps a read transaction open between calls.
class Stmt {
 public:
  explicit Stmt(sqlite3_stmt* stmt) : FStmt(stmt) {}
  ~Stmt() {
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  void Int(int index, int64_t value) { sqlite3_bind_int64(FStmt, index, value); }
  // Names and data are bound as blobs: bytes as they come, never text with an encoding.
  void Blob(int index, const void* data, uint64_t size);
  void Blob(int index, std::string_view bytes) { Blob(index, bytes.data(), bytes.size()); }
  int Step() { return sqlite3_step(FStmt); }
  int64_t ColumnInt(int column) { return sqlite3_column_int64(FStmt, column); }
  std::string_view ColumnBlob(int column);
  sqlite3_stmt* Raw() { return FStmt; }

 private:
  sqlite3_stmt* FStmt;
};

class Store {
 public:
  static Store& Instance();

  // Every API call holds this for its whole run: the store is one connection shared by the
  // process.
  std::mutex& Mutex() { return FMutex; }

  // Opens the database on first use; ERROR_SUCCESS when it is ready.
  LONG Ensure();
  void Close();

  // The database file in use, or the one that the next open would use.
  std::string Location() const;
  // The file chosen by RegSetLocation (empty: VELLUM_REGISTRY or the default path). Closes the
  // connection when it names another file than the one open.
  void ChooseLocation(std::string path);
  bool ReadOnly() const { return FReadOnly; }
  bool InBatch() const { return FBatch; }
  sqlite3* Db() { return FDb; }

  Stmt Use(Sql which) {
    if (FReadPending) StartRead();
    return Stmt(FStmts[static_cast<size_t>(which)]);
  }
  // The statement that looks a path of `depth` parts up in one step (2 to MaxJoinDepth),
  // prepared on first use; null when it cannot be prepared.
  static constexpr size_t MaxJoinDepth = 8;
  sqlite3_stmt* PathStmt(size_t depth);
  // Runs a statement without results (BEGIN, COMMIT, ...); returns the SQLite result.
  int Exec(Sql which);

  // Read spans. While handles are open, the reads of the calls between opening a key and
  // closing it share one SQLite read transaction, so that opening a key, querying a value and
  // reading it see one state of the store and take SQLite's locks once instead of once per
  // statement. A span ends when the last handle closes, before any write, on an error, and
  // when it is older than MaxReadSpan (so that a handle kept open does not pin an old state);
  // nothing is kept but SQLite's own read transaction.
  static constexpr std::chrono::microseconds MaxReadSpan{2000};
  void BeginRead(bool evenWithoutHandles);
  // Ends the span, unless a snapshot holds it.
  void EndRead();
  bool InReadSpan() const { return FReadSpan; }
  // A read call begins its read span at its first statement, so that a call answered from
  // the cache takes no lock at all.
  void PendRead(bool evenWithoutHandles) {
    FReadPending = true;
    FPendEvenWithoutHandles = evenWithoutHandles;
  }
  void StartRead() {
    FReadPending = false;
    BeginRead(FPendEvenWithoutHandles);
  }

  // The cache (Cache.h). CacheLive(): whether this call may answer from it now (the store
  // open, read-write and not in a batch or a write, the file still the one at the path, and
  // nothing committed since what it holds was read); what it held is dropped when not.
  // CacheMayKeep(): whether what this call read from the database may be kept, which needs
  // the database still in the state in which the call's reads began.
  Cache& TheCache() { return FCache; }
  bool CacheLive();
  bool CacheOn();
  bool CacheMayKeep() { return CacheOn() && FBasisValid && FCache.MayKeep(FBasis); }
  // Called by every call's frame: what the call wrote is settled with the cache at its end.
  void BeginCall() {
    FCallLocks = FCache.Watch() ? FCache.Watch()->writeLocks : 0;
    FFileCheckDue = true;
  }
  void EndCall() { FCache.Settle(FCallLocks); }
  void SetWriting(bool on) { FWriting = on; }

  // Snapshots (RegBeginSnapshot): a read span that neither ages nor ends with the last handle,
  // held until the outermost snapshot ends. Writes are refused meanwhile (CheckNoSnapshot), so
  // nothing ends it early but closing the connection.
  LONG BeginSnapshot();
  LONG EndSnapshot();
  bool InSnapshot() const { return FSnapshots > 0; }
  LONG CheckNoSnapshot() {
    return FSnapshots > 0 ? Fail(ERROR_INVALID_PARAMETER, "a snapshot is open: nothing is "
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
    return FKeptValid && FReadSpan && FKept.key == key && FKept.folded == folded ? &FKept
                                                                                 : nullptr;
  }
  void ForgetKept() { FKeptValid = false; }

  // Handles.
  HKEY NewHandle(int64_t id, Access access);
  bool FreeHandle(HKEY key);
  bool HasHandles() const { return !FHandles.empty(); }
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
  bool Resolve(HKEY key, int64_t* id, Access* access) const;

  // Records a failure for RegErrorText and returns its code. `detail` says what went wrong.
  LONG Fail(LONG code, std::string detail = {});
  // Maps an SQLite result to an error code, with SQLite's message as the detail.
  LONG FailSqlite(int rc, const char* doing);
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
  LONG Open();
  LONG Validate(const std::string& path, bool* isNew);
  struct Examined {
    int rc = 0;
    std::string error;
    int64_t id = 0, version = 0, objects = 0, tables = 0;
  };
  static Examined Examine(const std::string& name, bool uri, int busyMs);
  LONG Classify(const Examined& found, bool* isNew);
  LONG EnsureWal();
  LONG CreateSchema();
  LONG Prepare();
  bool SameFile();

  std::mutex FMutex;
  sqlite3* FDb = nullptr;
  std::string FPath;
  std::string FChosenPath;  // set by RegSetLocation; empty: StorePath()
  int FSnapshots = 0;       // nesting depth of RegBeginSnapshot
  bool FReadOnly = false;
  bool FBatch = false;
  bool FReadSpan = false;
  uint64_t FWrites = 0;
  std::chrono::steady_clock::time_point FSpanStart;
  LONG FBatchError = ERROR_SUCCESS;
  int FBusyTimeoutMs = 10000;
  std::array<sqlite3_stmt*, static_cast<size_t>(Sql::Count)> FStmts{};
  std::array<sqlite3_stmt*, MaxJoinDepth + 1> FPathStmts{};
  using HandleMap = std::unordered_map<const KeyObject*, std::unique_ptr<KeyObject>>;
  HandleMap FHandles;
  static constexpr size_t MaxSpareObjects = 16;
  // Closed handles' entries with their objects, for reuse: an open and a close then allocate
  // nothing.
  std::vector<HandleMap::node_type> FSpare;
  LONG FLastCode = ERROR_SUCCESS;
  std::string FLastDetail;
  KeptValue FKept;
  bool FKeptValid = false;
  bool FReadPending = false;
  bool FPendEvenWithoutHandles = false;
  bool FWriting = false;       // inside a write transaction
  Cache FCache;
  WalHeader FBasis;            // the database's state when the current reads began
  bool FBasisValid = false;
  uint64_t FCallLocks = 0;
  // The file that the connection has open, and when it was last compared with the path.
  dev_t FDevice = 0;
  ino_t FInode = 0;
  bool FMoved = false;
  bool FFileCheckDue = false;  // once a call
  int64_t FFileCheckedMs = 0;
};

// Maps an SQLite result code to the registry's error code.
LONG MapSqlite(int rc);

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

// The frame of every API call: holds the store's mutex for the call, opens the database when it
// is not open yet, and joins or leaves the read span. Ready() is ERROR_SUCCESS when the call may
// go on.
enum class CallKind : uint8_t {
  Open,   // opens a key: reads in a span, which the new handle keeps
  Read,   // reads through a handle: in the span while handles are open
  Write,  // writes: any span ends first, so that the write never upgrades a read transaction
};
class Call {
 public:
  explicit Call(CallKind kind)
      : FStore(Store::Instance()), FLock(FStore.Mutex()), FReady(FStore.Ensure()) {
    FStore.BeginCall();
    if (FReady != ERROR_SUCCESS) return;
    if (kind == CallKind::Write) {
      FReady = FStore.CheckNoSnapshot();
      if (FReady != ERROR_SUCCESS) return;
      FStore.EndRead();
      FStore.NoteWrite();
    } else {
      FStore.PendRead(kind == CallKind::Open);
    }
  }
  ~Call() {
    if (!FStore.HasHandles()) FStore.EndRead();
    FStore.EndCall();
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  LONG Ready() const { return FReady; }
  Store& S() { return FStore; }

 private:
  Store& FStore;
  std::lock_guard<std::mutex> FLock;
  LONG FReady;
};

// Where a walk down a key path ended.
struct WalkResult {
  size_t found = 0;        // how many parts exist
  int64_t id = 0;          // the deepest key that exists: the start key when found is 0
  int64_t parentId = 0;    // the key above `id` on the path (0 when found < 2 and unknown)
  bool exists = true;      // whether `id` exists (false only for a deleted start key)
  bool readOnly = false;   // the read-only mark of `id`
  bool known = false;      // the answer is the cache's (found there or kept in it)
};
// Looks the parts up one by one below `start`. Returns an SQLite result code.
int WalkPath(Store& store, int64_t start, const std::vector<std::string_view>& parts,
             WalkResult* result);
// Whether a key exists and its read-only mark and parent. Returns an SQLite result code.
int KeyState(Store& store, int64_t id, bool* exists, bool* readOnly, int64_t* parent = nullptr);
// The key behind a handle, which must still exist: ERROR_SUCCESS with its read-only mark (when
// asked for), ERROR_KEY_DELETED when it was deleted meanwhile, or the store's failure. Records
// the failure for RegErrorText.
LONG LiveKey(Store& store, int64_t id, bool* readOnly = nullptr);

// The database file that the store uses: VELLUM_REGISTRY, else $XDG_CONFIG_HOME/vellum/
// registry.db, else ~/.config/vellum/registry.db.
std::string StorePath();

}  // namespace store
}  // namespace vcl::regapi
