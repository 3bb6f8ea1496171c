// GetStrings of a 1 MiB binary value: 65,536 dump lines a call, in lines per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <vcl/regapi/RegApi.h>
#include <vellum/Tvellum.h>

namespace {

using namespace vcl::regapi;

constexpr uint32_t ValueSize = 1 << 20;
std::filesystem::path StoreDir;

void SeedValue() {
  char pattern[] = "/tmp/vellum-bench-strings-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  StoreDir = pattern;
  setenv("VELLUM_REGISTRY", (StoreDir / "registry.db").c_str(), 1);
  RegReconnect();
  std::vector<uint8_t> data(ValueSize);
  for (uint32_t i = 0; i < ValueSize; ++i) data[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
  HKEY key = nullptr;
  if (RegCreateKey(RootHandle(Root::CurrentUser), "Bench", Access::All, &key) != ERROR_SUCCESS)
    std::abort();
  if (RegSetValue(key, "Blob", REG_BINARY, data.data(), ValueSize) != ERROR_SUCCESS) std::abort();
  const std::string text = "a,b,c";
  RegSetValue(key, "List", REG_SZ, reinterpret_cast<const uint8_t*>(text.data()), 5);
  RegCloseKey(key);
}

void BM_GetStringsDump(benchmark::State& state) {
  vellum::TVellum v(nullptr);
  v.SetSubKey("Bench");
  v.SetStringsRevision(static_cast<vellum::TStringsRevision>(state.range(0)));
  vcl::TStringList lines;
  for (auto _ : state) {
    v.GetStrings("Blob", lines);
    benchmark::DoNotOptimize(lines.Count());
  }
  // The list is reused across iterations, so this also fails if calls were to add to the old lines
  // instead of replacing them.
  if (lines.Count() != static_cast<int>(ValueSize / 16))
    state.SkipWithError("wrong number of lines");
  state.SetItemsProcessed(state.iterations() * lines.Count());
  state.SetBytesProcessed(state.iterations() * int64_t{ValueSize});
  state.SetLabel(state.range(0) == vellum::srCurrent ? "srCurrent" : "srEarlier");
}

BENCHMARK(BM_GetStringsDump)
    ->Arg(vellum::srCurrent)
    ->Arg(vellum::srEarlier)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SeedValue();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RegReconnect();
  std::error_code ec;
  std::filesystem::remove_all(StoreDir, ec);
  return 0;
}
