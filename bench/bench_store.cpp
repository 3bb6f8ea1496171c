// The cost of one component call against the store, beside the same read and write done with a
// bare prepared SQLite statement on a simple table, in one run.
//
// The store holds 20,000 keys. TVellum::GetString and SetString each open the key of the
// value (four levels below the root), query it, read or write it and close the key again; the
// bare side reads or upserts one row of a name/value table (WAL, synchronous=NORMAL) in a
// database of the same size. The figures that matter are the ratios printed at the end
// (targets: at most 1.5 each).
//
// What the component's side does per call, for reading the figures: GetString is one key open
// (the whole four-level path in one statement) and three value queries (the component's type
// and size query, then TRegistry::ReadString's size query and its read), all in one SQLite
// read transaction, so SQLite's locks are taken once, as for the bare read. SetString is the
// key open and one query in a read transaction, then the write as a transaction of its own.
// BM_ApiOpenClose and BM_ApiOpenQueryReadClose show the registry API's share of it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <vcl/RegApi.h>
#include <vellum/Tvellum.h>

namespace {

using namespace vcl::regapi;

constexpr int Groups = 200;
constexpr int KeysPerGroup = 100;  // 200 x 100 = 20,000 keys
constexpr const char* SubKey = "Software\\Pelton\\TVellum\\Bench";
constexpr const char* ValueName = "SUBKEY";
const std::string Text = "Software\\Microsoft\\Windows\\CurrentVersion";

std::filesystem::path g_dir;
sqlite3* g_bare = nullptr;
sqlite3_stmt* g_bareRead = nullptr;
sqlite3_stmt* g_bareUpsert = nullptr;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench_store: %s failed\n", what);
    std::exit(1);
  }
}

void SetText(HKEY key, const std::string& name, const std::string& text) {
  Check(RegSetValue(key, name, REG_SZ, reinterpret_cast<const uint8_t*>(text.data()),
                    static_cast<uint32_t>(text.size())) == ERROR_SUCCESS,
        "filling the store");
}

// The store: 20,000 keys of two values each, and the key that the component reads.
void BuildStore() {
  setenv("VELLUM_REGISTRY", (g_dir / "registry.db").c_str(), 1);
  RegReconnect();
  Check(RegBeginTransaction() == ERROR_SUCCESS, "beginning the fill");
  for (int g = 0; g < Groups; ++g) {
    for (int k = 0; k < KeysPerGroup; ++k) {
      HKEY key = nullptr;
      const std::string path = "Software\\Fill\\G" + std::to_string(g) + "\\K" + std::to_string(k);
      Check(RegCreateKey(RootHandle(Root::CurrentUser), path, Access::All, &key) == ERROR_SUCCESS,
            "creating a key");
      SetText(key, "Name", path);
      SetText(key, "Other", Text);
      RegCloseKey(key);
    }
  }
  HKEY key = nullptr;
  Check(RegCreateKey(RootHandle(Root::CurrentUser), SubKey, Access::All, &key) == ERROR_SUCCESS,
        "creating the key");
  SetText(key, ValueName, Text);
  RegCloseKey(key);
  Check(RegCommitTransaction() == ERROR_SUCCESS, "committing the fill");
}

// The bare side: one table, as many rows as the store has keys, WAL and synchronous=NORMAL.
void BuildBare() {
  Check(sqlite3_open((g_dir / "bare.db").c_str(), &g_bare) == SQLITE_OK, "opening the bare database");
  Check(sqlite3_exec(g_bare,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                     "CREATE TABLE settings(name TEXT PRIMARY KEY, value BLOB);",
                     nullptr, nullptr, nullptr) == SQLITE_OK,
        "setting up the bare database");
  Check(sqlite3_prepare_v3(g_bare, "INSERT INTO settings(name, value) VALUES(?1, ?2)"
                           " ON CONFLICT(name) DO UPDATE SET value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &g_bareUpsert, nullptr) == SQLITE_OK,
        "preparing the upsert");
  Check(sqlite3_prepare_v3(g_bare, "SELECT value FROM settings WHERE name = ?1", -1,
                           SQLITE_PREPARE_PERSISTENT, &g_bareRead, nullptr) == SQLITE_OK,
        "preparing the read");
  sqlite3_exec(g_bare, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < Groups * KeysPerGroup; ++i) {
    const std::string name = "Fill\\" + std::to_string(i);
    sqlite3_bind_text(g_bareUpsert, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(g_bareUpsert, 2, Text.data(), static_cast<int>(Text.size()), SQLITE_TRANSIENT);
    Check(sqlite3_step(g_bareUpsert) == SQLITE_DONE, "filling the bare database");
    sqlite3_reset(g_bareUpsert);
  }
  sqlite3_exec(g_bare, "COMMIT", nullptr, nullptr, nullptr);
}

const std::string BareName = std::string(SubKey) + "\\" + ValueName;

void BareUpsert(const std::string& value) {
  sqlite3_bind_text(g_bareUpsert, 1, BareName.data(), static_cast<int>(BareName.size()), SQLITE_STATIC);
  sqlite3_bind_blob(g_bareUpsert, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  Check(sqlite3_step(g_bareUpsert) == SQLITE_DONE, "the bare upsert");
  sqlite3_reset(g_bareUpsert);
}

void BM_BareRead(benchmark::State& state) {
  BareUpsert(Text);
  size_t bytes = 0;
  for (auto _ : state) {
    sqlite3_bind_text(g_bareRead, 1, BareName.data(), static_cast<int>(BareName.size()), SQLITE_STATIC);
    if (sqlite3_step(g_bareRead) == SQLITE_ROW) {
      const std::string value(static_cast<const char*>(sqlite3_column_blob(g_bareRead, 0)),
                              static_cast<size_t>(sqlite3_column_bytes(g_bareRead, 0)));
      bytes = value.size();
      benchmark::DoNotOptimize(value.data());
    }
    sqlite3_reset(g_bareRead);
  }
  if (bytes != Text.size()) state.SkipWithError("the bare read found no value");
}

void BM_BareUpsert(benchmark::State& state) {
  const std::string values[2] = {Text + "1", Text + "2"};
  int i = 0;
  for (auto _ : state) BareUpsert(values[i++ & 1]);
}

void BM_GetString(benchmark::State& state) {
  vellum::TVellum v(nullptr);
  v.SetSubKey(SubKey);
  std::string value;
  for (auto _ : state) {
    value = v.GetString(ValueName, "");
    benchmark::DoNotOptimize(value.data());
  }
  if (value != Text) state.SkipWithError("GetString did not read the value");
}

void BM_SetString(benchmark::State& state) {
  vellum::TVellum v(nullptr);
  v.SetSubKey(SubKey);
  const std::string values[2] = {Text + "1", Text + "2"};
  int i = 0;
  for (auto _ : state) v.SetString(ValueName, values[i++ & 1]);
  if (v.GetString(ValueName, "") != values[(i - 1) & 1]) state.SkipWithError("SetString did not write");
  v.SetString(ValueName, Text);
}

// The steps of a GetString through the registry API, for finding where the time goes.
void BM_ApiOpenClose(benchmark::State& state) {
  for (auto _ : state) {
    HKEY key = nullptr;
    if (RegOpenKey(RootHandle(Root::CurrentUser), SubKey, Access::All, &key) != ERROR_SUCCESS)
      state.SkipWithError("open failed");
    RegCloseKey(key);
  }
}

void BM_ApiOpenQueryReadClose(benchmark::State& state) {
  uint8_t buffer[256];
  for (auto _ : state) {
    HKEY key = nullptr;
    if (RegOpenKey(RootHandle(Root::CurrentUser), SubKey, Access::All, &key) != ERROR_SUCCESS)
      state.SkipWithError("open failed");
    uint32_t type = 0, size = 0;
    RegQueryValue(key, ValueName, &type, nullptr, &size);
    size = sizeof buffer;
    RegQueryValue(key, ValueName, &type, buffer, &size);
    RegCloseKey(key);
    benchmark::DoNotOptimize(buffer);
  }
}

// Five runs of each, the median counts: the machine is shared and noisy.
BENCHMARK(BM_BareRead)->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GetString)->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareUpsert)->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SetString)->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ApiOpenClose)->MinTime(0.3);
BENCHMARK(BM_ApiOpenQueryReadClose)->MinTime(0.3);

// Remembers each benchmark's median time per call for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Times;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        Times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
};

void PrintRatio(const RatioReporter& reporter, const char* label, const char* ours, const char* bare) {
  const auto a = reporter.Times.find(ours);
  const auto b = reporter.Times.find(bare);
  if (a == reporter.Times.end() || b == reporter.Times.end() || b->second <= 0) return;
  std::printf("%s: %.2f (target <= 1.50; medians %.0f ns / %.0f ns)\n", label,
              a->second / b->second, a->second, b->second);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  char pattern[] = "/tmp/vellum-bench-store-XXXXXX";
  Check(mkdtemp(pattern) != nullptr, "making a temporary folder");
  g_dir = pattern;
  BuildStore();
  BuildBare();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatio(reporter, "TVellum GetString / bare SQLite read, time per call", "BM_GetString", "BM_BareRead");
  PrintRatio(reporter, "TVellum SetString / bare SQLite upsert, time per call", "BM_SetString", "BM_BareUpsert");
  benchmark::Shutdown();
  sqlite3_finalize(g_bareRead);
  sqlite3_finalize(g_bareUpsert);
  sqlite3_close(g_bare);
  RegReconnect();
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
  return 0;
}
