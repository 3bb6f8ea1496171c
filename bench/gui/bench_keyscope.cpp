// "Display Registry" in the KeyScope window over a section of 100,000 values: the time from the
// start of the walk to the end of the tree's update, and the process's peak memory after it.
// Targets: under 2 s a walk, under 200 MB peak.
//
// Two sections of 100,000 values each (text, integer and binary in turn), in a store of the
// benchmark's own in a temporary folder: Bench\Wide holds 100 keys of 1,000 values, Bench\Deep
// 10,000 keys of 10 values in 100 groups of 100.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <vcl/gui/Forms.h>
#include <vcl/RegApi.h>

#include "KeyScopeM.h"

namespace {

using namespace vcl::regapi;
using Clock = std::chrono::steady_clock;

constexpr int kValues = 100000;

void WriteValues(HKEY key, int count, int seed) {
  for (int v = 0; v < count; ++v) {
    const std::string ident = "Value" + std::to_string(v);
    switch (v % 3) {
      case 0: {
        const std::string text = "text of value " + std::to_string(v) + " in key " + std::to_string(seed);
        RegSetValue(key, ident, REG_SZ, reinterpret_cast<const uint8_t*>(text.c_str()),
                    static_cast<uint32_t>(text.size() + 1));
        break;
      }
      case 1: {
        const int32_t n = seed * 1000 + v;
        RegSetValue(key, ident, REG_DWORD, reinterpret_cast<const uint8_t*>(&n), 4);
        break;
      }
      default: {
        uint8_t bytes[16];
        for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(v + i);
        RegSetValue(key, ident, REG_BINARY, bytes, sizeof bytes);
        break;
      }
    }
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
    HKEY key = Create("Bench\\Wide\\K" + std::to_string(k));
    WriteValues(key, 1000, k);
    RegCloseKey(key);
  }
  for (int g = 0; g < 100; ++g)
    for (int k = 0; k < 100; ++k) {
      HKEY key = Create("Bench\\Deep\\G" + std::to_string(g) + "\\K" + std::to_string(k));
      WriteValues(key, 10, g * 100 + k);
      RegCloseKey(key);
    }
  RegCommitTransaction();
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes on Linux
}

void BM_DisplayRegistry(benchmark::State& state, const char* section) {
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
                                       const std::string& Ident, const std::string& Value, bool& Continue) {
    const auto t0 = Clock::now();
    value(Sender, Key, Level, Ident, Value, Continue);
    inHandlers += Clock::now() - t0;
  });
  for (auto _ : state) {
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
      std::chrono::duration<double, std::milli>(inHandlers).count() / static_cast<double>(state.iterations());
  if (form.ValuePaths().Count() != kValues) {
    state.SkipWithError("the tree does not hold every value");
    return;
  }
  state.counters["values"] = form.ValuePaths().Count();
  state.counters["tree_nodes"] = form.Tree->Items().Count();
  state.counters["peak_rss_MB"] = PeakMegabytes();
}
BENCHMARK_CAPTURE(BM_DisplayRegistry, wide_100_keys_of_1000, "Bench\\Wide")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_DisplayRegistry, deep_10000_keys_of_10, "Bench\\Deep")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench_keyscope." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("VELLUM_REGISTRY", (dir / "registry.db").c_str(), 1);
  RegReconnect();
  Seed();
  std::printf("seeded 2 x %d values; peak before the window: %.1f MB\n", kValues, PeakMegabytes());

  int status = 0;
  {
    vcl::TApplication application(argc, argv);
    vcl::Application->Initialize();
    vcl::Application->CreateForm<TfrmKeyScopeMain>(frmKeyScopeMain);
    frmKeyScopeMain->Show();
    vcl::Application->ProcessMessages();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) status = 1;
    else benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  RegReconnect();
  std::filesystem::remove_all(dir);
  return status;
}
