// What a debug build checks of the store each time the call lock is taken and given back
// (StoreLock): the rules that the essays of Store.h, Cache.h, ThreadCache.h and HandleTable.h
// state as true between any two calls. A broken one stops the program with its name, so that
// a test that drives the store into it fails at the call that broke it. Built without NDEBUG
// only: the declaration in Store.h is an empty inline function otherwise.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sqlite3.h>

#include "Store.h"

namespace vcl::regapi::store {

#ifndef NDEBUG
namespace {

[[noreturn]] void Broken(const char* rule, const char* when) {
  std::fprintf(stderr, "vellum store: invariant broken %s: %s\n", when, rule);
  std::fflush(stderr);
  std::abort();
}

// The cache as the last check found it, to hold its generation to its rules from one check to
// the next. Read and written only under the call lock.
struct CacheSeen {
  bool valid = false;
  uint64_t generation = 0;
  bool hasStamp = false;
  WalHeader stamp;
  size_t bytes = 0;
};
CacheSeen g_cacheSeen;

}  // namespace

void Store::CheckInvariants(const char* when) const {
  const auto require = [when](bool holds, const char* rule) {
    if (!holds) Broken(rule, when);
  };
  const WalWatch* const watch = FCache.Watch();

  // Closed: no connection, and nothing that only a connection has.
  if (!FDb) {
    for (sqlite3_stmt* stmt : FStmts) require(!stmt, "Closed: no statement is prepared");
    for (sqlite3_stmt* stmt : FPathStmts) require(!stmt, "Closed: no path statement is prepared");
    require(!FReadSpan && !FBatch && FSnapshots == 0, "Closed: no span, snapshot or batch");
    require(FBatchError == ERROR_SUCCESS, "Closed: no batch is doomed");
    require(!FStandIn && !FReadOnly, "Closed: neither a stand-in nor a read-only file");
    require(!watch && !FCache.HasStamp(), "Closed: the cache follows no WAL index");
    require(!FView.On(), "Closed: the threads' view is off");
  }

  // Span and Snapshot: the HoldRead statement is stepped and unfinished exactly while in one.
  sqlite3_stmt* const hold = FStmts[static_cast<size_t>(Sql::HoldRead)];
  require(FReadSpan == (hold && sqlite3_stmt_busy(hold)),
          "a read span is held exactly while its statement is stepped and unfinished");
  require(FSnapshots >= 0, "the snapshots' depth is never below zero");
  require(!(FReadSpan && FBatch), "there is no read span inside a batch");
  require(!FReadSpan || FSnapshots > 0 || HasHandles(),
          "a read span outlives its call only while handles are open or a snapshot holds it");
  require(FSnapshots == 0 || FBatch || FReadSpan, "a snapshot outside a batch holds a read span");
  require(!FKeptValid || FReadSpan, "a kept value exists only inside a read span");

  // Batch and Doomed; Idle and Span are in no SQLite transaction of their own.
  require(FBatchError == ERROR_SUCCESS || FBatch, "only a batch is doomed");
  if (FDb) {
    const bool inTransaction = !sqlite3_get_autocommit(FDb);
    require(FBatch || !inTransaction, "no write transaction is open between calls but a batch");
    require(!FBatch || FBatchError != ERROR_SUCCESS || inTransaction,
            "a batch that is not doomed holds its write transaction");
  }
  require(!FWriting, "no call's write is under way between calls");
  require(!watch || !watch->writeLocked || FBatch,
          "the write lock is held between calls only by a batch");

  // The handle table's own counts, and what names a handle.
  if (const char* rule = FHandles.Broken()) require(false, rule);
  for (const Registration& reg : FRegistrations)
    require(RootOfHandle(static_cast<HKEY>(const_cast<void*>(reg.handle)), nullptr) ||
                FHandles.Find(reg.handle),
            "a registration's handle is open or a root's");

  // The cache: its own rules, and its generation, which moves whenever it drops or replaces
  // anything or moves its stamp, and never goes back.
  if (const char* rule = FCache.Broken()) require(false, rule);
  require(FDb || !watch, "the cache follows a WAL index only while the connection is open");
  CacheSeen& seen = g_cacheSeen;
  const uint64_t generation = FCache.Generation();
  if (seen.valid) {
    require(generation >= seen.generation, "the cache's generation never goes back");
    if (generation == seen.generation) {
      require(FCache.HasStamp() == seen.hasStamp &&
                  (!seen.hasStamp || FCache.Stamp() == seen.stamp),
              "the cache's stamp moves only with its generation");
      require(FCache.Bytes() >= seen.bytes, "the cache drops nothing without a new generation");
    }
  }
  seen = {true, generation, FCache.HasStamp(), FCache.Stamp(), FCache.Bytes()};

  // The threads' view is on only where the cache itself could answer, and a generation that it
  // names is the cache's at the stamp it names. (A fault of the test seam armed since the view
  // was published is checked by every reader itself.)
  if (FView.On()) {
    const ReadersView::Seen& view = FView.Published();
    require(FDb && watch && watch->shm == view.shm,
            "the threads' view maps the connection's own WAL index");
    require(!FStandIn && !FReadOnly,
            "the threads' view is off for the stand-in and a read-only file");
    require(!FBatch, "the threads' view is off while a batch is open");
    require(!FWriting, "the threads' view is off while a write is under way");
    require(FSnapshots == 0, "the threads' view is off while a snapshot is open");
    require(view.generation <= generation, "the threads' view names a generation of the cache");
    require(view.generation != generation || (FCache.HasStamp() && FCache.Stamp() == view.stamp),
            "the threads' view names the stamp of the generation it names");
    require(FFolding == FoldRule::Letters || (FFoldingLookedValid && FFoldingLooked == view.stamp),
            "the threads' view is off for a store on the old folding rule not looked at since");
  }
}
#endif

}  // namespace vcl::regapi::store
