// Runs the real vellumreg program through a POSIX shell, for what only a process shows: its
// exit status, its standard streams and descriptors, signals, limits and terminals.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "VellumregTest.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace vellumreg_test {

inline std::string ShellQuote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// "'/path/vellumreg' 'word' 'word'..."
inline std::string ProgramCommand(const std::vector<std::string>& words) {
  std::string command = ShellQuote(VELLUMREG_EXE);
  for (const std::string& w : words) command += " " + ShellQuote(w);
  return command;
}

// Runs a line of shell (the program's command and whatever the test wraps around it) with
// standard output and error captured in files of `dir`; redirections inside `line` take
// precedence. The status is the line's: 128 + n when the program was ended by signal n.
inline ToolRun Shell(const std::string& dir, const std::string& line) {
  const std::string out = dir + "/program.out", err = dir + "/program.err";
  const std::string full = "{ " + line + "; } >" + ShellQuote(out) + " 2>" + ShellQuote(err);
  ToolRun run;
  const int raw = std::system(full.c_str());
#ifndef _WIN32
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#else
  run.status = raw;
#endif
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return run;
}

}  // namespace vellumreg_test
