// vellumreg's import and export rates, in keys per second, on a generated realistic export of
// 10,000 keys (class registrations, software and user keys, long binary values). Each import
// runs into a fresh store; the exports read one store filled once.
#include <benchmark/benchmark.h>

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
