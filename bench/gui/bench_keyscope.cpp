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
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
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

#include "KeyScopeM.h"

namespace {

using namespace vcl::regapi;
using Clock = std::chrono::steady_clock;

constexpr int kValues = 100000;

// The same data outside the store: key path to (value name, data) in order, and the keys of
// each section in the order of the walk.
std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> g_map;
std::map<std::string, std::vector<std::string>> g_sectionKeys;
sqlite3* g_bare = nullptr;
sqlite3_stmt* g_bareKey = nullptr;

void WriteValues(HKEY key, const std::string& path, int count, int seed) {
  auto& mapped = g_map[path];
  for (int v = 0; v < count; ++v) {
    const std::string ident = "Value" + std::to_string(v);
    std::string bytesOut;
    switch (v % 3) {
      case 0: {
        const std::string text =
            "text of value " + std::to_string(v) + " in key " + std::to_string(seed);
        RegSetValue(key, ident, REG_SZ, reinterpret_cast<const uint8_t*>(text.c_str()),
                    static_cast<uint32_t>(text.size() + 1));
        bytesOut.assign(text.c_str(), text.size() + 1);
        break;
      }
      case 1: {
        const int32_t n = seed * 1000 + v;
        RegSetValue(key, ident, REG_DWORD, reinterpret_cast<const uint8_t*>(&n), 4);
        bytesOut.assign(reinterpret_cast<const char*>(&n), 4);
        break;
      }
      default: {
        uint8_t bytes[16];
        for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(v + i);
        RegSetValue(key, ident, REG_BINARY, bytes, sizeof bytes);
        bytesOut.assign(reinterpret_cast<const char*>(bytes), sizeof bytes);
        break;
      }
    }
    mapped.emplace_back(ident, std::move(bytesOut));
  }
}

HKEY Create(const std::string& path) {
  HKEY key = nullptr;
  if (RegCreateKey(RootHandle(Root::CurrentUser), path, Access::All, &key) != ERROR_SUCCESS) {
    std::fprintf(stderr, "cannot create %s\n", path.c_str());
    std::exit(1);
  }
  return key;
}

void Seed() {
  RegBeginTransaction();
  for (int k = 0; k < 100; ++k) {
    const std::string path = "Bench\\Wide\\K" + std::to_string(k);
    HKEY key = Create(path);
    WriteValues(key, path, 1000, k);
    RegCloseKey(key);
    g_sectionKeys["Bench\\Wide"].push_back(path);
  }
  for (int g = 0; g < 100; ++g)
    for (int k = 0; k < 100; ++k) {
      const std::string path = "Bench\\Deep\\G" + std::to_string(g) + "\\K" + std::to_string(k);
      HKEY key = Create(path);
      WriteValues(key, path, 10, g * 100 + k);
      RegCloseKey(key);
      g_sectionKeys["Bench\\Deep"].push_back(path);
    }
  RegCommitTransaction();
}

void SeedBare(const std::filesystem::path& file) {
  if (sqlite3_open(file.c_str(), &g_bare) != SQLITE_OK ||
      sqlite3_exec(g_bare,
                   "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                   "CREATE TABLE settings(key TEXT, name TEXT, data BLOB, PRIMARY KEY(key, name));"
                   "BEGIN",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot set up the bare database\n");
    std::exit(1);
  }
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(g_bare, "INSERT INTO settings VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
  for (const auto& [path, values] : g_map)
    for (const auto& [name, data] : values) {
      sqlite3_bind_text(insert, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
      sqlite3_bind_blob(insert, 3, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
  sqlite3_finalize(insert);
  sqlite3_exec(g_bare, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_prepare_v3(g_bare, "SELECT name, data FROM settings WHERE key = ?1", -1,
                     SQLITE_PREPARE_PERSISTENT, &g_bareKey, nullptr);
}

// The section's values read from the map and from the bare table, each name and data copied
// out as a handler would get them.
void BM_MapSection(benchmark::State& state, const char* section) {
  const std::vector<std::string>& keys = g_sectionKeys[section];
  int64_t values = 0, bytes = 0;
  for (auto _ : state) {
    values = 0;
    for (const std::string& path : keys) {
      for (const auto& [name, data] : g_map.find(path)->second) {
        const std::string copyName = name, copyData = data;
        bytes += static_cast<int64_t>(copyName.size() + copyData.size());
        ++values;
      }
    }
  }
  benchmark::DoNotOptimize(bytes);
  if (values != kValues) state.SkipWithError("the map does not hold every value");
}
BENCHMARK_CAPTURE(BM_MapSection, wide_100_keys_of_1000, "Bench\\Wide")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapSection, deep_10000_keys_of_10, "Bench\\Deep")
    ->Unit(benchmark::kMillisecond);

void BM_BareSection(benchmark::State& state, const char* section) {
  const std::vector<std::string>& keys = g_sectionKeys[section];
  int64_t values = 0, bytes = 0;
  for (auto _ : state) {
    values = 0;
    for (const std::string& path : keys) {
      sqlite3_bind_text(g_bareKey, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
      while (sqlite3_step(g_bareKey) == SQLITE_ROW) {
        const std::string name(reinterpret_cast<const char*>(sqlite3_column_text(g_bareKey, 0)),
                               static_cast<size_t>(sqlite3_column_bytes(g_bareKey, 0)));
        const std::string data(static_cast<const char*>(sqlite3_column_blob(g_bareKey, 1)),
                               static_cast<size_t>(sqlite3_column_bytes(g_bareKey, 1)));
        bytes += static_cast<int64_t>(name.size() + data.size());
        ++values;
      }
      sqlite3_reset(g_bareKey);
    }
  }
  benchmark::DoNotOptimize(bytes);
  if (values != kValues) state.SkipWithError("the bare table does not hold every value");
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

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes on Linux
}

// `first`: every press is the first of the program, on a store just opened; otherwise the
// section was shown once before, untimed, as when the user presses the button again.
void DisplayRegistry(benchmark::State& state, const char* section, bool first) {
  TfrmKeyScopeMain& form = *frmKeyScopeMain;
  form.edSubKey->SetText(section);
  form.edLevels->SetText("9");
  // Time stamps at the start of the walk and right after the form's end of update.
  Clock::time_point started, ended;
  auto before = form.Vellum2->OnBeforeGetAll();
  Clock::duration inHandlers{};  // the window's share: the time spent in its four handlers
  form.Vellum2->SetOnBeforeGetAll([&, before](vcl::TObject* Sender) {
    started = Clock::now();
    before(Sender);
    inHandlers += Clock::now() - started;
  });
  auto after = form.Vellum2->OnAfterGetAll();
  form.Vellum2->SetOnAfterGetAll([&, after](vcl::TObject* Sender) {
    const auto t0 = Clock::now();
    after(Sender);
    ended = Clock::now();
    inHandlers += ended - t0;
  });
  auto level = form.Vellum2->OnGetAllNewLevel();
  form.Vellum2->SetOnGetAllNewLevel(
      [&, level](vcl::TObject* Sender, const std::string& Key, int32_t Level, bool& Continue) {
        const auto t0 = Clock::now();
        level(Sender, Key, Level, Continue);
        inHandlers += Clock::now() - t0;
      });
  auto value = form.Vellum2->OnGetAll();
  form.Vellum2->SetOnGetAll([&, value](vcl::TObject* Sender, const std::string& Key, int32_t Level,
                                       const std::string& Ident, const std::string& Value,
                                       bool& Continue) {
    const auto t0 = Clock::now();
    value(Sender, Key, Level, Ident, Value, Continue);
    inHandlers += Clock::now() - t0;
  });
  if (!first) {
    form.btnDisplayClick(form.btnDisplay);
    vcl::Application->ProcessMessages();
  }
  for (auto _ : state) {
    if (first) RegReconnect();
    form.btnDisplayClick(form.btnDisplay);
    state.SetIterationTime(std::chrono::duration<double>(ended - started).count());
    // The one redraw that the end of the update asked for.
    vcl::Application->ProcessMessages();
  }
  form.Vellum2->SetOnBeforeGetAll(before);
  form.Vellum2->SetOnAfterGetAll(after);
  form.Vellum2->SetOnGetAllNewLevel(level);
  form.Vellum2->SetOnGetAll(value);
  state.counters["handlers_ms_per_walk"] =
      std::chrono::duration<double, std::milli>(inHandlers).count() /
      static_cast<double>(state.iterations());
  if (form.ValuePaths().Count() != kValues) {
    state.SkipWithError("the tree does not hold every value");
    return;
  }
  state.counters["values"] = form.ValuePaths().Count();
  state.counters["tree_nodes"] = form.Tree->Items().Count();
  state.counters["peak_rss_MB"] = PeakMegabytes();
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

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench_keyscope." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("VELLUM_REGISTRY", (dir / "registry.db").c_str(), 1);
  RegReconnect();
  Seed();
  SeedBare(dir / "bare.db");
  std::printf("seeded 2 x %d values; peak before the window: %.1f MB\n", kValues, PeakMegabytes());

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
    }
    benchmark::Shutdown();
  }
  sqlite3_finalize(g_bareKey);
  sqlite3_close(g_bare);
  RegReconnect();
  std::filesystem::remove_all(dir);
  return status;
}
