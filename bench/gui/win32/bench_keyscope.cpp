// "Display Registry" in the KeyScope window over a section of 100,000 values: the time from the
// start of the walk to the end of the tree's update, and the process's peak memory after it.
// Targets: under 2 s a walk, under 200 MB peak.
//
// Two sections of 100,000 values each (text, integer and binary in turn), in a store of the
// benchmark's own in a temporary folder: Bench\Wide holds 100 keys of 1,000 values, Bench\Deep
// 10,000 keys of 10 values in 100 groups of 100.
//
// Built for Windows, the sections go into the registry itself under a key of the benchmark's
// own in HKEY_CURRENT_USER, deleted at the end; without Google Benchmark for the target, the
// same measurement runs from a plain main() and prints the same figures.
#ifdef _WIN32
#include <process.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <chrono>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#if __has_include(<benchmark/benchmark.h>)
#include <benchmark/benchmark.h>
#define VELLUM_GOOGLE_BENCHMARK 1
#endif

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
        const std::string text =
            "text of value " + std::to_string(v) + " in key " + std::to_string(seed);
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

void Seed(const std::string& prefix) {
  RegBeginTransaction();
  for (int k = 0; k < 100; ++k) {
    HKEY key = Create(prefix + "Bench\\Wide\\K" + std::to_string(k));
    WriteValues(key, 1000, k);
    RegCloseKey(key);
  }
  for (int g = 0; g < 100; ++g)
    for (int k = 0; k < 100; ++k) {
      HKEY key = Create(prefix + "Bench\\Deep\\G" + std::to_string(g) + "\\K" + std::to_string(k));
      WriteValues(key, 10, g * 100 + k);
      RegCloseKey(key);
    }
  RegCommitTransaction();
}

#ifdef _WIN32
// The process's memory figures from kernel32, declared here: <windows.h> would clash with the
// registry API's own names of the same things.
struct TProcessMemoryCounters {
  unsigned long cb;
  unsigned long PageFaultCount;
  size_t PeakWorkingSetSize;
  size_t WorkingSetSize;
  size_t QuotaPeakPagedPoolUsage;
  size_t QuotaPagedPoolUsage;
  size_t QuotaPeakNonPagedPoolUsage;
  size_t QuotaNonPagedPoolUsage;
  size_t PagefileUsage;
  size_t PeakPagefileUsage;
};
extern "C" __declspec(dllimport) void* __stdcall GetCurrentProcess();
extern "C" __declspec(dllimport) int __stdcall K32GetProcessMemoryInfo(
    void* Process, TProcessMemoryCounters* Counters, unsigned long Size);
#endif

double PeakMegabytes() {
#ifdef _WIN32
  TProcessMemoryCounters counters{};
  counters.cb = sizeof counters;
  K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes on Linux
#endif
}

// The figures of one section's walks.
struct TWalks {
  std::vector<double> Seconds;  // start of the walk to the end of the tree's update, each walk
  double HandlerMs = 0;         // the window's share, per walk: its four handlers
  bool Complete = false;        // the tree holds every value
};

TWalks DisplayRegistry(const char* section, int iterations) {
  TfrmKeyScopeMain& form = *frmKeyScopeMain;
  form.edSubKey->SetText(section);
  form.edLevels->SetText("9");
  TWalks walks;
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
  for (int i = 0; i < iterations; ++i) {
    form.btnDisplayClick(form.btnDisplay);
    walks.Seconds.push_back(std::chrono::duration<double>(ended - started).count());
    // The one redraw that the end of the update asked for.
    vcl::Application->ProcessMessages();
  }
  form.Vellum2->SetOnBeforeGetAll(before);
  form.Vellum2->SetOnAfterGetAll(after);
  form.Vellum2->SetOnGetAllNewLevel(level);
  form.Vellum2->SetOnGetAll(value);
  walks.HandlerMs = std::chrono::duration<double, std::milli>(inHandlers).count() /
                    static_cast<double>(iterations);
  walks.Complete = form.ValuePaths().Count() == kValues;
  return walks;
}

#ifdef VELLUM_GOOGLE_BENCHMARK
void BM_DisplayRegistry(benchmark::State& state, const char* section) {
  TfrmKeyScopeMain& form = *frmKeyScopeMain;
  for (auto _ : state) {
    const TWalks walks = DisplayRegistry(section, 1);
    state.SetIterationTime(walks.Seconds.front());
    state.counters["handlers_ms_per_walk"] = walks.HandlerMs;
    if (!walks.Complete) {
      state.SkipWithError("the tree does not hold every value");
      return;
    }
  }
  state.counters["values"] = form.ValuePaths().Count();
  state.counters["tree_nodes"] = form.Tree->Items().Count();
  state.counters["peak_rss_MB"] = PeakMegabytes();
}
BENCHMARK_CAPTURE(BM_DisplayRegistry, wide_100_keys_of_1000, "Bench\\Wide")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_DisplayRegistry, deep_10000_keys_of_10, "Bench\\Deep")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The registry itself: a key of this run's own, removed at the end.
  const std::string section = "Software\\VellumBench\\" + std::to_string(_getpid()) + "\\";
  std::printf("seeding HKEY_CURRENT_USER\\%s\n", section.c_str());
  Seed(section);
#else
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench_keyscope." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("VELLUM_REGISTRY", (dir / "registry.db").c_str(), 1);
  RegReconnect();
  const std::string section;
  Seed("");
#endif
  std::printf("seeded 2 x %d values; peak before the window: %.1f MB\n", kValues, PeakMegabytes());

  int status = 0;
  {
    vcl::TApplication application(argc, argv);
    vcl::Application->Initialize();
    vcl::Application->CreateForm<TfrmKeyScopeMain>(frmKeyScopeMain);
    frmKeyScopeMain->Show();
    vcl::Application->ProcessMessages();
#ifdef VELLUM_GOOGLE_BENCHMARK
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
      status = 1;
    else
      benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#else
    for (const char* name : {"Wide", "Deep"}) {
      const std::string path = section + "Bench\\" + name;
      const TWalks walks = DisplayRegistry(path.c_str(), 3);
      double best = walks.Seconds.front(), total = 0;
      for (double s : walks.Seconds) {
        best = std::min(best, s);
        total += s;
      }
      std::printf(
          "DisplayRegistry/%s: %d walks, mean %.0f ms, best %.0f ms, handlers %.0f ms a walk, %d tree nodes, %s\n",
          name, static_cast<int>(walks.Seconds.size()),
          1000 * total / static_cast<double>(walks.Seconds.size()), 1000 * best, walks.HandlerMs,
          frmKeyScopeMain->Tree->Items().Count(),
          walks.Complete ? "every value" : "VALUES MISSING");
      if (!walks.Complete) status = 1;
    }
    std::printf("peak working set: %.1f MB\n", PeakMegabytes());
#endif
  }
#ifdef _WIN32
  RegDeleteTree(RootHandle(Root::CurrentUser), section.substr(0, section.size() - 1));
#else
  RegReconnect();
  std::filesystem::remove_all(dir);
#endif
  return status;
}
