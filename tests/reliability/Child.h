// Child processes for the reliability tests: started with a pipe on their standard output,
// read line by line, killed and reaped by id.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace reliability {

class Child {
 public:
  // Starts `program` with `args` (argv[1]...), standard output into a pipe of ours.
  Child(const std::string& program, const std::vector<std::string>& args);
  ~Child();  // kills and reaps a child still running
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return FPid; }
  // The next complete line, blocking; false at end of output.
  bool ReadLine(std::string* line);
  // Every complete line still to come, up to the end of the output (a last line without its
  // line end was not fully reported and is dropped).
  std::vector<std::string> ReadRest();
  void Kill(int signal);
  // Waits for the child to end; its wait status and resource use.
  int Wait(struct rusage* usage = nullptr);

 private:
  bool Fill();

  pid_t FPid = -1;
  int FOut = -1;
  bool FEof = false;
  bool FReaped = false;
  std::string FBuffer;
};

// Runs a program to its end: exit status (or -signal), standard error, peak resident set in KiB.
struct RunResult {
  int status = -1;
  std::string err;
  long maxRssKiB = 0;
};
RunResult RunToEnd(const std::string& program, const std::vector<std::string>& args);

}  // namespace reliability
