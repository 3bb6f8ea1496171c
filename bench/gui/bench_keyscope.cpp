// "Display Registry" in the KeyScope window over a section of 100,000 values: the time from the
// start of the walk to the end of the tree's update, and the process's peak memory after it.
// Targets: under 2 s a walk, under 200 MB peak.
//
// The section: Bench\Section\K000 .. K099, each with 1,000 values (text, integer and binary in
// turn), in a store of its own in a temporary folder.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <vcl/Forms.h>
#include <vcl/RegApi.h>

#include "KeyScopeM.h"

namespace {

using namespace vcl::regapi;
using Clock = std::chrono::steady_clock;

constexpr int kKeys = 100;
constexpr int kValuesPerKey = 1000;

void Seed() {
  RegBeginTransaction();
  for (int k = 0; k < kKeys; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "Bench\\Section\\K%03d", k);
    HKEY key = nullptr;
    if (RegCreateKey(RootHandle(Root::CurrentUser), name, Access::All, &key) != ERROR_SUCCESS) {
      std::fprintf(stderr, "cannot create %s\n", name);
      std::exit(1);
    }
    for (int v = 0; v < kValuesPerKey; ++v) {
      const std::string ident = "Value" + std::to_string(v);
      switch (v % 3) {
        case 0: {
          const std::string text = "text of value " + std::to_string(v) + " in key " + std::to_string(k);
          RegSetValue(key, ident, REG_SZ, reinterpret_cast<const uint8_t*>(text.c_str()),
                      static_cast<uint32_t>(text.size() + 1));
          break;
        }
        case 1: {
          const int32_t n = k * kValuesPerKey + v;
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
    RegCloseKey(key);
  }
  RegCommitTransaction();
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes on Linux
}

void BM_DisplayRegistry(benchmark::State& state) {
  TfrmKeyScopeMain& form = *frmKeyScopeMain;
  form.edSubKey->SetText("Bench\\Section");
  form.edLevels->SetText("9");
  // Time stamps at the start of the walk and right after the form's end of update.
  Clock::time_point started, ended;
  auto before = form.Vellum2->OnBeforeGetAll();
  form.Vellum2->SetOnBeforeGetAll([&, before](vcl::TObject* Sender) {
    started = Clock::now();
    before(Sender);
  });
  auto after = form.Vellum2->OnAfterGetAll();
  form.Vellum2->SetOnAfterGetAll([&, after](vcl::TObject* Sender) {
    after(Sender);
    ended = Clock::now();
  });
  for (auto _ : state) {
    form.btnDisplayClick(form.btnDisplay);
    state.SetIterationTime(std::chrono::duration<double>(ended - started).count());
    // The one redraw that the end of the update asked for.
    vcl::Application->ProcessMessages();
  }
  form.Vellum2->SetOnBeforeGetAll(before);
  form.Vellum2->SetOnAfterGetAll(after);
  if (form.ValuePaths().Count() != kKeys * kValuesPerKey) {
    state.SkipWithError("the tree does not hold every value");
    return;
  }
  state.counters["values"] = form.ValuePaths().Count();
  state.counters["tree_nodes"] = form.Tree->Items().Count();
  state.counters["peak_rss_MB"] = PeakMegabytes();
}
BENCHMARK(BM_DisplayRegistry)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench_keyscope." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("VELLUM_REGISTRY", (dir / "registry.db").c_str(), 1);
  RegReconnect();
  Seed();
  std::printf("seeded %d values; peak before the window: %.1f MB\n", kKeys * kValuesPerKey, PeakMegabytes());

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
