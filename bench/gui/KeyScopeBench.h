// The parts of bench_keyscope, which builds for Linux and for Windows: the two sections of
// 100,000 values, the measured press of "Display Registry", the process's peak memory; the rows
// of one very large value clicked in the tree, each run in a process of its own so that its
// peak memory is its own; and what differs between the platforms (the run's own registry, the
// child processes).
#pragma once

#include <functional>
#include <string>
#include <vector>

class TfrmKeyScopeMain;

namespace keyscope_bench {

constexpr int Values = 100000;

// Each value as it is written: its section ("Bench\Wide" or "Bench\Deep"), its key's path below
// the prefix, its name and its data.
using TValueSink = std::function<void(const std::string& Section, const std::string& Path,
                                      const std::string& Name, const std::string& Data)>;

// Writes the two sections of Values values each (text, integer and binary in turn) under
// Prefix in HKEY_CURRENT_USER, in one transaction: Bench\Wide holds 100 keys of 1,000 values,
// Bench\Deep 10,000 keys of 10 values in 100 groups of 100. Ends the process when a key cannot
// be made.
void Seed(const std::string& Prefix, const TValueSink& Sink = {});

// The run's own place for the values: on Linux a temporary folder with a store of its own
// (VELLUM_REGISTRY, for this process and its children) and the empty prefix; on Windows the
// registry itself, below the prefix "Software\VellumBench\PID\" of HKEY_CURRENT_USER, and a
// temporary folder for files. Both are named after the process.
struct TRunLocation {
  std::string Folder;
  std::string Prefix;
};
TRunLocation MakeRunLocation();
// Deletes the folder and, on Windows, the key below the prefix.
void RemoveRunLocation(const TRunLocation& Location);

// What the window system needs before the first window: on Linux the offscreen platform unless
// the environment names one.
void PrepareWindowSystem();

// Runs this program (Program: its argv[0]) again with Args and waits for it; its exit status,
// -1 when it could not be started or did not end normally.
int RunSelf(const std::string& Program, const std::vector<std::string>& Args);

// The process's peak memory so far in MB: the peak resident set on Linux, the peak working set
// on Windows.
double PeakMegabytes();

// The figures of one section's presses.
struct TWalks {
  std::vector<double> Seconds;  // start of the walk to the end of the tree's update, each press
  double HandlerMs = 0;         // the window's share, per press: its four handlers
  bool Complete = false;        // the tree holds every value
  int TreeNodes = 0;            // after the last press
};

// Presses "Display Registry" Presses times over Section (MaxLevels 9) and times each press from
// the start of the walk to the end of the tree's update, with the window's handlers timed on
// their own; the redraw that follows each press is not timed. BeforeEach, when given, runs
// before each press, untimed.
TWalks DisplayRegistry(TfrmKeyScopeMain& Form, const std::string& Section, int Presses,
                       const std::function<void()>& BeforeEach = {});

// A very large value for the memo: 4, 16 or 64 MiB of binary data, or a text of 50,000
// comma-separated items.
struct TMemoRow {
  const char* Name;  // as the command line names it
  bool Binary;
  int Size;  // bytes of binary data, or items of the list
};
extern const TMemoRow MemoRows[4];
// The row of that name, null when none.
const TMemoRow* FindMemoRow(const std::string& Name);

// Runs one row in this process: writes its value as "Data" under Prefix + "Bench\Memo" in
// HKEY_CURRENT_USER, makes and shows the KeyScope window, shows the key, clicks the value's
// node and times the click until the window has handled every event that waited (the memo
// filled and painted), then the user's scroll to the end of the memo. Prints one line and
// returns whether the memo holds every line of the value, the last as TVellum renders it.
bool RunMemoRow(int argc, char** argv, const std::string& Prefix, const TMemoRow& Row);

}  // namespace keyscope_bench
