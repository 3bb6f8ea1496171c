// "Display Registry" in the KeyScope window over a section of 100,000 values, on Linux over the
// embedded store (a store of the run's own) and on Windows over the registry itself (a key of
// the run's own in HKEY_CURRENT_USER, deleted at the end); one program for both.
//
// For each of the two sections of KeyScopeBench.h (wide: 100 keys of 1,000 values, deep:
// 10,000 keys of 10):
//   - the first press of a program: each in a process of its own, which makes and shows the
//     window and presses the button once (targets: under 300 ms on Linux, at most 5 s under
//     Wine);
//   - the press again, in one window that showed the section once before (its tree cleared
//     first, as the user sees it);
//   - on Linux, the same values read from a bare SQLite table and from a hash map, for the
//     ratios (the embedded store only: the registry of Windows has no such comparison).
// Each time runs from the start of the walk to the end of the tree's update; the window's
// share, its four handlers, is given apart. Peak memory targets: 150 MB on Linux, 200 MB on
// Windows.
//
// Then the memo rows of KeyScopeBench.h, each in a process of its own. `--sections` runs the
// sections alone, `--memo` the memo rows alone, `--runs=N` makes N processes of each first
// press (5 unless given).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sqlite3.h>
#endif

#include <vcl/gui/Forms.h>
#include <vcl/regapi/RegApi.h>

#include "KeyScopeBench.h"
#include "KeyScopeM.h"

namespace {

using namespace vcl::regapi;
using keyscope_bench::Values;
using Clock = std::chrono::steady_clock;

struct TSection {
  const char* Name;  // as the figures name it
  const char* Key;   // below the run's prefix
};
constexpr TSection Sections[] = {{"wide_100_keys_of_1000", "Bench\\Wide"},
                                 {"deep_10000_keys_of_10", "Bench\\Deep"}};

#ifdef _WIN32
constexpr double FirstPressTargetMs = 5000, PeakTargetMB = 200;
#else
constexpr double FirstPressTargetMs = 300, PeakTargetMB = 150;
#endif

// The median and the range of a few timings, in milliseconds.
struct TSpread {
  double Median = 0, Min = 0, Max = 0;
};

TSpread SpreadOf(std::vector<double> Ms) {
  TSpread spread;
  if (Ms.empty()) return spread;
  std::sort(Ms.begin(), Ms.end());
  const size_t n = Ms.size();
  spread.Median = n % 2 ? Ms[n / 2] : (Ms[n / 2 - 1] + Ms[n / 2]) / 2;
  spread.Min = Ms.front();
  spread.Max = Ms.back();
  return spread;
}

std::string OptionValue(int argc, char** argv, const std::string& Option) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind(Option + "=", 0) == 0) return arg.substr(Option.size() + 1);
  }
  return std::string();
}

bool HasOption(int argc, char** argv, const std::string& Option) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == Option) return true;
  return false;
}

// What one process's first press measured, as it hands it to the parent through a file: the
// press and the handlers in milliseconds, the tree's nodes, whether every value is in the tree,
// and the peak memory.
struct TFirstPress {
  double Ms = 0, HandlerMs = 0, PeakMB = 0;
  int TreeNodes = 0;
  bool Complete = false;
};

// The child: makes and shows the window, presses "Display Registry" once over Key, and writes
// what it measured to Result.
int RunFirstPress(int argc, char** argv, const std::string& Key, const std::string& Result) {
  keyscope_bench::TWalks walks;
  {
    vcl::TApplication application(argc, argv);
    vcl::Application->Initialize();
    vcl::Application->CreateForm<TfrmKeyScopeMain>(frmKeyScopeMain);
    frmKeyScopeMain->Show();
    vcl::Application->ProcessMessages();
    walks = keyscope_bench::DisplayRegistry(*frmKeyScopeMain, Key, 1);
  }
  std::ofstream out(Result, std::ios::trunc);
  out << 1000 * walks.Seconds.front() << ' ' << walks.HandlerMs << ' '
      << keyscope_bench::PeakMegabytes() << ' ' << walks.TreeNodes << ' ' << walks.Complete << '\n';
  return out ? 0 : 1;
}

// Runs Runs processes of the first press over Key, one after the other.
std::vector<TFirstPress> FirstPresses(const std::string& Program, const std::string& Key,
                                      const std::string& ResultFile, int Runs) {
  std::vector<TFirstPress> presses;
  for (int i = 0; i < Runs; ++i) {
    std::remove(ResultFile.c_str());
    if (keyscope_bench::RunSelf(Program, {"--first=" + Key, "--result=" + ResultFile}) != 0)
      continue;
    std::ifstream in(ResultFile);
    TFirstPress press;
    if (in >> press.Ms >> press.HandlerMs >> press.PeakMB >> press.TreeNodes >> press.Complete)
      presses.push_back(press);
  }
  std::remove(ResultFile.c_str());
  return presses;
}

#ifndef _WIN32
// The same data outside the store, on Linux: key path to (value name, data) in order, and the
// keys of each section in the order of the walk; and a bare table of SQLite holding them.
std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> Map;
std::map<std::string, std::vector<std::string>> SectionKeys;

void Keep(const std::string& section, const std::string& path, const std::string& name,
          const std::string& data) {
  auto& values = Map[path];
  if (values.empty()) SectionKeys[section].push_back(path);
  values.emplace_back(name, data);
}

class TBareTable {
 public:
  explicit TBareTable(const std::string& File) {
    if (sqlite3_open(File.c_str(), &FDb) != SQLITE_OK ||
        sqlite3_exec(FDb,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                     "CREATE TABLE settings(key TEXT, name TEXT, data BLOB, PRIMARY KEY(key, "
                     "name));"
                     "BEGIN",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "cannot set up the bare database\n");
      std::exit(1);
    }
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(FDb, "INSERT INTO settings VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
    for (const auto& [path, values] : Map)
      for (const auto& [name, data] : values) {
        sqlite3_bind_text(insert, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 3, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
      }
    sqlite3_finalize(insert);
    sqlite3_exec(FDb, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_prepare_v3(FDb, "SELECT name, data FROM settings WHERE key = ?1", -1,
                       SQLITE_PREPARE_PERSISTENT, &FKey, nullptr);
  }
  ~TBareTable() {
    sqlite3_finalize(FKey);
    sqlite3_close(FDb);
  }
  TBareTable(const TBareTable&) = delete;
  TBareTable& operator=(const TBareTable&) = delete;

  // The section's values, each name and data copied out as a handler would get them; returns
  // how many there were.
  int64_t ReadSection(const std::vector<std::string>& Keys, int64_t& Bytes) {
    int64_t values = 0;
    for (const std::string& path : Keys) {
      sqlite3_bind_text(FKey, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
      while (sqlite3_step(FKey) == SQLITE_ROW) {
        const std::string name(reinterpret_cast<const char*>(sqlite3_column_text(FKey, 0)),
                               static_cast<size_t>(sqlite3_column_bytes(FKey, 0)));
        const std::string data(static_cast<const char*>(sqlite3_column_blob(FKey, 1)),
                               static_cast<size_t>(sqlite3_column_bytes(FKey, 1)));
        Bytes += static_cast<int64_t>(name.size() + data.size());
        ++values;
      }
      sqlite3_reset(FKey);
    }
    return values;
  }

 private:
  sqlite3* FDb = nullptr;
  sqlite3_stmt* FKey = nullptr;
};

int64_t ReadMapSection(const std::vector<std::string>& Keys, int64_t& Bytes) {
  int64_t values = 0;
  for (const std::string& path : Keys) {
    for (const auto& [name, data] : Map.find(path)->second) {
      const std::string copyName = name, copyData = data;
      Bytes += static_cast<int64_t>(copyName.size() + copyData.size());
      ++values;
    }
  }
  return values;
}

// Where the reads' byte counts go, so that no read is left out.
volatile int64_t BytesRead = 0;

// Times Read over the section Rounds times; the median in milliseconds, or -1 when a round
// missed values.
template <class Read>
double TimeRead(int Rounds, Read read) {
  std::vector<double> ms;
  int64_t bytes = 0;
  for (int i = 0; i < Rounds; ++i) {
    const auto start = Clock::now();
    const int64_t values = read(bytes);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (values != Values) return -1;
  }
  BytesRead = bytes;
  return SpreadOf(ms).Median;
}
#endif

// The run's own place for the two sections: a store in a temporary folder on Linux, a key of
// its own under HKEY_CURRENT_USER on Windows. Removed when the run ends.
class TRunLocation {
 public:
  TRunLocation() : FLocation(keyscope_bench::MakeRunLocation()) {}
  ~TRunLocation() { keyscope_bench::RemoveRunLocation(FLocation); }
  TRunLocation(const TRunLocation&) = delete;
  TRunLocation& operator=(const TRunLocation&) = delete;
  const keyscope_bench::TRunLocation& Location() const { return FLocation; }

 private:
  keyscope_bench::TRunLocation FLocation;
};

int RunSections(int argc, char** argv, int Runs) {
  const TRunLocation run;
  const std::string& prefix = run.Location().Prefix;
#ifdef _WIN32
  std::printf("seeding HKEY_CURRENT_USER\\%s\n", prefix.c_str());
  keyscope_bench::Seed(prefix);
#else
  keyscope_bench::Seed(prefix, Keep);
  TBareTable bare(run.Location().Folder + "/bare.db");
#endif
  std::printf("seeded 2 x %d values; peak before the window: %.1f MB\n", Values,
              keyscope_bench::PeakMegabytes());
  std::fflush(stdout);

  int status = 0;
  std::map<std::string, std::vector<TFirstPress>> first;
  const std::string resultFile = run.Location().Folder + "/first-press.txt";
  for (const TSection& section : Sections) {
    first[section.Name] = FirstPresses(argv[0], prefix + section.Key, resultFile, Runs);
    if (first[section.Name].size() != static_cast<size_t>(Runs)) status = 1;
  }

  std::map<std::string, keyscope_bench::TWalks> again;
  {
    vcl::TApplication application(argc, argv);
    vcl::Application->Initialize();
    vcl::Application->CreateForm<TfrmKeyScopeMain>(frmKeyScopeMain);
    frmKeyScopeMain->Show();
    vcl::Application->ProcessMessages();
    for (const TSection& section : Sections) {
      keyscope_bench::DisplayRegistry(*frmKeyScopeMain, prefix + section.Key, 1);
      again[section.Name] =
          keyscope_bench::DisplayRegistry(*frmKeyScopeMain, prefix + section.Key, 3);
    }
  }
  const double peak = keyscope_bench::PeakMegabytes();

  std::printf("\n");
  for (const TSection& section : Sections) {
    const std::vector<TFirstPress>& presses = first[section.Name];
    std::vector<double> ms, handlerMs, peaks;
    bool complete = !presses.empty();
    for (const TFirstPress& press : presses) {
      ms.push_back(press.Ms);
      handlerMs.push_back(press.HandlerMs);
      peaks.push_back(press.PeakMB);
      complete = complete && press.Complete && press.TreeNodes == presses.front().TreeNodes;
    }
    const TSpread f = SpreadOf(ms);
    const keyscope_bench::TWalks& walks = again[section.Name];
    std::vector<double> againMs;
    for (double s : walks.Seconds) againMs.push_back(1000 * s);
    const TSpread a = SpreadOf(againMs);
    std::printf(
        "%s: first press %.0f ms (target < %.0f; min %.0f, max %.0f; %d processes), handlers "
        "%.0f ms; press again %.0f ms (min %.0f, max %.0f), handlers %.0f ms; peak %.1f MB "
        "(target < %.0f); %d tree nodes, %s\n",
        section.Name, f.Median, FirstPressTargetMs, f.Min, f.Max, static_cast<int>(presses.size()),
        SpreadOf(handlerMs).Median, a.Median, a.Min, a.Max, walks.HandlerMs,
        std::max(SpreadOf(peaks).Max, peak), PeakTargetMB,
        presses.empty() ? 0 : presses.front().TreeNodes,
        complete && walks.Complete ? "every value" : "VALUES MISSING");
    std::printf("  first presses:");
    for (double m : ms) std::printf(" %.0f", m);
    std::printf(" ms\n");
    if (!complete || !walks.Complete) status = 1;
#ifndef _WIN32
    const std::vector<std::string>& keys = SectionKeys[section.Key];
    const double bareMs =
        TimeRead(5, [&](int64_t& bytes) { return bare.ReadSection(keys, bytes); });
    const double mapMs = TimeRead(5, [&](int64_t& bytes) { return ReadMapSection(keys, bytes); });
    std::printf(
        "  bare SQLite %.1f ms, map %.1f ms; press again / map %.1f, press again / bare SQLite "
        "%.2f, bare SQLite / map %.1f\n",
        bareMs, mapMs, a.Median / mapMs, a.Median / bareMs, bareMs / mapMs);
#endif
  }
  std::fflush(stdout);
  return status;
}

// Each memo row in a child process of this program, one after the other.
int RunMemoRows(const char* Program) {
  int status = 0;
  std::fflush(stdout);  // what this process printed comes before the rows
  for (const keyscope_bench::TMemoRow& row : keyscope_bench::MemoRows) {
    if (keyscope_bench::RunSelf(Program, {std::string("--memo=") + row.Name}) != 0) {
      std::printf("memo/%s: FAILED\n", row.Name);
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  keyscope_bench::PrepareWindowSystem();
  const std::string memoRow = OptionValue(argc, argv, "--memo");
  if (!memoRow.empty()) {
    const keyscope_bench::TMemoRow* row = keyscope_bench::FindMemoRow(memoRow);
    if (!row) {
      std::fprintf(stderr, "no memo row %s\n", memoRow.c_str());
      return 1;
    }
    const TRunLocation run;
    return keyscope_bench::RunMemoRow(argc, argv, run.Location().Prefix, *row) ? 0 : 1;
  }
  const std::string firstKey = OptionValue(argc, argv, "--first");
  if (!firstKey.empty())
    return RunFirstPress(argc, argv, firstKey, OptionValue(argc, argv, "--result"));
  if (HasOption(argc, argv, "--memo")) return RunMemoRows(argv[0]);

  const std::string runs = OptionValue(argc, argv, "--runs");
  const int status =
      RunSections(argc, argv, runs.empty() ? 5 : std::max(1, std::atoi(runs.c_str())));
  if (HasOption(argc, argv, "--sections")) return status;
  return RunMemoRows(argv[0]) != 0 ? 1 : status;
}
