// How soon a commit in one process is reported by a TRegistryWatcher in another, beside the same
// path for a plain poll (RegQueryValue every millisecond), and what an idle watcher costs.
//
// A child process (this program again, "--writer KEY") sets a value when told, and answers with
// the monotonic clock's time at which its write returned; this process notes when its watcher
// reported the new data (or its poll saw it). The clock is one for the machine, the same in
// every process (CLOCK_MONOTONIC; on Windows the performance counter). A commit is seen by the
// others before the call that made it has returned, so a delay may be a little below zero. The
// figures are the median and 99th percentile of that delay over many writes, and the watcher's
// median as a ratio of the poll's (the goal: a median of at most 1 ms, far below the poll's).
//
// On Linux the writes go to a store of the run's own in a temporary folder; on Windows (and
// under Wine) to the registry itself, below a key of the run's own in HKEY_CURRENT_USER, deleted
// at the end. The Windows build has no Google Benchmark and needs none: this is a plain main().
//
// Idle (Linux): with a watcher thread waiting and nothing written, strace -f -c counts the
// system calls of this process for 10 seconds (the goal: none), beside the same count for a
// thread that polls every millisecond.
// Needs strace (Debian package strace); without it the idle figure is left out.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <vcl/regapi/RegApi.h>
#include <vcl/RegistryWatcher.h>

#ifdef _WIN32
// After vcl/RegApi.h, whose constants <windows.h> would otherwise turn into macros first.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <timeapi.h>
// Its ANSI-or-wide aliases of the names of the registry API's own functions.
#undef RegCreateKey
#undef RegOpenKey
#undef RegQueryValue
#undef RegSetValue
#undef RegDeleteTree
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace vcl::regapi;
namespace fs = std::filesystem;

constexpr int Samples = 400;

int64_t NowNs() {
#ifdef _WIN32
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<int64_t>(static_cast<double>(count.QuadPart) * 1e9 /
                              static_cast<double>(frequency.QuadPart));
#else
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
#endif
}

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "bench_watch: %s\n", what);
  std::exit(1);
}

bool ReadLine(FILE* in, std::string* line) {
  char buffer[256];
  if (!std::fgets(buffer, sizeof buffer, in)) return false;
  *line = buffer;
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
  return true;
}

// The writer of key `path`: "set N" sets the value to N and answers the time its write
// returned; "strace PID" (Linux) counts PID's system calls for 10 s and answers the total;
// "quit" ends it.
int Writer(const std::string& path) {
  std::string line;
  UniqueKey key;
  if (RegCreateKey(RootHandle(Root::CurrentUser), path, Access::All, key.out()) != ERROR_SUCCESS)
    Die("the writer cannot open its key");
  while (ReadLine(stdin, &line)) {
    if (line.rfind("set ", 0) == 0) {
      const std::string data = line.substr(4);
      if (RegSetValue(key.get(), "v", REG_SZ, reinterpret_cast<const uint8_t*>(data.data()),
                      static_cast<uint32_t>(data.size())) != ERROR_SUCCESS)
        Die("the writer's write failed");
      std::printf("%lld\n", static_cast<long long>(NowNs()));
#ifndef _WIN32
    } else if (line.rfind("strace ", 0) == 0) {
      const std::string out =
          fs::temp_directory_path() / ("bench_watch_strace." + std::to_string(getpid()));
      const std::string command =
          "timeout -s INT 10 strace -f -c -p " + line.substr(7) + " -o '" + out + "' 2>/dev/null";
      long total = -1;
      if (std::system(command.c_str()) != -1) {
        if (FILE* report = std::fopen(out.c_str(), "r")) {
          std::string row;
          // The table's last line: "100.00 ... CALLS [ERRORS] total"; an empty table when none.
          total = 0;
          while (ReadLine(report, &row))
            if (row.find(" total") != std::string::npos)
              std::sscanf(row.c_str(), "%*s %*s %*s %ld", &total);
          std::fclose(report);
        }
        std::remove(out.c_str());
      }
      std::printf("%ld\n", total);
#endif
    } else if (line == "quit") {
      break;
    }
    std::fflush(stdout);
  }
  return 0;
}

struct Child {
  FILE* in = nullptr;   // its standard input
  FILE* out = nullptr;  // its standard output
#ifdef _WIN32
  HANDLE process = nullptr;
#else
  pid_t pid = -1;
#endif

  std::string Ask(const std::string& line) {
    std::fprintf(in, "%s\n", line.c_str());
    std::fflush(in);
    std::string answer;
    if (!ReadLine(out, &answer)) Die("the writer ended");
    return answer;
  }
  void Quit() {
    std::fprintf(in, "quit\n");
    std::fclose(in);
#ifdef _WIN32
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
#else
    waitpid(pid, nullptr, 0);
#endif
    std::fclose(out);
  }
};

// This program again, as the writer of key `path`.
Child StartWriter(const std::string& path) {
  Child child;
#ifdef _WIN32
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite;
  if (!CreatePipe(&inRead, &inWrite, &inherit, 0) || !CreatePipe(&outRead, &outWrite, &inherit, 0))
    Die("no pipe");
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  char program[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) Die("cannot find this program");
  std::string line = "\"" + std::string(program) + "\" --writer " + path;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &info))
    Die("cannot start the writer");
  CloseHandle(inRead);
  CloseHandle(outWrite);
  CloseHandle(info.hThread);
  child.process = info.hProcess;
  child.in =
      _fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(inWrite), _O_WRONLY | _O_BINARY), "wb");
  child.out =
      _fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(outRead), _O_RDONLY | _O_BINARY), "rb");
#else
  int down[2], up[2];
  if (pipe(down) != 0 || pipe(up) != 0) Die("no pipe");
  child.pid = fork();
  if (child.pid < 0) Die("no fork");
  if (child.pid == 0) {
    dup2(down[0], 0);
    dup2(up[1], 1);
    close(down[0]);
    close(down[1]);
    close(up[0]);
    close(up[1]);
    execl("/proc/self/exe", "bench_watch", "--writer", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(down[0]);
  close(up[1]);
  child.in = fdopen(down[1], "w");
  child.out = fdopen(up[0], "r");
#endif
  if (!child.in || !child.out) Die("no pipe to the writer");
  return child;
}

struct Figures {
  double median = 0, p99 = 0;  // milliseconds
};

Figures Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

// A pause of 1 to 3 ms between writes, so that they fall at every phase of the poll.
void Pause(std::mt19937& random) {
  std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % 2000));
}

Figures MeasureWatcher(Child& writer, const std::string& path, std::mt19937& random) {
  vcl::TRegistryWatcher watcher(Root::CurrentUser, path, false);
  std::vector<double> delays;
  for (int i = 0; i < Samples; ++i) {
    const std::string data = "w" + std::to_string(i);
    std::fprintf(writer.in, "set %s\n", data.c_str());
    std::fflush(writer.in);
    int64_t seen = 0;
    while (!seen) {
      const vcl::TRegistryChanges changes = watcher.WaitForChanges(5000);
      if (changes.empty()) Die("the watcher reported nothing within 5 s");
      for (const auto& change : changes)
        if (std::string(change.NewData.begin(), change.NewData.end()) == data) seen = NowNs();
    }
    std::string answer;
    if (!ReadLine(writer.out, &answer)) Die("the writer ended");
    delays.push_back(static_cast<double>(seen - std::atoll(answer.c_str())) / 1e6);
    Pause(random);
  }
  return Summarise(delays);
}

// The poll keeps its own rhythm: each write is sent at a random point between two reads.
Figures MeasurePoll(Child& writer, const std::string& path, std::mt19937& random) {
  UniqueKey key;
  if (RegOpenKey(RootHandle(Root::CurrentUser), path, Access::Read, key.out()) != ERROR_SUCCESS)
    Die("cannot open the key");
  std::vector<double> delays;
  for (int i = 0; i < Samples; ++i) {
    const std::string data = "p" + std::to_string(i);
    const int64_t start = NowNs(), sendAt = start + static_cast<int64_t>(random() % 2'000'000);
    bool sent = false;
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    for (;;) {
      if (!sent && NowNs() >= sendAt) {
        std::fprintf(writer.in, "set %s\n", data.c_str());
        std::fflush(writer.in);
        sent = true;
      }
      if (sent && RegQueryValue(key.get(), "v", &type, &bytes) == ERROR_SUCCESS &&
          std::string(bytes.begin(), bytes.end()) == data)
        break;
      if (NowNs() - start > 5'000'000'000) Die("the poll saw nothing within 5 s");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int64_t seen = NowNs();
    std::string answer;
    if (!ReadLine(writer.out, &answer)) Die("the writer ended");
    delays.push_back(static_cast<double>(seen - std::atoll(answer.c_str())) / 1e6);
    Pause(random);
  }
  return Summarise(delays);
}

#ifndef _WIN32
long IdleCalls(Child& writer) {
  return std::atol(writer.Ask("strace " + std::to_string(getpid())).c_str());
}

void MeasureIdle(Child& writer, const std::string& path) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) {
    std::printf("idle system calls: strace is not installed (Debian package strace)\n");
    return;
  }
  // After the writes the store looks at its files a little longer; then all is quiet.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  long watching = -1, polling = -1;
  {
    vcl::TRegistryWatcher watcher(Root::CurrentUser, path, true);
    watcher.Start([](const vcl::TRegistryChanges&) {});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    watching = IdleCalls(writer);
  }
  {
    std::atomic<bool> stop{false};
    std::thread poller([&] {
      UniqueKey key;
      RegOpenKey(RootHandle(Root::CurrentUser), path, Access::Read, key.out());
      uint32_t type = 0;
      std::vector<uint8_t> bytes;
      while (!stop.load()) {
        RegQueryValue(key.get(), "v", &type, &bytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    polling = IdleCalls(writer);
    stop = true;
    poller.join();
  }
  std::printf("%-44s %7ld  (target 0)\n", "idle system calls in 10 s, watcher thread", watching);
  std::printf("%-44s %7ld\n", "idle system calls in 10 s, 1 ms poll thread", polling);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--writer") == 0) return Writer(argv[2]);
  const std::string path = "Software\\VellumBench\\watch-" + std::to_string(ProcessId());
#ifdef _WIN32
  // The registry itself; and sleeps of a millisecond where Windows' timer ticks in 15.6 ms.
  timeBeginPeriod(1);
  std::printf("writing HKEY_CURRENT_USER\\%s\n", path.c_str());
#else
  char dir[] = "/tmp/bench_watch.XXXXXX";
  if (!mkdtemp(dir)) Die("no temporary folder");
  const std::string store = std::string(dir) + "/registry.db";
  setenv("VELLUM_REGISTRY", store.c_str(), 1);
#endif
  Child writer = StartWriter(path);
  writer.Ask("set start");  // the store and the key made

  std::mt19937 random(7);
  const Figures watched = MeasureWatcher(writer, path, random);
  const Figures polled = MeasurePoll(writer, path, random);

  std::printf("Delay from a commit in one process to its report in another (%d writes):\n",
              Samples);
  std::printf("  %-36s median %7.3f ms   p99 %7.3f ms\n", "TRegistryWatcher", watched.median,
              watched.p99);
  std::printf("  %-36s median %7.3f ms   p99 %7.3f ms\n", "RegQueryValue every 1 ms", polled.median,
              polled.p99);
  std::printf("%-44s %7.3f  (target <= 1.000 ms)\n", "watcher median, ms", watched.median);
  std::printf("%-44s %7.2f\n", "watcher median / poll median", watched.median / polled.median);

#ifdef _WIN32
  std::printf("idle system calls: not measured on Windows (no strace there)\n");
  writer.Quit();
  RegDeleteTree(RootHandle(Root::CurrentUser), path);
  timeEndPeriod(1);
#else
  MeasureIdle(writer, path);
  writer.Quit();
  fs::remove_all(dir);
#endif
  return 0;
}
