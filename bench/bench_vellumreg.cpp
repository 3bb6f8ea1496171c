// vellumreg's import and export rates, in keys per second, on a generated realistic export of
// 10,000 keys (class registrations, software and user keys, long binary values). Each import
// runs into a fresh store; the exports read one store filled once. And the copy of one key
// with many values beside the export of the same key, as a ratio taken in one run: a copy
// reads what an export reads and writes each value once, so its cost should stay a small
// multiple of the export's (at most 3 for 100,000 values), whatever the number of values.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <vcl/RegApi.h>

#include "RealisticExport.h"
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

}  // namespace

BENCHMARK_MAIN();
