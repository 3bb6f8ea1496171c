// GetAll over 20,000 keys of 10 values each, with and without OnGetAll, beside a bare
// depth-first walk of the same tree through the registry API and a walk over an in-memory hash
// map of the same data, in the same run. The figures that matter are GetAll's values per second
// (target: 1,000,000 or more) and its ratios to the bare walk (target: 0.7 or more) and to the
// map.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <unistd.h>

#include <vcl/regapi/RegApi.h>
#include <vellum/Tvellum.h>

namespace {

using namespace vcl::regapi;

constexpr int Groups = 200;
constexpr int KeysPerGroup = 100;  // 200 x 100 = 20,000 keys holding values
constexpr int ValuesPerKey = 10;
constexpr int64_t TreeValues = int64_t{Groups} * KeysPerGroup * ValuesPerKey;

std::filesystem::path StoreDir;

// The same tree in memory: each key's path to its values (name and text, in order) and to its
// subkeys' names, as a program holding its settings in a hash map would keep them.
struct MapKey {
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::string> subkeys;
};
std::unordered_map<std::string, MapKey> Map;

// A store of the benchmark's own in a temporary folder, filled once.
void BuildTree() {
  char pattern[] = "/tmp/vellum-bench-walk-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  StoreDir = pattern;
  setenv("VELLUM_REGISTRY", (StoreDir / "registry.db").c_str(), 1);
  RegReconnect();

  RegBeginTransaction();
  HKEY root = nullptr;
  if (RegCreateKey(RootHandle(Root::CurrentUser), "Bench", Access::All, &root) != ERROR_SUCCESS)
    std::abort();
  for (int g = 0; g < Groups; ++g) {
    HKEY group = nullptr;
    RegCreateKey(root, "G" + std::to_string(g), Access::All, &group);
    for (int k = 0; k < KeysPerGroup; ++k) {
      HKEY key = nullptr;
      RegCreateKey(group, "K" + std::to_string(k), Access::All, &key);
      for (int v = 0; v < ValuesPerKey; ++v) {
        const std::string name = "Value" + std::to_string(v);
        if (v % 3 == 0) {
          const uint32_t n = static_cast<uint32_t>(g * 1000 + k * 10 + v);
          RegSetValue(key, name, REG_DWORD, reinterpret_cast<const uint8_t*>(&n), 4);
        } else {
          const std::string text =
              "setting text number " + std::to_string(v) + " of key " + std::to_string(k);
          RegSetValue(key, name, REG_SZ, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<uint32_t>(text.size()));
        }
      }
      RegCloseKey(key);
    }
    RegCloseKey(group);
  }
  RegCloseKey(root);
  if (RegCommitTransaction() != ERROR_SUCCESS) std::abort();

  for (int g = 0; g < Groups; ++g) {
    const std::string group = "Bench\\G" + std::to_string(g);
    Map["Bench"].subkeys.push_back("G" + std::to_string(g));
    for (int k = 0; k < KeysPerGroup; ++k) {
      Map[group].subkeys.push_back("K" + std::to_string(k));
      MapKey& key = Map[group + "\\K" + std::to_string(k)];
      for (int v = 0; v < ValuesPerKey; ++v) {
        const std::string name = "Value" + std::to_string(v);
        if (v % 3 == 0)
          key.values.emplace_back(name, std::to_string(g * 1000 + k * 10 + v));
        else
          key.values.emplace_back(name, "setting text number " + std::to_string(v) + " of key " +
                                            std::to_string(k));
      }
    }
  }
}

// The map's walk: depth first as GetAll goes, each key found by its path and each value's text
// copied out, as an event handler would get it.
int64_t MapWalk(const std::string& path, int64_t* textBytes) {
  const auto it = Map.find(path);
  if (it == Map.end()) return 0;
  int64_t values = 0;
  for (const auto& [name, text] : it->second.values) {
    const std::string copy = text;
    *textBytes += static_cast<int64_t>(copy.size() + name.size());
    ++values;
  }
  for (const std::string& sub : it->second.subkeys) values += MapWalk(path + "\\" + sub, textBytes);
  return values;
}

// Depth first, each key opened below its parent's handle, every value read with its data.
int64_t BareWalk(HKEY parent, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKey(parent, name, Access::All, &key) != ERROR_SUCCESS) return 0;
  int64_t values = 0;
  std::string item;
  uint32_t type = 0;
  std::vector<uint8_t> data;
  for (uint32_t i = 0; RegEnumValue(key, i, &item, &type, &data) == ERROR_SUCCESS; ++i) {
    benchmark::DoNotOptimize(data.data());
    ++values;
  }
  std::vector<std::string> subkeys;
  for (uint32_t i = 0; RegEnumKey(key, i, &item) == ERROR_SUCCESS; ++i) subkeys.push_back(item);
  for (const std::string& sub : subkeys) values += BareWalk(key, sub);
  RegCloseKey(key);
  return values;
}

void BM_MapWalk(benchmark::State& state) {
  int64_t values = 0, textBytes = 0;
  for (auto _ : state) values = MapWalk("Bench", &textBytes);
  benchmark::DoNotOptimize(textBytes);
  if (values != TreeValues) state.SkipWithError("the map walk did not see every value");
  state.SetItemsProcessed(state.iterations() * values);
}

void BM_BareWalk(benchmark::State& state) {
  int64_t values =
      BareWalk(RootHandle(Root::CurrentUser), "Bench");  // read once before, as GetAll's
  for (auto _ : state) {
    values = BareWalk(RootHandle(Root::CurrentUser), "Bench");
  }
  if (values != TreeValues) state.SkipWithError("the bare walk did not see every value");
  state.SetItemsProcessed(state.iterations() * values);
  state.counters["values"] = static_cast<double>(values);
}

void BM_GetAll(benchmark::State& state) {
  vellum::TVellum v(nullptr);
  int64_t values = 0;
  int64_t keys = 0;
  int64_t textBytes = 0;
  v.SetOnGetAllNewLevel([&](vcl::TObject*, const std::string&, int32_t, bool&) { ++keys; });
  v.SetOnGetAll([&](vcl::TObject*, const std::string&, int32_t, const std::string&,
                    const std::string& Value, bool&) {
    ++values;
    textBytes += static_cast<int64_t>(Value.size());
  });
  v.GetAll("Bench", 10);  // the walk as a program repeats it: the tree read once before
  for (auto _ : state) {
    values = keys = 0;
    v.GetAll("Bench", 10);
  }
  if (values != TreeValues) state.SkipWithError("GetAll did not report every value");
  benchmark::DoNotOptimize(textBytes);
  state.SetItemsProcessed(state.iterations() * values);
  state.counters["keys"] = static_cast<double>(keys);
}

// The first walk of a program: the store just opened, nothing read before.
void BM_GetAllFirstWalk(benchmark::State& state) {
  vellum::TVellum v(nullptr);
  int64_t values = 0;
  v.SetOnGetAll([&](vcl::TObject*, const std::string&, int32_t, const std::string&,
                    const std::string&, bool&) { ++values; });
  for (auto _ : state) {
    state.PauseTiming();
    RegReconnect();
    values = 0;
    state.ResumeTiming();
    v.GetAll("Bench", 10);
  }
  if (values != TreeValues) state.SkipWithError("GetAll did not report every value");
  state.SetItemsProcessed(state.iterations() * values);
}

// Without OnGetAll no value is read; the items are the tree's values walked past.
void BM_GetAllKeysOnly(benchmark::State& state) {
  vellum::TVellum v(nullptr);
  int64_t keys = 0;
  v.SetOnGetAllNewLevel([&](vcl::TObject*, const std::string&, int32_t, bool&) { ++keys; });
  for (auto _ : state) {
    keys = 0;
    v.GetAll("Bench", 10);
  }
  state.SetItemsProcessed(state.iterations() * TreeValues);
  state.counters["keys"] = static_cast<double>(keys);
  state.counters["keys_per_second"] =
      benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_MapWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GetAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GetAllKeysOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GetAllFirstWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

// Remembers each benchmark's values per second for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  std::map<std::string, double> Rates;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto it = run.counters.find("items_per_second");
      if (it != run.counters.end()) Rates[run.run_name.function_name] = it->second;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BuildTree();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto rate = [&](const char* name) {
    const auto it = reporter.Rates.find(name);
    return it == reporter.Rates.end() ? 0.0 : it->second;
  };
  const double map = rate("BM_MapWalk"), bare = rate("BM_BareWalk"), all = rate("BM_GetAll"),
               first = rate("BM_GetAllFirstWalk");
  std::printf(
      "\nValues per second: GetAll with OnGetAll %.0f (target >= 1000000), its first walk %.0f, "
      "bare walk %.0f, map %.0f\n",
      all, first, bare, map);
  if (bare > 0)
    std::printf("GetAll with OnGetAll / bare walk, values per second: %.2f (target >= 0.70)\n",
                all / bare);
  if (all > 0) std::printf("GetAll with OnGetAll / map, time per value: %.2f\n", map / all);
  if (bare > 0) std::printf("bare walk / map, time per value: %.2f\n", map / bare);
  benchmark::Shutdown();
  RegReconnect();
  std::error_code ec;
  std::filesystem::remove_all(StoreDir, ec);
  return 0;
}
