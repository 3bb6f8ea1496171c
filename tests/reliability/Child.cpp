/*
 * Starts programs with fork and execv and reads their output through a pipe. Child leaves the
 * program running: Fill moves bytes from the pipe into a buffer, and ReadLine cuts lines from it.
 * RunToEnd blocks until standard error ends, then reaps the process. Both close the parent's write
 * end before reading, since end of output arrives only once no writer is left.
 */
#include "Child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace reliability {

namespace {
// The pointers borrow from `program` and `args`, which must outlive the result; execv needs the
// closing null.
std::vector<char*> Argv(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}
}  // namespace

Child::Child(const std::string& program, const std::vector<std::string>& args) {
  int fds[2];
  // Close-on-exec keeps later children from inheriting this pipe; the dup2 copy on descriptor 1
  // survives the exec.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv = Argv(program, args);
  FPid = fork();
  if (FPid < 0) throw std::runtime_error("fork failed");
  if (FPid == 0) {
    dup2(fds[1], 1);
    execv(program.c_str(), argv.data());
    // Reached only if execv fails; _exit skips the parent's exit handlers and stdio buffers copied
    // by fork.
    _exit(127);
  }
  close(fds[1]);
  FOut = fds[0];
}

Child::~Child() {
  if (!FReaped) {
    Kill(SIGKILL);
    Wait();
  }
  if (FOut >= 0) close(FOut);
}

bool Child::Fill() {
  if (FEof) return false;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(FOut, chunk, sizeof chunk);
    if (n > 0) {
      FBuffer.append(chunk, static_cast<size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    FEof = true;
    return false;
  }
}

bool Child::ReadLine(std::string* line) {
  for (;;) {
    const size_t end = FBuffer.find('\n');
    if (end != std::string::npos) {
      *line = FBuffer.substr(0, end);
      FBuffer.erase(0, end + 1);
      return true;
    }
    if (!Fill()) return false;
  }
}

std::vector<std::string> Child::ReadRest() {
  std::vector<std::string> lines;
  std::string line;
  while (ReadLine(&line)) lines.push_back(line);
  return lines;
}

void Child::Kill(int signal) {
  // Once reaped, the id may belong to another process.
  if (!FReaped && FPid > 0) ::kill(FPid, signal);
}

int Child::Wait(struct rusage* usage) {
  int status = 0;
  struct rusage ignored;
  while (wait4(FPid, &status, 0, usage ? usage : &ignored) < 0 && errno == EINTR) {
  }
  FReaped = true;
  return status;
}

RunResult RunToEnd(const std::string& program, const std::vector<std::string>& args) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv = Argv(program, args);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(fds[1], 2);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  RunResult result;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n > 0) {
      // Past 1 MiB the text is dropped but still read, so the program never blocks on a full pipe.
      if (result.err.size() < (1u << 20)) result.err.append(chunk, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  close(fds[0]);
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  // Exit code 3 gives 3, SIGKILL gives -9.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  result.maxRssKiB = usage.ru_maxrss;
  return result;
}

}  // namespace reliability
