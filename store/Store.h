// The embedded store's connection: one SQLite database per process, opened on first use, with
// its prepared statements, its open key handles and the detail of its last failure. Internal to
// store/; callers use vcl/RegApi.h.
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

#include <vcl/RegApi.h>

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

  Stmt Use(Sql which) { return Stmt(FStmts[static_cast<size_t>(which)]); }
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
  std::unordered_map<const KeyObject*, std::unique_ptr<KeyObject>> FHandles;
  static constexpr size_t MaxSpareObjects = 16;
  std::vector<std::unique_ptr<KeyObject>> FSpare;  // closed handles' objects, for reuse
  LONG FLastCode = ERROR_SUCCESS;
  std::string FLastDetail;
  KeptValue FKept;
  bool FKeptValid = false;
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
    if (FReady != ERROR_SUCCESS) return;
    if (kind == CallKind::Write) {
      FReady = FStore.CheckNoSnapshot();
      if (FReady != ERROR_SUCCESS) return;
      FStore.EndRead();
      FStore.NoteWrite();
    } else {
      FStore.BeginRead(kind == CallKind::Open);
    }
  }
  ~Call() {
    if (!FStore.HasHandles()) FStore.EndRead();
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
