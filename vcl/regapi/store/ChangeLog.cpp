// The change log and what follows it: the cache forgets only what another connection's commit
// changed, and RegNotifyChangeKeyValue's registrations are signalled, by key and subtree.
//
// The log itself is in the store (Schema.cpp): every write transaction of every program adds,
// through the tables' triggers and inside that transaction, one entry per value set or deleted
// and per key added, deleted or marked, numbered in one sequence that only grows, while any
// process listens. A process listens (its row in `listeners`, taken out when it closes the store,
// or by the next listener when it died) from its first registration or the first time another
// process's commit meets a warm cache; that first time the cache goes whole, since nothing
// before was logged. The first listener makes the triggers and the last to leave drops them,
// so a write that nobody listens for costs what it did before the log. A process
// remembers the last entry it read (FLogSeq) and the WAL-index header of the state it read it in
// (FLogHeader). When the header has moved since, ReadLog reads the entries after FLogSeq, in one
// read transaction between two looks at the header:
//  - everything the cache holds was read in a state at or after the last look, so dropping what
//    the entries since name leaves only answers that are still true, and the cache then
//    belongs to the state now;
//  - when the log cannot tell (no entry for a commit that moved the header, as from a program
//    that turned the triggers off; the schema changed; the entries wanted were pruned; far too
//    many of them), everything is taken as changed: the cache is dropped and every
//    registration signalled. Correctness first;
//  - a commit between the two looks at the header leaves the state of the entries unknown: they
//    still signal, but the cache is dropped and the next look reads on from the same entry.
//
// A process learns of other processes' commits without polling: a thread of its own, started
// with the first registration or the first time the cache follows the log, sleeps in poll(2)
// on inotify's events for the store's folder (a commit writes the WAL file) and reads the log
// when one names the store's files. It takes the call lock like any call, so it never runs
// beside one. An idle process makes no system call at all.
//
// A process that may not make a store (a verb that only reads) and finds none reads an empty
// stand-in, which has no log. Its watcher thread then waits for the store instead: it watches
// the store's folder, or while that is missing the nearest folder above it, and when a store
// appears there (the file is made, or a database in it is set up) moves the process to it. The
// move signals every registration, since all that the store holds is new to them, and what
// registers next registers in the store and listens there. Nothing is made or written while
// there is no store.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <chrono>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Schema.h"
#include "Store.h"

namespace vcl::regapi {

// An event of ours: an eventfd, readable while set.
struct EventObject {
  int fd = -1;
};

namespace store {

namespace {

enum LogStmt : size_t { LogBegin, LogEnd, LogBounds, LogSince, LogParent };
const char* const LogSqlText[] = {
    "BEGIN",
    "COMMIT",
    ("SELECT coalesce(max(seq), 0), coalesce(min(seq), 0), (SELECT * FROM pragma_schema_version)"
     " FROM changes"),
    "SELECT seq, key, parent, name, what FROM changes WHERE seq > ?1 ORDER BY seq LIMIT ?2",
    "SELECT parent FROM keys WHERE id = ?1",
};
static_assert(std::size(LogSqlText) == 5);

// More entries than this since the last look: everything is taken as changed.
constexpr int64_t MaxFollowed = 4096;

// What the watcher thread wakes for in the store's folder.
constexpr uint32_t WatchedEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO |
                                   IN_DELETE | IN_ATTRIB;

// How long the watcher thread looks again after an event, in microseconds, doubling from the
// first: a writer writes the WAL file first and the WAL index's header last, in memory that
// tells no one, so the event may come before the commit is complete.
constexpr int FirstLookAgainUs = 50, LastLookAgainUs = 25600;

// Reads every event waiting on an inotify descriptor; whether one names `name` or `wal`
// (either may be null: any event counts).
bool DrainEvents(int fd, const std::string* name, const std::string* wal) {
  alignas(inotify_event) char buffer[4096];
  bool named = false;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return named;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      named = named || !name || (event->len > 0 && (*name == event->name || *wal == event->name));
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

enum What { ValueSet = 1, ValueDeleted = 2, KeyAdded = 3, KeyDeleted = 4, KeyMarked = 5 };

}  // namespace

void Store::SetUpLog(int64_t tables) {
  FHasLog = false;
  FLogHeaderValid = false;
  FLogSeq = 0;
  FLogSchema = -1;
  if (FFolding != FoldRule::Letters) return;
  if (tables < 0 &&
      QueryInt(FDb, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'changes'",
               &tables) != SQLITE_OK)
    return;
  if (tables != 1) return;
  for (size_t i = 0; i < FLogStmts.size(); ++i) {
    if (sqlite3_prepare_v3(FDb, LogSqlText[i], -1, SQLITE_PREPARE_PERSISTENT, &FLogStmts[i],
                           nullptr) != SQLITE_OK) {
      CloseLog(false);
      return;
    }
  }
  FHasLog = true;
  SetUpCursor();
}

void Store::SetUpCursor() {
  // The cursor at the end of the log as it is now; nothing before is anyone's business here.
  FLogHeaderValid = false;
  WalHeader before, after;
  const bool haveHeader = FCache.ReadHeader(&before);
  sqlite3_stmt* bounds = FLogStmts[LogBounds];
  if (sqlite3_step(bounds) == SQLITE_ROW) {
    FLogSeq = sqlite3_column_int64(bounds, 0);
    FLogSchema = sqlite3_column_int64(bounds, 2);
  }
  sqlite3_reset(bounds);
  FLogHeaderValid = haveHeader && FCache.ReadHeader(&after) && after == before;
  if (FLogHeaderValid) FLogHeader = before;
}

namespace {

// When a process started, in clock ticks since boot (/proc/PID/stat's 22nd field), so that a
// process id given again to another process is not taken for the first; 0 when it is gone.
int64_t StartTimeOf(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[1024];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  text[n] = '\0';
  // After the command's closing parenthesis: the state is field 3, the start time field 22.
  const char* at = std::strrchr(text, ')');
  if (!at) return 0;
  for (int field = 2; field < 22 && at; ++field) at = std::strchr(at + 1, ' ');
  return at ? std::strtoll(at + 1, nullptr, 10) : 0;
}

}  // namespace

bool Store::Listening() const { return FListenPid != 0 && FListenPid == getpid(); }

bool Store::Listen() {
  if (Listening()) return true;
  if (!FDb || !FHasLog || FReadOnly || FBatch || FSnapshots > 0 || FWriting) return false;
  if (FReadSpan) {
    EndRead();
    FReadPending = !FCallHasRead;
  }
  const pid_t self = getpid();
  const int64_t started = StartTimeOf(self);
  if (sqlite3_exec(FDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  // The rows of processes that are gone, then this one's.
  std::vector<int64_t> gone;
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(FDb, "SELECT pid, started FROM listeners", -1, &stmt, nullptr);
  while (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    const auto pid = static_cast<pid_t>(sqlite3_column_int64(stmt, 0));
    if (pid != self && StartTimeOf(pid) != sqlite3_column_int64(stmt, 1)) gone.push_back(pid);
  }
  sqlite3_finalize(stmt);
  for (const int64_t pid : gone)
    if (rc == SQLITE_OK)
      rc = sqlite3_exec(FDb, ("DELETE FROM listeners WHERE pid = " + std::to_string(pid)).c_str(),
                        nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(FDb,
                      ("INSERT OR REPLACE INTO listeners(pid, started) VALUES(" +
                       std::to_string(self) + ", " + std::to_string(started) + ")")
                          .c_str(),
                      nullptr, nullptr, nullptr);
  // Every writer logs from this commit on (the triggers are there already while another
  // process listens).
  if (rc == SQLITE_OK) rc = sqlite3_exec(FDb, LoggingSql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(FDb, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  FListenPid = self;
  FListenStarted = started;
  // From here on every commit is logged: the cursor starts at the log's end now, and what the
  // cache held before cannot be followed.
  FCache.Clear();
  SetUpCursor();
  return true;
}

void Store::CloseLog(bool mayWrite) {
  if (Listening() && FDb && mayWrite && !FReadOnly) {
    // Not waiting long for the lock at this moment (at exit, say): a row left behind only
    // keeps writers logging until the next process that listens takes it out.
    sqlite3_busy_timeout(FDb, 200);
    if (sqlite3_exec(FDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
      int rc = sqlite3_exec(FDb,
                            ("DELETE FROM listeners WHERE pid = " + std::to_string(FListenPid) +
                             " AND started = " + std::to_string(FListenStarted))
                                .c_str(),
                            nullptr, nullptr, nullptr);
      // The last listener to leave takes the triggers with it: nobody reads the log then.
      int64_t others = 1;
      if (rc == SQLITE_OK) rc = QueryInt(FDb, "SELECT count(*) FROM listeners", &others);
      if (rc == SQLITE_OK && others == 0)
        rc = sqlite3_exec(FDb, NotLoggingSql, nullptr, nullptr, nullptr);
      sqlite3_exec(FDb, rc == SQLITE_OK ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_busy_timeout(FDb, FBusyTimeoutMs);
  }
  FListenPid = 0;
  for (sqlite3_stmt*& stmt : FLogStmts) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  FHasLog = false;
  FLogHeaderValid = false;
  SignalAll();
  // The watcher stops; the next registration or follow starts one for the next file.
  if (FWatcher && FWatcherPid == getpid()) {
    ++FWatcherGeneration;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(FWatcher->control, &one, sizeof one);
  }
  FWatcherPid = 0;
  FWatcher.reset();
}

bool Store::ReadLog() {
  if (!FDb || !FHasLog || FBatch || FSnapshots > 0 || FWriting) return false;
  WalHeader before;
  const bool haveHeader = FCache.ReadHeader(&before);
  if (haveHeader && FLogHeaderValid && before == FLogHeader) return FCache.AtHeaderNow();
  // A read span begun before the commits would show the log as it was then. Before the call
  // has read anything, its reads begin anew; after, they go on without a span, as CacheMoved
  // does.
  if (FReadSpan) {
    EndRead();
    FReadPending = !FCallHasRead;
  }
  seam::StatementsRun.fetch_add(1, std::memory_order_relaxed);
  if (sqlite3_step(FLogStmts[LogBegin]) != SQLITE_DONE) {
    sqlite3_reset(FLogStmts[LogBegin]);
    return false;
  }
  sqlite3_reset(FLogStmts[LogBegin]);
  int64_t last = 0, first = 0, schema = -1;
  sqlite3_stmt* bounds = FLogStmts[LogBounds];
  bool ok = sqlite3_step(bounds) == SQLITE_ROW;
  if (ok) {
    last = sqlite3_column_int64(bounds, 0);
    first = sqlite3_column_int64(bounds, 1);
    schema = sqlite3_column_int64(bounds, 2);
  }
  sqlite3_reset(bounds);
  // What the log cannot tell: a commit that moved the header without an entry, entries pruned
  // before they were read, a log started over, a schema changed (triggers dropped), more than
  // is worth following.
  const bool unlogged = last == FLogSeq && haveHeader && FLogHeaderValid;
  const bool followed = ok && schema == FLogSchema && last >= FLogSeq && !unlogged &&
                        (last == FLogSeq || first <= FLogSeq + 1) && last - FLogSeq <= MaxFollowed;
  std::vector<LogEntry> entries;
  if (followed && last > FLogSeq) {
    sqlite3_stmt* since = FLogStmts[LogSince];
    sqlite3_bind_int64(since, 1, FLogSeq);
    sqlite3_bind_int64(since, 2, MaxFollowed);
    int rc;
    while ((rc = sqlite3_step(since)) == SQLITE_ROW) {
      const auto* name = static_cast<const char*>(sqlite3_column_blob(since, 3));
      entries.push_back(
          {sqlite3_column_int64(since, 0), sqlite3_column_int64(since, 1),
           sqlite3_column_int64(since, 2),
           name ? std::string(name, static_cast<size_t>(sqlite3_column_bytes(since, 3)))
                : std::string(),
           static_cast<int>(sqlite3_column_int64(since, 4))});
    }
    sqlite3_reset(since);
    ok = rc == SQLITE_DONE;
  }
  // Signalled in the log's own state, in which the parents of the keys are read.
  if (ok && followed && !entries.empty() && !FRegistrations.empty()) Signal(entries);
  sqlite3_step(FLogStmts[LogEnd]);
  sqlite3_reset(FLogStmts[LogEnd]);
  if (!ok) return false;  // the database could not be read: the next look tries again

  WalHeader after;
  const bool steady = haveHeader && FCache.ReadHeader(&after) && after == before;
  bool current = false;
  if (!followed) {
    FCache.Clear();
    SignalAll();
  } else if (steady && FLogHeaderValid && FCache.HasStamp()) {
    // Everything held belongs to a state at or after the last look: what the entries name goes.
    std::string folded;
    for (const LogEntry& entry : entries) {
      switch (entry.what) {
        case ValueSet:
        case ValueDeleted:
          FoldName(entry.name, &folded, FFolding);
          FCache.ValueChanged(entry.key, folded);
          break;
        case KeyAdded: FCache.KeyAdded(entry.parent); break;
        case KeyDeleted: FCache.KeyDeleted(entry.key, entry.parent); break;
        default: FCache.KeyMarked(entry.key); break;
      }
    }
    FCache.MoveTo(before);
    current = true;
  } else {
    FCache.Clear();
  }
  FLogSeq = std::max(FLogSeq, last);
  FLogSchema = schema;
  FLogHeaderValid = steady;
  if (steady) FLogHeader = before;
  return current;
}

void Store::Signal(const std::vector<LogEntry>& entries) {
  // The parent of each key the entries name, for the registrations that watch a subtree: from
  // the entries for keys added or deleted, else as the database has it in the log's state.
  std::unordered_map<int64_t, int64_t> parents;
  for (const LogEntry& entry : entries)
    if (entry.what == KeyAdded || entry.what == KeyDeleted) parents[entry.key] = entry.parent;
  const auto parentOf = [&](int64_t id) {
    if (const auto it = parents.find(id); it != parents.end()) return it->second;
    sqlite3_stmt* stmt = FLogStmts[LogParent];
    sqlite3_bind_int64(stmt, 1, id);
    const int64_t parent = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_reset(stmt);
    parents[id] = parent;
    return parent;
  };
  // Whether key `id` is `top` or below it.
  const auto within = [&](int64_t id, int64_t top) {
    for (size_t depth = 0; id != 0 && depth <= MaxKeyDepth + 1; ++depth, id = parentOf(id))
      if (id == top) return true;
    return false;
  };
  const auto touches = [&](const Registration& reg, const LogEntry& entry) {
    switch (entry.what) {
      case ValueSet:
      case ValueDeleted:
        return (reg.filter & REG_NOTIFY_CHANGE_LAST_SET) &&
               (entry.key == reg.id || (reg.subtree && within(entry.key, reg.id)));
      case KeyAdded:
      case KeyDeleted:
        // The watched key deleted signals whatever the filter.
        if (entry.what == KeyDeleted && entry.key == reg.id) return true;
        return (reg.filter & REG_NOTIFY_CHANGE_NAME) &&
               (entry.parent == reg.id || (reg.subtree && within(entry.parent, reg.id)));
      default:
        return (reg.filter & REG_NOTIFY_CHANGE_ATTRIBUTES) &&
               (entry.key == reg.id || (reg.subtree && within(entry.key, reg.id)));
    }
  };
  std::vector<Registration> kept;
  for (const Registration& reg : FRegistrations) {
    bool hit = false;
    for (const LogEntry& entry : entries)
      if ((hit = touches(reg, entry))) break;
    if (hit)
      RegSetEvent(reg.event);
    else
      kept.push_back(reg);
  }
  FRegistrations.swap(kept);
}

void Store::SignalAll() {
  for (const Registration& reg : FRegistrations) RegSetEvent(reg.event);
  FRegistrations.clear();
}

LONG Store::Register(HKEY handle, int64_t id, bool subtree, uint32_t filter, EventObject* event) {
  if (const LONG code = LiveKey(*this, id); code != ERROR_SUCCESS) return code;
  // Every writer logs from now on, and the log is read up to now: only what is committed from
  // here on signals the registration.
  Listen();
  ReadLog();
  FRegistrations.push_back({handle, id, subtree, filter, event});
  // A store without a log (the earlier layout, a read-only file without its index) is followed
  // as well as it can be: any commit then signals everything.
  StartWatcher();
  return ERROR_SUCCESS;
}

void Store::HandleClosed(const void* handle) {
  std::vector<Registration> kept;
  for (const Registration& reg : FRegistrations) {
    if (reg.handle == handle)
      RegSetEvent(reg.event);
    else
      kept.push_back(reg);
  }
  FRegistrations.swap(kept);
}

void Store::EventClosed(const EventObject* event) {
  std::vector<Registration> kept;
  for (const Registration& reg : FRegistrations)
    if (reg.event != event) kept.push_back(reg);
  FRegistrations.swap(kept);
}

Store::WatchChannel::~WatchChannel() {
  if (inotify >= 0) close(inotify);
  if (control >= 0) close(control);
}

void Store::StartWatcher() {
  if (FWatcherPid == getpid() || !FDb) return;
  auto channel = std::make_shared<WatchChannel>();
  channel->inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  channel->control = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (channel->inotify < 0 || channel->control < 0) return;
  // The stand-in's thread finds the folders to watch itself: the store's may not exist yet.
  if (!FStandIn && inotify_add_watch(channel->inotify, FolderOf(FPath).c_str(), WatchedEvents) < 0)
    return;
  const uint64_t generation = ++FWatcherGeneration;
  try {
    if (FStandIn) {
      std::thread([this, channel, generation, path = FPath] {
        WaitForStore(channel, generation, path);
      }).detach();
    } else {
      const size_t slash = FPath.rfind('/');
      std::string name = slash == std::string::npos ? FPath : FPath.substr(slash + 1);
      std::thread([this, channel, generation, name = std::move(name)] {
        WatchLoop(channel, generation, name);
      }).detach();
    }
  } catch (...) {
    return;
  }
  FWatcherPid = getpid();
  FWatcher = std::move(channel);
}

void Store::WatchLoop(const std::shared_ptr<WatchChannel>& channel, uint64_t generation,
                      std::string name) {
  const int inotifyFd = channel->inotify, controlFd = channel->control;
  const std::string wal = name + "-wal";
  for (;;) {
    pollfd fds[2] = {{inotifyFd, POLLIN, 0}, {controlFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents) break;
    // Every event waiting, then one look: a commit writes the WAL file many times.
    if (!DrainEvents(inotifyFd, &name, &wal)) continue;
    // The header is looked at again for a little while, until it moves (a checkpoint writes the
    // files without a commit).
    bool stop = false;
    for (int wait = FirstLookAgainUs; wait <= LastLookAgainUs && !stop; wait *= 2) {
      {
        StoreLock lock(*this);
        if (FWatcherGeneration != generation) {
          stop = true;
          break;
        }
        // A fault armed by a test is for the test's own calls.
        if (seam::CurrentFault() != seam::Fault::None) break;
        if (!FHasLog) {
          SignalAll();  // no log to tell what changed
          break;
        }
        WalHeader now;
        if (!FCache.ReadHeader(&now) || !FLogHeaderValid || !(now == FLogHeader)) {
          ReadLog();
          break;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(wait));
    }
    if (stop) break;
  }
}

void Store::WaitForStore(const std::shared_ptr<WatchChannel>& channel, uint64_t generation,
                         std::string path) {
  // The store's folder, or while it is missing the nearest folder above it that exists, whose
  // events say that the next one down may be there now. Any event is worth a look: a look is a
  // few stat calls, and a database without tables is examined again only once it changed.
  const std::string folder = FolderOf(path);
  std::string watched;
  int watch = -1;
  for (bool first = true;; first = false) {
    std::string nearest = folder;
    for (struct stat st; stat(nearest.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);) {
      const std::string up = FolderOf(nearest);
      if (up == nearest) break;
      nearest = up;
    }
    if (nearest != watched || watch < 0) {
      if (watch >= 0) inotify_rm_watch(channel->inotify, watch);
      watch = inotify_add_watch(channel->inotify, nearest.c_str(),
                                WatchedEvents | IN_DELETE_SELF | IN_MOVE_SELF);
      watched = nearest;
    }
    // Looked at after the watch is set, so that whatever came before it is seen now. A file
    // that is not a store yet is looked at again for a little while: the commit that sets it up
    // may still be under way.
    bool stop = false;
    for (int wait = FirstLookAgainUs; wait <= LastLookAgainUs && !stop; wait *= 2) {
      {
        StoreLock lock(*this);
        if (FWatcherGeneration != generation || !FStandIn) {
          stop = true;
          break;
        }
        if (seam::CurrentFault() != seam::Fault::None) break;
        const Appeared appeared = StoreAppeared(first || wait > FirstLookAgainUs);
        if (appeared == Appeared::Yes) {
          // Everything that the store holds is news to every registration: they are signalled
          // as the stand-in goes (and this thread with it), and what registers next registers
          // in the store, its process listening there from then on.
          ForgetFile();
          Ensure();
          stop = true;
          break;
        }
        if (appeared == Appeared::No) break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(wait));
    }
    if (stop) return;
    // Without a watch (no folder could be watched) the path is looked at once a second.
    pollfd fds[2] = {{channel->inotify, POLLIN, 0}, {channel->control, POLLIN, 0}};
    while (poll(fds, 2, watch < 0 ? 1000 : -1) < 0)
      if (errno != EINTR) return;
    if (fds[1].revents) return;
    DrainEvents(channel->inotify, nullptr, nullptr);
  }
}

}  // namespace store

LONG RegCreateEvent(HEVENT* event) {
  if (!event) return ERROR_INVALID_PARAMETER;
  *event = nullptr;
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) return errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_CANTOPEN;
  *event = new (std::nothrow) EventObject{fd};
  if (!*event) {
    close(fd);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  return ERROR_SUCCESS;
}

void RegCloseEvent(HEVENT event) {
  if (!event) return;
  {
    store::Store& s = store::Store::Instance();
    store::StoreLock lock(s);
    s.EventClosed(event);
  }
  close(event->fd);
  delete event;
}

void RegSetEvent(HEVENT event) {
  if (!event) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(event->fd, &one, sizeof one);
}

void RegResetEvent(HEVENT event) {
  if (!event) return;
  uint64_t count = 0;
  [[maybe_unused]] const ssize_t n = read(event->fd, &count, sizeof count);
}

LONG RegWaitEvent(HEVENT event, int milliseconds) {
  if (!event) return ERROR_INVALID_HANDLE;
  pollfd fd{event->fd, POLLIN, 0};
  for (;;) {
    const int n = poll(&fd, 1, milliseconds < 0 ? -1 : milliseconds);
    if (n > 0) return ERROR_SUCCESS;
    if (n == 0) return WAIT_TIMEOUT;
    if (errno != EINTR) return ERROR_INVALID_HANDLE;
  }
}

intptr_t RegEventDescriptor(HEVENT event) { return event ? event->fd : -1; }

LONG RegNotifyChangeKeyValue(HKEY key, bool watchSubtree, uint32_t filter, HEVENT event,
                             bool asynchronous) {
  if ((filter & ~REG_LEGAL_CHANGE_FILTER) != 0 || (asynchronous && !event))
    return ERROR_INVALID_PARAMETER;
  HEVENT own = nullptr;
  if (!asynchronous) {
    if (const LONG code = RegCreateEvent(&own); code != ERROR_SUCCESS) return code;
  }
  LONG code;
  {
    store::Call call(store::CallKind::Read, key);
    code = call.Ready();
    if (code == ERROR_SUCCESS)
      code = call.S().Register(key, call.Id(), watchSubtree, filter, own ? own : event);
    // A watcher keeps its handle open and then waits, maybe for long: a read span begun by this
    // call would hold a read transaction all that time and keep every checkpoint from finishing.
    call.S().EndRead();
  }
  if (own) {
    if (code == ERROR_SUCCESS) RegWaitEvent(own, -1);
    RegCloseEvent(own);
  }
  return code;
}

}  // namespace vcl::regapi
