/*
 * Fills the registry with one wide and one deep tree, then measures how long the KeyScope form
 * takes to display a section of it. Seeding passes each value written to an optional sink, so that
 * a caller can keep its own copy of the data. The display is timed from inside: the walker's four
 * event handlers are wrapped for the length of the measurement, which separates the whole walk
 * from the share spent in the form's handlers. The seeding has to come first, as a walk counts as
 * complete only when the form ends up with the expected number of values.
 */
#include "KeyScopeBench.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <vcl/gui/Forms.h>
#include <vcl/RegApi.h>

#include "KeyScopeM.h"

namespace keyscope_bench {
namespace {

using namespace vcl::regapi;
using Clock = std::chrono::steady_clock;

// The value's number picks its type: 0, 3, 6 are text, 1, 4, 7 are numbers and 2, 5, 8 are binary.
// The sink gets the bytes exactly as stored, not a readable form of them.
void WriteValues(HKEY key, const std::string& section, const std::string& path, int count, int seed,
                 const TValueSink& sink) {
  for (int v = 0; v < count; ++v) {
    const std::string ident = "Value" + std::to_string(v);
    std::string data;
    uint32_t type = REG_BINARY;
    switch (v % 3) {
      case 0: {
        const std::string text =
            "text of value " + std::to_string(v) + " in key " + std::to_string(seed);
        type = REG_SZ;
        // One more byte than the text, to store its terminating null: "text of value 0 in key 5"
        // has 24 characters and takes 25 bytes.
        data.assign(text.c_str(), text.size() + 1);
        break;
      }
      case 1: {
        // Value 4 of key 7 holds 7004. The largest seed, 9999, still stays far below the 32-bit
        // limit.
        const int32_t n = seed * 1000 + v;
        type = REG_DWORD;
        data.assign(reinterpret_cast<const char*>(&n), 4);
        break;
      }
      default:
        // Sixteen consecutive byte values from v on, wrapping at 256: value 2 holds 2 to 17, value
        // 254 holds 254, 255, 0 and so on to 13.
        for (int i = 0; i < 16; ++i) data.push_back(static_cast<char>(v + i));
        break;
    }
    RegSetValue(key, ident, type, reinterpret_cast<const uint8_t*>(data.data()),
                static_cast<uint32_t>(data.size()));
    if (sink) sink(section, path, ident, data);
  }
}

// The prefix is joined to the path as it is, so it must bring its own trailing backslash. The sink
// sees the path without it.
void WriteKey(const std::string& prefix, const std::string& section, const std::string& path,
              int count, int seed, const TValueSink& sink) {
  HKEY key = nullptr;
  if (RegCreateKey(RootHandle(Root::CurrentUser), prefix + path, Access::All, &key) !=
      ERROR_SUCCESS) {
    std::fprintf(stderr, "cannot create %s%s\n", prefix.c_str(), path.c_str());
    std::exit(1);
  }
  WriteValues(key, section, path, count, seed, sink);
  RegCloseKey(key);
}

}  // namespace

// Both trees hold 100,000 values: 100 keys of 1,000, and 100 groups of 100 keys of 10. One
// transaction spans them all, so the keys are not committed one by one.
void Seed(const std::string& Prefix, const TValueSink& Sink) {
  RegBeginTransaction();
  for (int k = 0; k < 100; ++k)
    WriteKey(Prefix, "Bench\\Wide", "Bench\\Wide\\K" + std::to_string(k), 1000, k, Sink);
  for (int g = 0; g < 100; ++g)
    for (int k = 0; k < 100; ++k)
      WriteKey(Prefix, "Bench\\Deep",
               "Bench\\Deep\\G" + std::to_string(g) + "\\K" + std::to_string(k), 10, g * 100 + k,
               Sink);
  RegCommitTransaction();
}

#ifdef _WIN32
namespace {
// The process's memory figures from kernel32, declared here: <windows.h> would clash with the
// registry API's own names of the same things.
struct TProcessMemoryCounters {
  // The order and types of the fields must match the system's structure, as the call fills it by
  // position.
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
}  // namespace
extern "C" __declspec(dllimport) void* __stdcall GetCurrentProcess();
extern "C" __declspec(dllimport) int __stdcall K32GetProcessMemoryInfo(
    void* Process, TProcessMemoryCounters* Counters, unsigned long Size);
#endif

// The peak covers the whole life of the process and does not fall again, so it includes seeding
// done earlier in the same process.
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

// Each wrapper calls the handler it replaced without a check, so the form must have all four set.
TWalks DisplayRegistry(TfrmKeyScopeMain& Form, const std::string& Section, int Presses,
                       const std::function<void()>& BeforeEach) {
  Form.edSubKey->SetText(Section);
  Form.edLevels->SetText("9");
  TWalks walks;
  // Time stamps at the start of the walk and right after the form's end of update.
  Clock::time_point started, ended;
  Clock::duration inHandlers{};  // the window's share: the time spent in its four handlers
  vellum::TVellum& walker = *Form.Vellum2;
  auto before = walker.OnBeforeGetAll();
  walker.SetOnBeforeGetAll([&, before](vcl::TObject* Sender) {
    // Taken before the form's own handler runs, so that its preparation counts as part of the
    // walk.
    started = Clock::now();
    before(Sender);
    inHandlers += Clock::now() - started;
  });
  auto after = walker.OnAfterGetAll();
  walker.SetOnAfterGetAll([&, after](vcl::TObject* Sender) {
    const auto t0 = Clock::now();
    after(Sender);
    ended = Clock::now();
    inHandlers += ended - t0;
  });
  auto level = walker.OnGetAllNewLevel();
  walker.SetOnGetAllNewLevel(
      [&, level](vcl::TObject* Sender, const std::string& Key, int32_t Level, bool& Continue) {
        const auto t0 = Clock::now();
        level(Sender, Key, Level, Continue);
        inHandlers += Clock::now() - t0;
      });
  auto value = walker.OnGetAll();
  walker.SetOnGetAll([&, value](vcl::TObject* Sender, const std::string& Key, int32_t Level,
                                const std::string& Ident, const std::string& Value,
                                bool& Continue) {
    // Runs once per value, so the two clock readings are themselves part of the measured walk.
    const auto t0 = Clock::now();
    value(Sender, Key, Level, Ident, Value, Continue);
    inHandlers += Clock::now() - t0;
  });
  for (int i = 0; i < Presses; ++i) {
    // Outside the measured span, which starts only when the walk does.
    if (BeforeEach) BeforeEach();
    // The walk must be over when this returns, as both time stamps are read right after it.
    Form.btnDisplayClick(Form.btnDisplay);
    walks.Seconds.push_back(std::chrono::duration<double>(ended - started).count());
    // The one redraw that the end of the update asked for.
    vcl::Application->ProcessMessages();
  }
  // The wrappers refer to locals of this function, so they must be gone from the walker before it
  // returns.
  walker.SetOnBeforeGetAll(before);
  walker.SetOnAfterGetAll(after);
  walker.SetOnGetAllNewLevel(level);
  walker.SetOnGetAll(value);
  walks.HandlerMs = std::chrono::duration<double, std::milli>(inHandlers).count() /
                    static_cast<double>(std::max(Presses, 1));
  // Looks at what the form holds after the last press; earlier presses are not checked.
  walks.Complete = Form.ValuePaths().Count() == kValues;
  walks.TreeNodes = Form.Tree->Items().Count();
  return walks;
}

void PrintWalks(const std::string& Name, const TWalks& Walks) {
  std::vector<double> sorted = Walks.Seconds;
  std::sort(sorted.begin(), sorted.end());
  const size_t n = sorted.size();
  // An even count takes the mean of the middle two: 100, 200, 300 and 400 ms give 250. Without
  // presses the figures are 0, as an empty list has no front or back.
  const double median = n == 0 ? 0
                               : (n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2);
  std::printf(
      "%s: %d presses, median %.0f ms (min %.0f, max %.0f), handlers %.0f ms a press, %d tree nodes, %s\n",
      Name.c_str(), static_cast<int>(n), 1000 * median, n ? 1000 * sorted.front() : 0.0,
      n ? 1000 * sorted.back() : 0.0, Walks.HandlerMs, Walks.TreeNodes,
      Walks.Complete ? "every value" : "VALUES MISSING");
}

}  // namespace keyscope_bench
