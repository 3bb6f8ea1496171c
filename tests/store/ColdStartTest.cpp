// A program's first read: from main() to the first value, a fresh process makes about the
// system calls that SQLite alone makes to open the same file and read one row. The store's
// own checks of its files and the opening of its connection are counted in a trace of the
// process, beside SQLite's in the same run, so that the figures hold on any machine.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "RegTestUtil.h"
#include "support/TempStore.h"

using namespace store_test;

namespace {

struct ColdRead {
  int calls = -1;      // system calls between the marks, -1 without a trace
  std::string output;  // the child's line: the data, the statements it prepared, the time
};

// Whether a line of the trace is a call of the memory allocator's or of the program's runtime
// (mapping memory, waking a thread), which a sanitizer's runtime makes many more of: not a
// look at the store's files.
bool MemoryCall(const std::string& line) {
  for (const char* name :
       {"mmap(", "munmap(", "mprotect(", "madvise(", "mremap(", "brk(", "futex("})
    if (line.find(name) != std::string::npos) return true;
  return false;
}

// Runs store_cold_read in `mode` under strace and counts the system calls of all its threads
// from its mark at the start of main() to its mark after the read, but for MemoryCall's.
ColdRead TraceColdRead(const vellum_test::TempStore& store, const char* mode) {
  ColdRead result;
  const std::string trace = (store.Dir() / "trace").string();
  const std::string out = (store.Dir() / "out").string();
  // (The leak checker of a sanitizer build cannot work under a tracer, and is not wanted here.)
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o '" + trace + "' '" +
                              COLD_READ + "' " + mode + " > '" + out + "' 2>/dev/null";
  static_cast<void>(std::system(command.c_str()));  // what it did is in the files
  std::ifstream lines(trace);
  std::string line;
  bool counting = false;
  int calls = 0;
  while (std::getline(lines, line)) {
    if (line.find("\"cold-read-begin\"") != std::string::npos) {
      counting = true;
    } else if (line.find("\"cold-read-end\"") != std::string::npos) {
      result.calls = calls;
      break;
    } else if (counting && line.find("resumed>") == std::string::npos &&
               line.find("+++") == std::string::npos && line.find("---") == std::string::npos &&
               !MemoryCall(line)) {
      ++calls;  // a call another thread interrupted shows twice: counted at its start
    }
  }
  std::getline(std::ifstream(out), result.output);
  return result;
}

bool HaveStrace() { return std::system("strace -V > /dev/null 2>&1") == 0; }

TEST(ColdStart, AFreshProcesssFirstReadMakesAboutTheSystemCallsOfSqliteAlone) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed (scripts/deps.sh installs it)";
  const struct {
    const char* name;
    bool othersHaveItOpen;  // this process keeps its connection to the store
    // How many more system calls than SQLite alone the store may make: a few above what it
    // makes, so that a new look at the files fails. It checks the file and its side files
    // before SQLite opens them (an lstat of each and the user's id: 5) and reads the file's
    // header by hand (4); SQLite's opens of its three files go through the store's check of
    // each descriptor (an fstat and the user's id: 6); examining the file and setting the
    // change log's cursor are read transactions of their own (some 5). A store that another
    // process has open adds the look at the locks of its -wal and -shm (8); the first read
    // that leaves a copy for its thread registers the process for memory barriers (1), and the
    // checks for a fork ask for the process id (3). Reached: 21 to 24 and 31; when the store
    // examined the file through a connection of its own, it made 59 more.
    int extra;
  } rows[] = {
      {"a store that no process has open", false, 26},
      {"a store that another process has open", true, 35},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    vellum_test::TempStore store;
    {
      Key key = MustCreate(CurrentUser(), "Cold");
      ASSERT_EQ(SetBytes(key.get(), "Value", REG_SZ, "warm"), ERROR_SUCCESS);
    }
    // The last connection closes: the store is the file alone, its setup folded into it.
    RegReconnect();
    if (row.othersHaveItOpen) {
      Key key;
      ASSERT_EQ(Open(CurrentUser(), "Cold", &key, Access::Read), ERROR_SUCCESS);
    }
    const ColdRead bare = TraceColdRead(store, "bare");
    const ColdRead ours = TraceColdRead(store, "store");
    if (bare.calls < 0 && ours.calls < 0)
      GTEST_SKIP() << "strace cannot trace a child here (ptrace not permitted)";
    ASSERT_EQ(bare.output.substr(0, 5), "warm ") << bare.output;
    ASSERT_EQ(ours.output.substr(0, 5), "warm ") << ours.output;
    ASSERT_GT(bare.calls, 0);
    EXPECT_LE(ours.calls, bare.calls + row.extra)
        << "SQLite alone: " << bare.calls << " system calls, the store: " << ours.calls;
    // A path lookup, the read span and the value: no statement prepared that the read does
    // not run, none twice.
    unsigned long long prepared = 0;
    ASSERT_EQ(std::sscanf(ours.output.c_str(), "warm %llu", &prepared), 1) << ours.output;
    EXPECT_LE(prepared, 3u) << ours.output;
    RegReconnect();
  }
}

}  // namespace
