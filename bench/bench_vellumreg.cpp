// vellumreg's import and export rates, in keys per second, on a generated realistic export of
// 10,000 keys (class registrations, software and user keys, long binary values). Each import
// runs into a fresh store; the exports read one store filled once. And the copy of one key
// with many values beside the export of the same key, as a ratio taken in one run: a copy
// reads what an export reads and writes each value once, so its cost should stay a small
// multiple of the export's (at most 3 for 100,000 values), whatever the number of values.
// And the import of the realistic file beside bare SQLite inserts of the same keys and values
// into the store's own tables, in one transaction, as a ratio taken in one run (target: at most
// 2.5): what the import adds to the rows it writes (reading the file, the registry calls, the
// store's checks). For comparison, the same inserts with the store's change log being written,
// which every write of the store pays while some process follows the log (its triggers exist
// only then).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "Ratios.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <vcl/regapi/CaseFold.h>
#include <vcl/regapi/RegApi.h>

#include "RealisticExport.h"
#include "Schema.h"
#include "RegReader.h"
#include "Vellumreg.h"

namespace fs = std::filesystem;

namespace {

struct Fixture {
  fs::path dir;
  std::string file;
  vellumreg::GeneratedExport gen;
  int stores = 0;

  Fixture() {
    dir = fs::temp_directory_path() / ("vellumreg-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    gen = vellumreg::GenerateRealisticExport(10000);
    file = (dir / "realistic.reg").string();
    std::ofstream(file, std::ios::binary) << gen.text;
  }
  ~Fixture() {
    // No registry call here: the registry API's own statics may be gone at exit.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Points the registry API at a new, empty store.
  void FreshStore() {
    const fs::path db = dir / ("store-" + std::to_string(++stores) + ".db");
    setenv("VELLUM_REGISTRY", db.c_str(), 1);
    vcl::regapi::RegReconnect();
  }

  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
};

int RunTool(const vellumreg::Args& args) {
  std::ostringstream out, err;
  const int status = vellumreg::Run(args, out, err);
  if (status != 0) std::fprintf(stderr, "vellumreg failed: %s", err.str().c_str());
  return status;
}

void BM_Import(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  for (auto _ : state) {
    state.PauseTiming();
    f.FreshStore();
    state.ResumeTiming();
    if (RunTool({"import", f.file}) != 0) {
      state.SkipWithError("import failed");
      return;
    }
  }
  state.counters["keys/s"] = benchmark::Counter(static_cast<double>(f.gen.keys),
                                                benchmark::Counter::kIsIterationInvariantRate);
  state.counters["values/s"] = benchmark::Counter(static_cast<double>(f.gen.values),
                                                  benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.gen.text.size()));
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Export(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  f.FreshStore();
  if (RunTool({"import", f.file}) != 0) {
    state.SkipWithError("import failed");
    return;
  }
  const bool unicode = state.range(0) != 0;
  for (auto _ : state) {
    for (const char* root : {"HKCR", "HKCU", "HKLM"}) {
      vellumreg::Args args = {"export", root, (f.dir / (std::string(root) + ".reg")).string(),
                              "-y"};
      if (unicode) args.push_back("--unicode");
      if (RunTool(args) != 0) {
        state.SkipWithError("export failed");
        return;
      }
    }
  }
  state.SetLabel(unicode ? "5.00 (UTF-16)" : "REGEDIT4");
  state.counters["keys/s"] = benchmark::Counter(static_cast<double>(f.gen.keys),
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One key with `count` values of the kinds that a program keeps (texts, numbers, short binary
// data), in a store of its own, written in one batch.
bool SeedWideKey(const std::string& path, int count) {
  namespace regapi = vcl::regapi;
  if (regapi::RegBeginTransaction() != regapi::ERROR_SUCCESS) return false;
  regapi::UniqueKey key;
  bool ok = regapi::RegCreateKey(regapi::RootHandle(regapi::Root::CurrentUser), path,
                                 regapi::Access::All, key.out()) == regapi::ERROR_SUCCESS;
  for (int i = 0; ok && i < count; ++i) {
    const std::string name = "Setting " + std::to_string(i);
    std::string text;
    uint32_t type = regapi::REG_SZ;
    if (i % 4 < 2) {
      text = "C:\\Program Files\\Vendor\\Item " + std::to_string(i * 7919) + std::string(1, '\0');
    } else if (i % 4 == 2) {
      type = regapi::REG_DWORD;
      text = std::string(reinterpret_cast<const char*>(&i), 4);
    } else {
      type = regapi::REG_BINARY;
      text = std::string(24 + i % 40, static_cast<char>(i));
    }
    ok = regapi::RegSetValue(key.get(), name, type, reinterpret_cast<const uint8_t*>(text.data()),
                             static_cast<uint32_t>(text.size())) == regapi::ERROR_SUCCESS;
  }
  key.Reset();
  return regapi::RegCommitTransaction() == regapi::ERROR_SUCCESS && ok;
}

// Each iteration exports the key and copies it to a key that does not exist yet (the copy of
// the iteration before is deleted untimed); the iteration's time is the copy's.
void BM_CopyWideKey(benchmark::State& state) {
  namespace regapi = vcl::regapi;
  using Clock = std::chrono::steady_clock;
  Fixture& f = Fixture::Get();
  f.FreshStore();
  const int count = static_cast<int>(state.range(0));
  if (!SeedWideKey("Software\\Wide", count)) {
    state.SkipWithError("seeding failed");
    return;
  }
  const std::string file = (f.dir / "wide.reg").string();
  double exportSeconds = 0, copySeconds = 0;
  for (auto _ : state) {
    regapi::RegDeleteTree(regapi::RootHandle(regapi::Root::CurrentUser), "Software\\WideCopy");
    const auto start = Clock::now();
    if (RunTool({"export", "HKCU\\Software\\Wide", file, "-y"}) != 0) {
      state.SkipWithError("export failed");
      return;
    }
    const auto exported = Clock::now();
    if (RunTool({"copy", "HKCU\\Software\\Wide", "HKCU\\Software\\WideCopy"}) != 0) {
      state.SkipWithError("copy failed");
      return;
    }
    const auto copied = Clock::now();
    const double copy = std::chrono::duration<double>(copied - exported).count();
    exportSeconds += std::chrono::duration<double>(exported - start).count();
    copySeconds += copy;
    state.SetIterationTime(copy);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["export ms"] = exportSeconds / n * 1e3;
  state.counters["copy ms"] = copySeconds / n * 1e3;
  state.counters["copy/export"] = copySeconds / exportSeconds;
  state.counters["values/s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CopyWideKey)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The reader alone, without the registry: what the file's parsing costs of an import.
void BM_ReadOnly(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  for (auto _ : state) {
    const auto result = vellumreg::ReadRegFile(f.gen.text, nullptr);
    benchmark::DoNotOptimize(result.keys);
  }
  state.counters["keys/s"] = benchmark::Counter(static_cast<double>(f.gen.keys),
                                                benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.gen.text.size()));
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond);


// --- the import beside bare SQLite inserts of the same rows ---

// The rows that the realistic file makes, as the store keeps them: each key with its parent
// (an index into the list, or a root's row id when negative) and each value with its key.
struct BareRows {
  struct Key {
    int64_t parent;  // >= 0: an index into keys; < 0: -(the root's row id)
    std::string name, folded;
  };
  struct Value {
    size_t key;
    int64_t seq;
    std::string name, folded;
    uint32_t type;
    std::vector<uint8_t> data;
  };
  std::vector<Key> keys;
  std::vector<Value> values;
};

// Collects the rows from the file with the tool's own reader, before any timing.
class RowCollector : public vellumreg::RegFileSink {
 public:
  explicit RowCollector(BareRows* rows) : FRows(*rows) {}
  bool OnKey(const vellumreg::RegKeyLine& line, std::string*) override {
    // The realistic file holds each key once, parents before children, no [-KEY] lines.
    const int64_t rootRow = static_cast<int>(line.root) + 1;
    int64_t parent = -rootRow;
    std::string path = std::to_string(rootRow);
    size_t start = 0;
    while (start <= line.path.size()) {
      size_t end = line.path.find('\\', start);
      if (end == std::string::npos) end = line.path.size();
      const std::string part = line.path.substr(start, end - start);
      path += '\\';
      std::string folded;
      vcl::FoldCase(part, &folded);
      path += folded;
      auto known = FIndex.find(path);
      if (known == FIndex.end()) {
        known = FIndex.emplace(path, FRows.keys.size()).first;
        FRows.keys.push_back({parent, part, folded});
        FSeq.push_back(0);
      }
      parent = static_cast<int64_t>(known->second);
      start = end + 1;
    }
    FKey = static_cast<size_t>(parent);
    return true;
  }
  bool OnValue(const vellumreg::RegValueLine& line, std::string*) override {
    std::string folded;
    vcl::FoldCase(line.name, &folded);
    FRows.values.push_back({FKey, ++FSeq[FKey], line.name, folded, line.type, line.data});
    return true;
  }

 private:
  BareRows& FRows;
  std::unordered_map<std::string, size_t> FIndex;
  std::vector<int64_t> FSeq;
  size_t FKey = 0;
};

const BareRows& Rows() {
  static const BareRows rows = [] {
    BareRows r;
    RowCollector collector(&r);
    vellumreg::ReadRegFile(Fixture::Get().gen.text, &collector);
    return r;
  }();
  return rows;
}

void BareCheck(int rc, int want, sqlite3* db, const char* what) {
  if (rc == want) return;
  std::fprintf(stderr, "bench_vellumreg: %s failed: %s\n", what, sqlite3_errmsg(db));
  std::exit(1);
}

// The store's own tables, indexes and root rows (vcl/regapi/store/Schema.cpp), in a new WAL
// database with synchronous=NORMAL, as the store opens its file; with `logged`, also the store's
// change log and the triggers that feed it.
sqlite3* NewBareDatabase(const std::string& path, bool logged) {
  sqlite3* db = nullptr;
  BareCheck(sqlite3_open(path.c_str(), &db), SQLITE_OK, db, "opening the bare database");
  BareCheck(sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr,
                         nullptr, nullptr),
            SQLITE_OK, db, "setting up the bare database");
  BareCheck(sqlite3_exec(db, vcl::regapi::store::SchemaSql, nullptr, nullptr, nullptr), SQLITE_OK,
            db, "making the bare tables");
  if (logged) {
    BareCheck(sqlite3_exec(db, vcl::regapi::store::ChangeLogSql, nullptr, nullptr, nullptr),
              SQLITE_OK, db, "making the change log");
    BareCheck(sqlite3_exec(db, vcl::regapi::store::LoggingSql, nullptr, nullptr, nullptr),
              SQLITE_OK, db, "making the change log's triggers");
  }
  return db;
}

// Every key and value of the file inserted with two prepared statements in one transaction;
// the time is that of the transaction, from BEGIN to COMMIT, statements prepared inside it.
void BareInserts(benchmark::State& state, bool logged) {
  using Clock = std::chrono::steady_clock;
  Fixture& f = Fixture::Get();
  const BareRows& rows = Rows();
  std::vector<int64_t> ids(rows.keys.size());
  static int n = 0;  // across the repetitions: each database is new
  for (auto _ : state) {
    sqlite3* db =
        NewBareDatabase((f.dir / ("bare-" + std::to_string(++n) + ".db")).string(), logged);
    const auto start = Clock::now();
    BareCheck(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK, db,
              "BEGIN");
    sqlite3_stmt* key = nullptr;
    sqlite3_stmt* val = nullptr;
    BareCheck(sqlite3_prepare_v2(db, "INSERT INTO keys(parent, name, folded) VALUES(?1, ?2, ?3)",
                                 -1, &key, nullptr),
              SQLITE_OK, db, "preparing the key insert");
    BareCheck(sqlite3_prepare_v2(db,
                                 "INSERT INTO vals(key, folded, seq, name, type, data)"
                                 " VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
                                 -1, &val, nullptr),
              SQLITE_OK, db, "preparing the value insert");
    for (size_t i = 0; i < rows.keys.size(); ++i) {
      const BareRows::Key& k = rows.keys[i];
      sqlite3_bind_int64(key, 1, k.parent < 0 ? -k.parent : ids[static_cast<size_t>(k.parent)]);
      sqlite3_bind_blob(key, 2, k.name.data(), static_cast<int>(k.name.size()), SQLITE_STATIC);
      sqlite3_bind_blob(key, 3, k.folded.data(), static_cast<int>(k.folded.size()), SQLITE_STATIC);
      BareCheck(sqlite3_step(key), SQLITE_DONE, db, "inserting a key");
      sqlite3_reset(key);
      ids[i] = sqlite3_last_insert_rowid(db);
    }
    for (const BareRows::Value& v : rows.values) {
      sqlite3_bind_int64(val, 1, ids[v.key]);
      sqlite3_bind_blob(val, 2, v.folded.data(), static_cast<int>(v.folded.size()), SQLITE_STATIC);
      sqlite3_bind_int64(val, 3, v.seq);
      sqlite3_bind_blob(val, 4, v.name.data(), static_cast<int>(v.name.size()), SQLITE_STATIC);
      sqlite3_bind_int64(val, 5, v.type);
      // An empty blob, not NULL: a null pointer would bind NULL.
      static const uint8_t none = 0;
      sqlite3_bind_blob(val, 6, v.data.empty() ? &none : v.data.data(),
                        static_cast<int>(v.data.size()), SQLITE_STATIC);
      BareCheck(sqlite3_step(val), SQLITE_DONE, db, "inserting a value");
      sqlite3_reset(val);
    }
    sqlite3_finalize(key);
    sqlite3_finalize(val);
    BareCheck(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK, db, "COMMIT");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    sqlite3_close(db);
  }
  state.counters["keys"] = static_cast<double>(rows.keys.size());
  state.counters["values"] = static_cast<double>(rows.values.size());
}

void BM_ImportBareInserts(benchmark::State& state) { BareInserts(state, false); }
// The same with the store's change log written, as while a process follows it: what its
// triggers cost each row inserted.
void BM_ImportBareInsertsLogged(benchmark::State& state) { BareInserts(state, true); }

// The import of the same file, timed from the command to its end. The store's file is made
// and opened before the timing (as the bare database is), so the time is the import's own.
void BM_ImportOneTransaction(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  namespace regapi = vcl::regapi;
  Fixture& f = Fixture::Get();
  for (auto _ : state) {
    f.FreshStore();
    regapi::KeyInfo info;
    if (regapi::RegQueryInfoKey(regapi::RootHandle(regapi::Root::CurrentUser), &info) !=
        regapi::ERROR_SUCCESS) {
      state.SkipWithError("opening the store failed");
      return;
    }
    const auto start = Clock::now();
    if (RunTool({"import", f.file}) != 0) {
      state.SkipWithError("import failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// Five runs of each, the median counts: the machine is shared and noisy.
BENCHMARK(BM_ImportBareInserts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ImportBareInsertsLogged)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ImportOneTransaction)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime, as ratios:\n");
  bench::PrintRatio(reporter, "import / bare SQLite inserts, one transaction",
                    "BM_ImportOneTransaction", "BM_ImportBareInserts", 2.5, "ms", 56);
  bench::PrintRatio(reporter, "bare inserts with the store's change log / without",
                    "BM_ImportBareInsertsLogged", "BM_ImportBareInserts", 0, "ms", 56);
  bench::PrintRatio(reporter, "import / bare inserts with the store's change log",
                    "BM_ImportOneTransaction", "BM_ImportBareInsertsLogged", 0, "ms", 56);
  benchmark::Shutdown();
  return 0;
}
