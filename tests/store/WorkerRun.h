// Other processes for the store's tests: a program run to its end, and the store's own worker
// (StoreWorker.cpp), on the store that VELLUM_REGISTRY names. When one returns, the change it
// made is acknowledged. Only for the embedded store.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace store_test {

// Runs a program (looked up in PATH when `searchPath`) and waits for it: its exit status, or -1
// when it could not be started or did not exit.
inline int RunProgram(std::vector<std::string> args, bool searchPath) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = searchPath
                          ? posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
                          : posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// store_worker with these words.
inline int Worker(std::vector<std::string> args) {
  args.insert(args.begin(), STORE_WORKER);
  return RunProgram(std::move(args), false);
}

}  // namespace store_test
