// "Display Registry" in the KeyScope window over a section of 100,000 values: the time from the
// start of the walk to the end of the tree's update, and the process's peak memory after it.
// Targets: under 0.3 s a walk, under 150 MB peak.
//
// Two sections of 100,000 values each (text, integer and binary in turn), in a store of the
// benchmark's own in a temporary folder: Bench\Wide holds 100 keys of 1,000 values, Bench\Deep
// 10,000 keys of 10 values in 100 groups of 100.
//
// Beside each, for scale, the same section read without the window: from an in-memory hash map
// of the same data (key path to its values' names and data), and from a bare SQLite table of
// (key path, name, data) rows with one prepared query per key. The ratios are printed at the
// end.
//
// Then the memo: a very large value clicked in the tree (4, 16 and 64 MiB of binary data, and a
// text of 50,000 comma-separated items), each row in a process of its own: the time until the
// window is usable again and the process's peak memory. Targets for 64 MiB: usable within 5 s,
// under 1.5 GiB peak. `--memo` runs these rows alone, `--memo=ROW` one row in this process.
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include <vcl/gui/Forms.h>
#include <vcl/RegApi.h>

#include "KeyScopeBench.h"
#include "KeyScopeM.h"

namespace {

using namespace vcl::regapi;
using keyscope_bench::Values;

// The same data outside the store: key path to (value name, data) in order, and the keys of
// each section in the order of the walk.
std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> Map;
std::map<std::string, std::vector<std::string>> SectionKeys;
sqlite3* BareDb = nullptr;
sqlite3_stmt* BareKey = nullptr;

void Keep(const std::string& section, const std::string& path, const std::string& name,
          const std::string& data) {
  auto& values = Map[path];
  if (values.empty()) SectionKeys[section].push_back(path);
  values.emplace_back(name, data);
}

void SeedBare(const std::filesystem::path& file) {
  if (sqlite3_open(file.c_str(), &BareDb) != SQLITE_OK ||
      sqlite3_exec(BareDb,
                   "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                   "CREATE TABLE settings(key TEXT, name TEXT, data BLOB, PRIMARY KEY(key, name));"
                   "BEGIN",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot set up the bare database\n");
    std::exit(1);
  }
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(BareDb, "INSERT INTO settings VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
  for (const auto& [path, values] : Map)
    for (const auto& [name, data] : values) {
      sqlite3_bind_text(insert, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
      sqlite3_bind_blob(insert, 3, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
  sqlite3_finalize(insert);
  sqlite3_exec(BareDb, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_prepare_v3(BareDb, "SELECT name, data FROM settings WHERE key = ?1", -1,
                     SQLITE_PREPARE_PERSISTENT, &BareKey, nullptr);
}

// The section's values read from the map and from the bare table, each name and data copied
// out as a handler would get them.
void BM_MapSection(benchmark::State& state, const char* section) {
  const std::vector<std::string>& keys = SectionKeys[section];
  int64_t values = 0, bytes = 0;
  for (auto _ : state) {
    values = 0;
    for (const std::string& path : keys) {
      for (const auto& [name, data] : Map.find(path)->second) {
        const std::string copyName = name, copyData = data;
        bytes += static_cast<int64_t>(copyName.size() + copyData.size());
        ++values;
      }
    }
  }
  benchmark::DoNotOptimize(bytes);
  if (values != Values) state.SkipWithError("the map does not hold every value");
}
BENCHMARK_CAPTURE(BM_MapSection, wide_100_keys_of_1000, "Bench\\Wide")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapSection, deep_10000_keys_of_10, "Bench\\Deep")
    ->Unit(benchmark::kMillisecond);

void BM_BareSection(benchmark::State& state, const char* section) {
  const std::vector<std::string>& keys = SectionKeys[section];
  int64_t values = 0, bytes = 0;
  for (auto _ : state) {
    values = 0;
    for (const std::string& path : keys) {
      sqlite3_bind_text(BareKey, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
      while (sqlite3_step(BareKey) == SQLITE_ROW) {
        const std::string name(reinterpret_cast<const char*>(sqlite3_column_text(BareKey, 0)),
                               static_cast<size_t>(sqlite3_column_bytes(BareKey, 0)));
        const std::string data(static_cast<const char*>(sqlite3_column_blob(BareKey, 1)),
                               static_cast<size_t>(sqlite3_column_bytes(BareKey, 1)));
        bytes += static_cast<int64_t>(name.size() + data.size());
        ++values;
      }
      sqlite3_reset(BareKey);
    }
  }
  benchmark::DoNotOptimize(bytes);
  if (values != Values) state.SkipWithError("the bare table does not hold every value");
}
BENCHMARK_CAPTURE(BM_BareSection, wide_100_keys_of_1000, "Bench\\Wide")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSection, deep_10000_keys_of_10, "Bench\\Deep")
    ->Unit(benchmark::kMillisecond);

// Remembers each benchmark's time per iteration and its counters for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Times;  // milliseconds per iteration
  std::map<std::string, double> PeakMB;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      Times[run.benchmark_name()] = run.GetAdjustedRealTime();
      const auto peak = run.counters.find("peak_rss_MB");
      if (peak != run.counters.end()) PeakMB[run.benchmark_name()] = peak->second;
    }
  }
};

void PrintRatios(const RatioReporter& reporter) {
  std::printf("\n");
  for (const char* section : {"wide_100_keys_of_1000", "deep_10000_keys_of_10"}) {
    const auto find = [&](const std::map<std::string, double>& table, const std::string& bench) {
      for (const std::string& name :
           {bench + "/" + section + "/iterations:3/manual_time", bench + "/" + section}) {
        const auto it = table.find(name);
        if (it != table.end()) return it->second;
      }
      return 0.0;
    };
    const double again = find(reporter.Times, "BM_DisplayRegistry"),
                 first = find(reporter.Times, "BM_DisplayRegistryFirst"),
                 map = find(reporter.Times, "BM_MapSection"),
                 bare = find(reporter.Times, "BM_BareSection");
    std::printf(
        "%s: Display Registry %.1f ms (target < 300), its first press %.1f ms; "
        "bare SQLite %.1f ms, map %.1f ms; peak %.1f MB (target < 150)\n",
        section, again, first, bare, map, find(reporter.PeakMB, "BM_DisplayRegistry"));
    if (map > 0 && bare > 0)
      std::printf(
          "  Display Registry / map %.1f, Display Registry / bare SQLite %.2f, bare SQLite / map %.1f\n",
          again / map, again / bare, bare / map);
  }
}

// Every press of each benchmark, for the medians and ranges at the end.
std::map<std::string, keyscope_bench::TWalks> Presses;

// `first`: every press is the first of the program, on a store just opened; otherwise the
// section was shown once before, untimed, as when the user presses the button again.
void DisplayRegistry(benchmark::State& state, const char* section, bool first) {
  TfrmKeyScopeMain& form = *frmKeyScopeMain;
  if (!first) keyscope_bench::DisplayRegistry(form, section, 1);
  keyscope_bench::TWalks& all =
      Presses[std::string(first ? "DisplayRegistryFirst/" : "DisplayRegistry/") + section];
  double handlerMs = 0;
  bool complete = true;
  for (auto _ : state) {
    const keyscope_bench::TWalks walks =
        keyscope_bench::DisplayRegistry(form, section, 1,
                                        first ? [] { RegReconnect(); } : std::function<void()>());
    state.SetIterationTime(walks.Seconds.front());
    all.Seconds.push_back(walks.Seconds.front());
    handlerMs += walks.HandlerMs;
    complete = complete && walks.Complete;
  }
  all.HandlerMs = handlerMs / static_cast<double>(state.iterations());
  all.Complete = complete;
  all.TreeNodes = form.Tree->Items().Count();
  state.counters["handlers_ms_per_walk"] = all.HandlerMs;
  if (!complete) {
    state.SkipWithError("the tree does not hold every value");
    return;
  }
  state.counters["values"] = form.ValuePaths().Count();
  state.counters["tree_nodes"] = form.Tree->Items().Count();
  state.counters["peak_rss_MB"] = keyscope_bench::PeakMegabytes();
}
void BM_DisplayRegistry(benchmark::State& state, const char* section) {
  DisplayRegistry(state, section, false);
}
void BM_DisplayRegistryFirst(benchmark::State& state, const char* section) {
  DisplayRegistry(state, section, true);
}
BENCHMARK_CAPTURE(BM_DisplayRegistryFirst, wide_100_keys_of_1000, "Bench\\Wide")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_DisplayRegistryFirst, deep_10000_keys_of_10, "Bench\\Deep")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_DisplayRegistry, wide_100_keys_of_1000, "Bench\\Wide")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_DisplayRegistry, deep_10000_keys_of_10, "Bench\\Deep")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Each memo row in a child process of this program, one after the other.
int RunMemoRows() {
  int status = 0;
  std::fflush(stdout);  // what this process printed comes before the rows
  for (const keyscope_bench::TMemoRow& row : keyscope_bench::MemoRows) {
    std::string program = "/proc/self/exe", option = std::string("--memo=") + row.Name;
    char* args[] = {program.data(), option.data(), nullptr};
    pid_t child = 0;
    int childStatus = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, args, environ) != 0 ||
        waitpid(child, &childStatus, 0) != child || !WIFEXITED(childStatus) ||
        WEXITSTATUS(childStatus) != 0) {
      std::printf("memo/%s: FAILED\n", row.Name);
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string memoOption = argc > 1 ? argv[1] : "";
  if (memoOption == "--memo") return RunMemoRows();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench_keyscope." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("VELLUM_REGISTRY", (dir / "registry.db").c_str(), 1);
  RegReconnect();
  if (memoOption.rfind("--memo=", 0) == 0) {
    const keyscope_bench::TMemoRow* row = keyscope_bench::FindMemoRow(memoOption.substr(7));
    const bool done = row && keyscope_bench::RunMemoRow(argc, argv, "", *row);
    if (!row) std::fprintf(stderr, "no memo row %s\n", memoOption.c_str());
    RegReconnect();
    std::filesystem::remove_all(dir);
    return done ? 0 : 1;
  }
  keyscope_bench::Seed("", Keep);
  SeedBare(dir / "bare.db");
  std::printf("seeded 2 x %d values; peak before the window: %.1f MB\n", Values,
              keyscope_bench::PeakMegabytes());

  int status = 0;
  {
    vcl::TApplication application(argc, argv);
    vcl::Application->Initialize();
    vcl::Application->CreateForm<TfrmKeyScopeMain>(frmKeyScopeMain);
    frmKeyScopeMain->Show();
    vcl::Application->ProcessMessages();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
      status = 1;
    else {
      RatioReporter reporter;
      benchmark::RunSpecifiedBenchmarks(&reporter);
      PrintRatios(reporter);
      for (const auto& [name, walks] : Presses) keyscope_bench::PrintWalks(name, walks);
    }
    benchmark::Shutdown();
  }
  sqlite3_finalize(BareKey);
  sqlite3_close(BareDb);
  RegReconnect();
  std::filesystem::remove_all(dir);
  if (RunMemoRows() != 0) status = 1;
  return status;
}
