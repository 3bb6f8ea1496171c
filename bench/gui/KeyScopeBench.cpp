#include "KeyScopeBench.h"

#ifdef _WIN32
#include <process.h>
#else
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <vcl/gui/Forms.h>
#include <vcl/gui/Testing.h>
#include <vcl/regapi/RegApi.h>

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

TRunLocation MakeRunLocation() {
  const std::string id = std::to_string(_getpid());
  TRunLocation location;
  location.Folder = (std::filesystem::temp_directory_path() / ("bench_keyscope." + id)).string();
  location.Prefix = "Software\\VellumBench\\" + id + "\\";
  std::filesystem::create_directories(location.Folder);
  return location;
}

void RemoveRunLocation(const TRunLocation& Location) {
  const std::string& prefix = Location.Prefix;
  RegDeleteTree(RootHandle(Root::CurrentUser), prefix.substr(0, prefix.size() - 1));
  std::error_code ignored;
  std::filesystem::remove_all(Location.Folder, ignored);
}

void PrepareWindowSystem() {}

int RunSelf(const std::string& Program, const std::vector<std::string>& Args) {
  // The runtime joins the arguments into one command line with spaces: one that holds a space
  // goes in quotes, its backslashes before the closing quote doubled.
  const auto quote = [](const std::string& Arg) {
    if (Arg.find_first_of(" \t") == std::string::npos) return Arg;
    std::string text = "\"" + Arg;
    for (size_t end = Arg.size(); end > 0 && Arg[end - 1] == '\\'; --end) text += '\\';
    return text + "\"";
  };
  std::vector<std::string> quoted{quote(Program)};
  for (const std::string& arg : Args) quoted.push_back(quote(arg));
  std::vector<const char*> argv;
  for (const std::string& arg : quoted) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  std::fflush(stdout);
  return static_cast<int>(_spawnv(_P_WAIT, Program.c_str(), argv.data()));
}

namespace {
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
}  // namespace
extern "C" __declspec(dllimport) void* __stdcall GetCurrentProcess();
extern "C" __declspec(dllimport) int __stdcall K32GetProcessMemoryInfo(
    void* Process, TProcessMemoryCounters* Counters, unsigned long Size);
#else

TRunLocation MakeRunLocation() {
  TRunLocation location;
  location.Folder =
      (std::filesystem::temp_directory_path() / ("bench_keyscope." + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(location.Folder);
  setenv("VELLUM_REGISTRY", (location.Folder + "/registry.db").c_str(), 1);
  RegReconnect();
  return location;
}

void RemoveRunLocation(const TRunLocation& Location) {
  RegReconnect();  // the store's files are closed before they go
  std::error_code ignored;
  std::filesystem::remove_all(Location.Folder, ignored);
}

void PrepareWindowSystem() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

int RunSelf(const std::string& /*Program*/, const std::vector<std::string>& Args) {
  std::string program = "/proc/self/exe";
  std::vector<std::string> args = Args;
  std::vector<char*> argv{program.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  pid_t child = 0;
  int status = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
      waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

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
    const auto t0 = Clock::now();
    value(Sender, Key, Level, Ident, Value, Continue);
    inHandlers += Clock::now() - t0;
  });
  for (int i = 0; i < Presses; ++i) {
    if (BeforeEach) BeforeEach();
    Form.btnDisplayClick(Form.btnDisplay);
    walks.Seconds.push_back(std::chrono::duration<double>(ended - started).count());
    // The one redraw that the end of the update asked for.
    vcl::Application->ProcessMessages();
  }
  walker.SetOnBeforeGetAll(before);
  walker.SetOnAfterGetAll(after);
  walker.SetOnGetAllNewLevel(level);
  walker.SetOnGetAll(value);
  walks.HandlerMs = std::chrono::duration<double, std::milli>(inHandlers).count() /
                    static_cast<double>(std::max(Presses, 1));
  walks.Complete = Form.ValuePaths().Count() == Values;
  walks.TreeNodes = Form.Tree->Items().Count();
  return walks;
}

const TMemoRow MemoRows[4] = {
    {"binary_4MiB", true, 4 << 20},
    {"binary_16MiB", true, 16 << 20},
    {"binary_64MiB", true, 64 << 20},
    {"list_50000_items", false, 50000},
};

const TMemoRow* FindMemoRow(const std::string& Name) {
  for (const TMemoRow& row : MemoRows)
    if (Name == row.Name) return &row;
  return nullptr;
}

namespace {

double SecondsSince(Clock::time_point Start) {
  return std::chrono::duration<double>(Clock::now() - Start).count();
}

// The row's value as it is written: bytes of every kind (a dump shows some as themselves and
// the rest as dots), or items "item00000" to "item49999" with a terminating zero.
std::string MemoValue(const TMemoRow& Row, uint32_t& Type) {
  std::string data;
  if (Row.Binary) {
    Type = REG_BINARY;
    data.resize(static_cast<size_t>(Row.Size));
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 4096);
    return data;
  }
  Type = REG_SZ;
  char item[16];
  for (int i = 0; i < Row.Size; ++i) {
    std::snprintf(item, sizeof item, "%sitem%05d", i ? "," : "", i);
    data += item;
  }
  data.push_back('\0');
  return data;
}

}  // namespace

bool RunMemoRow(int argc, char** argv, const std::string& Prefix, const TMemoRow& Row) {
  const std::string keyPath = Prefix + "Bench\\Memo";
  {
    uint32_t type = 0;
    const std::string data = MemoValue(Row, type);
    HKEY key = nullptr;
    if (RegCreateKey(RootHandle(Root::CurrentUser), keyPath, Access::All, &key) != ERROR_SUCCESS) {
      std::fprintf(stderr, "cannot create %s\n", keyPath.c_str());
      return false;
    }
    RegSetValue(key, "Data", type, reinterpret_cast<const uint8_t*>(data.data()),
                static_cast<uint32_t>(data.size()));
    RegCloseKey(key);
  }
  const double peakBefore = PeakMegabytes();
  bool complete = false;
  {
    vcl::TApplication application(argc, argv);
    vcl::Application->Initialize();
    vcl::Application->CreateForm<TfrmKeyScopeMain>(frmKeyScopeMain);
    TfrmKeyScopeMain& form = *frmKeyScopeMain;
    form.Show();
    vcl::Application->ProcessMessages();
    form.edSubKey->SetText(keyPath);
    form.edLevels->SetText("1");
    form.btnDisplayClick(form.btnDisplay);
    vcl::Application->ProcessMessages();
    vcl::TTreeNode* node = form.Tree->Items().GetFirstNode();
    if (node && node->Count() > 0) node = node->Item(0);
    if (!node || node->Data() != 1) {
      std::fprintf(stderr, "%s: the value's node is missing\n", Row.Name);
      RegDeleteTree(RootHandle(Root::CurrentUser), keyPath);
      return false;
    }
    form.Tree->SetSelected(node);
    vcl::Application->ProcessMessages();

    // The user's click: the memo fills, then the window draws it and takes input again.
    const auto clicked = Clock::now();
    form.TreeClick(form.Tree);
    const double filled = SecondsSince(clicked);
    vcl::Application->ProcessMessages();
    const double usable = SecondsSince(clicked);
    const auto scrolled = Clock::now();
    vcl::testing::ScrollToEnd(*form.Memo1);
    vcl::Application->ProcessMessages();
    const double toEnd = SecondsSince(scrolled);
    const double peak = PeakMegabytes();
    const std::vector<std::string> shown = vcl::testing::ShownLines(*form.Memo1);

    // What the memo must hold, rendered again into a plain list once the figures are taken.
    vcl::TStringList expected;
    form.Vellum2->GetStrings(keyPath, "Data", expected);
    vcl::TStrings& lines = form.Memo1->Lines();
    const int count = expected.Count();
    complete = count > 0 && lines.Count() == count;
    for (int i = 0; complete && i < count; ++i) complete = lines.Strings(i) == expected.Strings(i);
    const bool endShown = count > 0 && !shown.empty() &&
                          shown.back() == expected.Strings(count - 1);
    std::printf(
        "memo/%s: usable after %.2f s (memo filled %.2f s), scroll to end %.2f s, peak %.0f MB "
        "(%.0f MB before the window), %d lines, %s, %s\n",
        Row.Name, usable, filled, toEnd, peak, peakBefore, count,
        complete ? "every line" : "LINES MISSING OR WRONG",
        endShown ? "last line shown at the end" : "LAST LINE NOT SHOWN");
    std::fflush(stdout);
    complete = complete && endShown;
  }
  RegDeleteTree(RootHandle(Root::CurrentUser), keyPath);
  return complete;
}

}  // namespace keyscope_bench
