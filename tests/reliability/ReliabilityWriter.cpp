// The child process of the crash-consistency and soak tests. It works in the store that
// VELLUM_REGISTRY names and reports on standard output, one line per completed write, so that
// the parent knows exactly which writes were acknowledged before it killed the process.
//
//   reliability_writer crash CYCLE TMPDIR   writes without end: numbered writes of CrashOps.h
//   reliability_writer soak ID MILLISECONDS  rewrites self-describing values for a while
//   reliability_writer stress-write ID MS   for a while, writes, deletes and re-imports the keys
//                                            of the stress test (StressOps.h)
//   reliability_writer stress-read ID MS    for a while, reads those keys in every way a program
//                                            reads a key, checking each value against its name
//   reliability_writer repeat MS PROGRAM ARGS...
//                                            runs PROGRAM again and again for a while; fails at
//                                            the first run that ends by a signal or with a status
//                                            above 2 (1: a key went missing under the run, 2:
//                                            compare found the keys different, both to be met)
//   reliability_writer measure RESULT PROGRAM ARGS...
//                                            runs PROGRAM and writes "STATUS MAXRSS_KIB" to RESULT;
//                                            a process forked from this small one starts with a
//                                            small peak RSS, where one forked from the big test
//                                            process would inherit the test's own
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include <vcl/Classes.h>
#include <vcl/Graphics.h>
#include <vellum/Tvellum.h>

#include "CrashOps.h"
#include "Payload.h"
#include "StressOps.h"
#include "../../tools/vellumreg/Vellumreg.h"
#include "../support/FontColorControl.h"

namespace {

// One write(2) per line: a line in the pipe is either whole or absent.
void Report(const std::string& line) {
  const std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(1, text.data() + done, text.size() - done);
    if (n <= 0) std::_Exit(4);
    done += static_cast<size_t>(n);
  }
}

// Starts black, as the writer expects of a fresh control.
class Control : public vellum_test::TFontColorControl {
 public:
  Control() : TFontColorControl(vcl::clBlack) {}
};

void Write(vellum::TVellum& component, uint64_t cycle, uint64_t i, const std::string& tmpdir) {
  using namespace reliability;
  switch (KindOf(i)) {
    case OpKind::String: component.SetString(OpName(cycle, i), StringData(cycle, i)); break;
    case OpKind::Strings: {
      vcl::TStringList list;
      FillStrings(cycle, i, list);
      component.SetStrings(OpName(cycle, i), list);
      break;
    }
    case OpKind::FontAndColor: {
      Control control;
      vcl::TColor color = 0;
      FillFont(cycle, i, control.Font(), color);
      control.SetColor(color);
      component.SetFontAndColor(OpName(cycle, i), control);
      break;
    }
    case OpKind::Import: {
      const std::string path = tmpdir + "/import-" + std::to_string(i) + ".reg";
      {
        std::ofstream file(path, std::ios::binary);
        file << ImportFile(cycle, i);
      }
      std::ostringstream out, err;
      if (vellumreg::Import({path}, out, err) != 0)
        throw std::runtime_error("import: " + err.str());
      std::remove(path.c_str());
      break;
    }
    case OpKind::Overwrite: component.SetString(OverwriteName, OverwriteData(cycle, i)); break;
  }
}

int Crash(uint64_t cycle, const std::string& tmpdir) {
  vellum::TVellum component(nullptr);
  component.SetSubKey(reliability::CrashSubKey);
  Report("ready");
  for (uint64_t i = 0;; ++i) {
    Write(component, cycle, i, tmpdir);
    Report(std::to_string(i));
  }
}

int Soak(int id, int milliseconds) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  vellum::TVellum component(nullptr);
  component.SetSubKey("Soak\\W" + std::to_string(id));
  uint64_t writes = 0;
  while (Clock::now() < end) {
    // New keys keep appearing while the walks run: key k exists from write 4k on.
    const uint64_t keys = 1 + writes / 16;
    const uint64_t k = reliability::Seed(id, writes, 1) % (keys < 24 ? keys : 24);
    const uint64_t v = reliability::Seed(id, writes, 2) % 4;
    const std::string label = "W" + std::to_string(id) + "K" + std::to_string(k) + "V" +
                              std::to_string(v) + "G" + std::to_string(writes);
    component.SetString(
        "K" + std::to_string(k) + "\\V" + std::to_string(v),
        reliability::Labelled(label, reliability::SizeFor(reliability::Seed(id, writes, 3), 2500)));
    ++writes;
  }
  Report("done " + std::to_string(writes));
  return 0;
}

int Measure(const char* result, char** argv) {
  const pid_t pid = fork();
  if (pid < 0) return 5;
  if (pid == 0) {
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) < 0) return 5;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  std::ofstream(result) << code << " " << usage.ru_maxrss << "\n";
  return 0;
}

int StressWrite(int id, int milliseconds, const std::string& tmpdir) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  uint64_t round = 0;
  for (; Clock::now() < end; ++round) {
    if (const std::string failed = reliability::StressRound(id, round, tmpdir); !failed.empty()) {
      Report("error " + failed);
      return 3;
    }
  }
  Report("done " + std::to_string(round));
  return 0;
}

int StressRead(int id, int milliseconds) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  uint64_t values = 0;
  for (uint64_t round = 0; Clock::now() < end; ++round) {
    if (const std::string failed = reliability::StressReadRound(id, round, &values);
        !failed.empty()) {
      Report("error " + failed);
      return 3;
    }
  }
  Report("done " + std::to_string(values));
  return 0;
}

// The status of one run of `argv`: its exit status, or minus the signal that ended it.
int RunOnce(char** argv) {
  const pid_t pid = fork();
  if (pid < 0) return -1000;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      close(null);
    }
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

int Repeat(int milliseconds, char** argv) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  uint64_t runs = 0;
  for (; Clock::now() < end; ++runs) {
    const int status = RunOnce(argv);
    if (status < 0 || status > 2) {
      Report("error run " + std::to_string(runs) + " of " + argv[0] + " " +
             (status < 0 ? "ended by signal " + std::to_string(-status)
                         : "exited with " + std::to_string(status)));
      return 3;
    }
  }
  Report("done " + std::to_string(runs));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "crash" && argc == 4) return Crash(std::strtoull(argv[2], nullptr, 10), argv[3]);
    if (mode == "measure" && argc >= 4) return Measure(argv[2], argv + 3);
    if (mode == "soak" && argc == 4) return Soak(std::atoi(argv[2]), std::atoi(argv[3]));
    if (mode == "stress-write" && argc == 5)
      return StressWrite(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    if (mode == "stress-read" && argc == 4)
      return StressRead(std::atoi(argv[2]), std::atoi(argv[3]));
    if (mode == "repeat" && argc >= 4) return Repeat(std::atoi(argv[2]), argv + 3);
    std::fprintf(
        stderr,
        "usage: reliability_writer crash CYCLE TMPDIR | soak ID MILLISECONDS | stress-write ID "
        "MILLISECONDS TMPDIR | stress-read ID MILLISECONDS | repeat MILLISECONDS PROGRAM ...\n");
    return 2;
  } catch (const std::exception& e) {
    Report(std::string("error ") + e.what());
    return 3;
  }
}
