// The cost of one component call against the store, beside the same read and write done with a
// bare prepared SQLite statement on a simple table and with an in-memory hash map of the same
// data, in one run.
//
// The store holds 20,000 keys. TVellum::GetString and SetString each open the key of the
// value (four levels below the root), query it, read or write it and close the key again; the
// bare side reads or upserts one row of a name/value table (WAL, synchronous=NORMAL) in a
// database of the same size; the map side finds or assigns one entry of a
// std::unordered_map<std::string, std::string> keyed by the value's composite name, holding
// every value of the store. Reads come twice: the same value over and over, and a different
// key's value each time (random order over all 20,000 keys). The ratios printed at the end are
// what matters (targets: GetString at most 2x the map, also right after another process changed
// another value; SetString at most 1.5x the bare upsert).
//
// What the component's side does per call, for reading the figures: GetString is one registry
// call that opens the key, reads the value whole and closes the key again (RegReadValue). Once
// the value was read, the store's cache answers it: no statement, no SQLite lock and no system
// call, only one look at SQLite's WAL-index header. SetString is the key opened, then the write
// as a transaction of its own. BM_ApiOpenClose, BM_ApiOpenQueryReadClose and BM_ApiReadValue
// show the registry API's share: the three calls of other reads, and the one of GetString.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "Ratios.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <thread>
#include <vector>

#include <vcl/RegApi.h>
#include <vellum/Tvellum.h>

namespace {

using namespace vcl::regapi;

constexpr int Groups = 200;
constexpr int KeysPerGroup = 100;  // 200 x 100 = 20,000 keys
constexpr const char* SubKey = "Software\\Pelton\\TVellum\\Bench";
constexpr const char* ValueName = "SUBKEY";
const std::string Text = "Software\\Microsoft\\Windows\\CurrentVersion";

std::filesystem::path Dir;
// The same data as the store, in memory: composite name (key path and value name) to data.
std::unordered_map<std::string, std::string> Map;
// The composite names of the 20,000 "Name" values (relative to Software), in a fixed random
// order, for the reads that hop from key to key.
std::vector<std::string> RandomNames;
sqlite3* BareDb = nullptr;
sqlite3_stmt* BareReadStatement = nullptr;
sqlite3_stmt* BareUpsertStatement = nullptr;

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
  setenv("VELLUM_REGISTRY", (Dir / "registry.db").c_str(), 1);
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
      Map[path + "\\Name"] = path;
      Map[path + "\\Other"] = Text;
      RandomNames.push_back("Fill\\G" + std::to_string(g) + "\\K" + std::to_string(k) + "\\Name");
    }
  }
  HKEY key = nullptr;
  Check(RegCreateKey(RootHandle(Root::CurrentUser), SubKey, Access::All, &key) == ERROR_SUCCESS,
        "creating the key");
  SetText(key, ValueName, Text);
  RegCloseKey(key);
  Check(RegCommitTransaction() == ERROR_SUCCESS, "committing the fill");
  Map[std::string(SubKey) + "\\" + ValueName] = Text;
  // A fixed shuffle (a linear congruential generator), the same in every run.
  uint64_t seed = 12345;
  for (size_t i = RandomNames.size(); i > 1; --i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    std::swap(RandomNames[i - 1], RandomNames[(seed >> 33) % i]);
  }
}

// The bare side: one table, as many rows as the store has keys, WAL and synchronous=NORMAL.
void BuildBare() {
  Check(sqlite3_open((Dir / "bare.db").c_str(), &BareDb) == SQLITE_OK, "opening the bare database");
  Check(sqlite3_exec(BareDb,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                     "CREATE TABLE settings(name TEXT PRIMARY KEY, value BLOB);",
                     nullptr, nullptr, nullptr) == SQLITE_OK,
        "setting up the bare database");
  Check(sqlite3_prepare_v3(BareDb,
                           "INSERT INTO settings(name, value) VALUES(?1, ?2)"
                           " ON CONFLICT(name) DO UPDATE SET value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &BareUpsertStatement,
                           nullptr) == SQLITE_OK,
        "preparing the upsert");
  Check(sqlite3_prepare_v3(BareDb, "SELECT value FROM settings WHERE name = ?1", -1,
                           SQLITE_PREPARE_PERSISTENT, &BareReadStatement, nullptr) == SQLITE_OK,
        "preparing the read");
  sqlite3_exec(BareDb, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < Groups * KeysPerGroup; ++i) {
    const std::string name = "Fill\\" + std::to_string(i);
    sqlite3_bind_text(BareUpsertStatement, 1, name.data(), static_cast<int>(name.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_blob(BareUpsertStatement, 2, Text.data(), static_cast<int>(Text.size()),
                      SQLITE_TRANSIENT);
    Check(sqlite3_step(BareUpsertStatement) == SQLITE_DONE, "filling the bare database");
    sqlite3_reset(BareUpsertStatement);
  }
  sqlite3_exec(BareDb, "COMMIT", nullptr, nullptr, nullptr);
}

const std::string BareName = std::string(SubKey) + "\\" + ValueName;

void BM_MapRead(benchmark::State& state) {
  std::string value;
  for (auto _ : state) {
    const auto it = Map.find(BareName);
    value = it == Map.end() ? std::string() : it->second;
    benchmark::DoNotOptimize(value.data());
  }
  if (value != Text) state.SkipWithError("the map read found no value");
}

void BM_MapReadRandom(benchmark::State& state) {
  // The map is keyed from Software down, as the names below are relative to it.
  std::vector<std::string> names;
  for (const std::string& name : RandomNames) names.push_back("Software\\" + name);
  std::string value;
  size_t i = 0, found = 0;
  for (auto _ : state) {
    const auto it = Map.find(names[i]);
    value = it == Map.end() ? std::string() : it->second;
    found += !value.empty();
    benchmark::DoNotOptimize(value.data());
    if (++i == names.size()) i = 0;
  }
  if (found != static_cast<size_t>(state.iterations()))
    state.SkipWithError("the map missed a value");
}

void BM_MapWrite(benchmark::State& state) {
  const std::string values[2] = {Text + "1", Text + "2"};
  int i = 0;
  for (auto _ : state) {
    Map[BareName] = values[i++ & 1];
    benchmark::DoNotOptimize(Map);
  }
}

void BareUpsert(const std::string& value) {
  sqlite3_bind_text(BareUpsertStatement, 1, BareName.data(), static_cast<int>(BareName.size()),
                    SQLITE_STATIC);
  sqlite3_bind_blob(BareUpsertStatement, 2, value.data(), static_cast<int>(value.size()),
                    SQLITE_STATIC);
  Check(sqlite3_step(BareUpsertStatement) == SQLITE_DONE, "the bare upsert");
  sqlite3_reset(BareUpsertStatement);
}

void BM_BareRead(benchmark::State& state) {
  BareUpsert(Text);
  size_t bytes = 0;
  for (auto _ : state) {
    sqlite3_bind_text(BareReadStatement, 1, BareName.data(), static_cast<int>(BareName.size()),
                      SQLITE_STATIC);
    if (sqlite3_step(BareReadStatement) == SQLITE_ROW) {
      const std::string value(static_cast<const char*>(sqlite3_column_blob(BareReadStatement, 0)),
                              static_cast<size_t>(sqlite3_column_bytes(BareReadStatement, 0)));
      bytes = value.size();
      benchmark::DoNotOptimize(value.data());
    }
    sqlite3_reset(BareReadStatement);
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

void BM_GetStringRandom(benchmark::State& state) {
  vellum::TVellum v(nullptr);
  v.SetSubKey("Software");
  std::string value;
  size_t i = 0, found = 0;
  for (auto _ : state) {
    value = v.GetString(RandomNames[i], "");
    found += !value.empty();
    benchmark::DoNotOptimize(value.data());
    if (++i == RandomNames.size()) i = 0;
  }
  if (found != static_cast<size_t>(state.iterations()))
    state.SkipWithError("GetString missed a value");
}

void BM_BareReadRandom(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < Groups * KeysPerGroup; ++i)
    names.push_back("Fill\\" + std::to_string((i * 7919) % (Groups * KeysPerGroup)));
  size_t i = 0, found = 0;
  for (auto _ : state) {
    sqlite3_bind_text(BareReadStatement, 1, names[i].data(), static_cast<int>(names[i].size()),
                      SQLITE_STATIC);
    if (sqlite3_step(BareReadStatement) == SQLITE_ROW) {
      const std::string value(static_cast<const char*>(sqlite3_column_blob(BareReadStatement, 0)),
                              static_cast<size_t>(sqlite3_column_bytes(BareReadStatement, 0)));
      found += !value.empty();
      benchmark::DoNotOptimize(value.data());
    }
    sqlite3_reset(BareReadStatement);
    if (++i == names.size()) i = 0;
  }
  if (found != static_cast<size_t>(state.iterations()))
    state.SkipWithError("the bare read missed a value");
}

void BM_SetString(benchmark::State& state) {
  vellum::TVellum v(nullptr);
  v.SetSubKey(SubKey);
  const std::string values[2] = {Text + "1", Text + "2"};
  int i = 0;
  for (auto _ : state) v.SetString(ValueName, values[i++ & 1]);
  if (v.GetString(ValueName, "") != values[(i - 1) & 1])
    state.SkipWithError("SetString did not write");
  v.SetString(ValueName, Text);
}

// A read timed right after another process changed another value of the store, as a program
// reads a setting while other programs write theirs: the sqlite3 shell writes a value (the
// store's triggers log its write like any other), this process sleeps a few milliseconds,
// reads a third value (which pays the look at the store's path that any read makes after a
// pause, Store.h), and then the read is timed. The same loop with the map read in place of
// GetString is the comparison: both run as cold as the other process and the pause leave them.
// For GetString the change log tells this process what changed (its watcher reads the log as
// soon as the commit lands), so the read stays an answer from memory.
template <class Read>
void ReadAfterAnotherProcesssWrite(benchmark::State& state, Read read) {
  vellum::TVellum other(nullptr);
  other.SetSubKey("Software\\Fill\\G0\\K0");
  other.GetString("Other", "");
  const std::string file = (Dir / "registry.db").string();
  const auto otherWrite = [&](int i) {
    const std::string command =
        "sqlite3 -cmd '.timeout 5000' '" + file + "' \"UPDATE vals SET data = CAST('" +
        std::to_string(i) +
        "' AS BLOB) WHERE folded = CAST('NAME' AS BLOB) AND key ="
        " (SELECT max(key) FROM vals WHERE folded = CAST('NAME' AS BLOB))\"";
    return std::system(command.c_str()) == 0;
  };
  // The first commit of another process makes this one listen; the ones after are logged.
  if (!otherWrite(-1)) {
    state.SkipWithError("the sqlite3 shell could not write (is it installed?)");
    return;
  }
  read();
  int i = 0;
  for (auto _ : state) {
    if (!otherWrite(i++)) {
      state.SkipWithError("the sqlite3 shell could not write");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    benchmark::DoNotOptimize(other.GetString("Other", "").data());
    const auto start = std::chrono::steady_clock::now();
    read();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

void BM_GetStringAfterAnotherProcesssWrite(benchmark::State& state) {
  vellum::TVellum v(nullptr);
  v.SetSubKey(SubKey);
  std::string value = v.GetString(ValueName, "");
  ReadAfterAnotherProcesssWrite(state, [&] {
    value = v.GetString(ValueName, "");
    benchmark::DoNotOptimize(value.data());
  });
  if (value != Text) state.SkipWithError("GetString did not read the value");
}

void BM_MapReadAfterAnotherProcesssWrite(benchmark::State& state) {
  const std::string name = std::string(SubKey) + "\\" + ValueName;
  std::string value;
  ReadAfterAnotherProcesssWrite(state, [&] {
    const auto it = Map.find(name);
    value = it == Map.end() ? std::string() : it->second;
    benchmark::DoNotOptimize(value.data());
  });
  if (value != Text) state.SkipWithError("the map read found no value");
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

void BM_ApiReadValue(benchmark::State& state) {
  std::string data;
  for (auto _ : state) {
    uint32_t type = 0;
    if (RegReadValue(RootHandle(Root::CurrentUser), SubKey, Access::All, ValueName, &type, &data) !=
        ERROR_SUCCESS)
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(data.data());
  }
}

// Five runs of each, the median counts: the machine is shared and noisy.
BENCHMARK(BM_MapRead)->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareRead)->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GetString)->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MapReadRandom)->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareReadRandom)->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GetStringRandom)->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MapWrite)->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareUpsert)->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SetString)->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MapReadAfterAnotherProcesssWrite)
    ->UseManualTime()
    ->Iterations(200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GetStringAfterAnotherProcesssWrite)
    ->UseManualTime()
    ->Iterations(200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ApiOpenClose)->MinTime(0.3);
BENCHMARK(BM_ApiOpenQueryReadClose)->MinTime(0.3);
BENCHMARK(BM_ApiReadValue)->MinTime(0.3);


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  char pattern[] = "/tmp/vellum-bench-store-XXXXXX";
  Check(mkdtemp(pattern) != nullptr, "making a temporary folder");
  Dir = pattern;
  BuildStore();
  BuildBare();
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime per call, as ratios:\n");
  bench::PrintRatio(reporter, "GetString, same value / map", "BM_GetString", "BM_MapRead", 2.0);
  bench::PrintRatio(reporter, "bare SQLite read, same value / map", "BM_BareRead", "BM_MapRead", 0);
  bench::PrintRatio(reporter, "GetString / bare SQLite read, same value", "BM_GetString",
                    "BM_BareRead", 0);
  bench::PrintRatio(reporter, "GetString, random keys / map", "BM_GetStringRandom",
                    "BM_MapReadRandom", 2.0);
  bench::PrintRatio(reporter, "bare SQLite read, random keys / map", "BM_BareReadRandom",
                    "BM_MapReadRandom", 0);
  bench::PrintRatio(reporter, "GetString after another process's write / map",
                    "BM_GetStringAfterAnotherProcesssWrite", "BM_MapReadAfterAnotherProcesssWrite",
                    2.0);
  bench::PrintRatio(reporter, "SetString / map", "BM_SetString", "BM_MapWrite", 0);
  bench::PrintRatio(reporter, "bare SQLite upsert / map", "BM_BareUpsert", "BM_MapWrite", 0);
  bench::PrintRatio(reporter, "SetString / bare SQLite upsert", "BM_SetString", "BM_BareUpsert",
                    1.5);
  benchmark::Shutdown();
  sqlite3_finalize(BareReadStatement);
  sqlite3_finalize(BareUpsertStatement);
  sqlite3_close(BareDb);
  RegReconnect();
  std::error_code ec;
  std::filesystem::remove_all(Dir, ec);
  return 0;
}
