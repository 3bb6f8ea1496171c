// A child process for the tests that need another process on the same registry: started with
// pipes on its standard input and output, talked to line by line, ended by a signal or killed.
// POSIX and Win32 alike; on Windows the child inherits the test's registry tree through
// TempStore's VELLUM_TEST_TREE (vellum_test::EnterTestTree).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vellum_test {

class Process {
 public:
  // Starts `program` with `args` (argv[1]...); throws std::runtime_error when it cannot.
  Process(const std::string& program, const std::vector<std::string>& args);
  // Kills and reaps a child still running.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Writes a line (a line end added) to the child's standard input; false when it is gone.
  bool WriteLine(const std::string& line);
  // Closes the child's standard input.
  void CloseInput();
  // The next line of its standard output without its line end, waiting at most `timeoutMs`
  // (negative: no limit); false at the end of the output or after the time-out.
  bool ReadLine(std::string* line, int timeoutMs = -1);
  // Ends it at once (SIGKILL, TerminateProcess).
  void Kill();
  // SIGINT, or on Windows Ctrl+C to its console process group.
  void Interrupt();
  // Waits for its end: the exit status, or 128 + n after signal n.
  int Wait();
  intptr_t Id() const { return FId; }

 private:
  bool Fill(int timeoutMs);

  intptr_t FId = -1;
  intptr_t FProcess = 0;  // Windows: the process handle
  intptr_t FIn = -1, FOut = -1;
  bool FReaped = false;
  int FStatus = -1;
  std::string FBuffer;
  bool FEof = false;
};

// On Windows: makes the five roots of this process the ones of the test tree that
// VELLUM_TEST_TREE names, if it names one, as TempStore does for the parent. Elsewhere nothing
// (VELLUM_REGISTRY is inherited as it is).
void EnterTestTree();

// A program of the build by the path the build gives it. A cross build gives paths of the build
// machine ("/work/..."), which Wine reaches through its drive Z:.
std::string BuiltProgram(const char* path);

// Whether this is the Windows build running under Wine.
bool RunningOnWine();

}  // namespace vellum_test
