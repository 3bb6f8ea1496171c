#include "FuzzStore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <vcl/regapi/RegApi.h>

namespace vellum_fuzz {

namespace {
std::string& PrivateDir() {
  static std::string dir;
  return dir;
}
void RemovePrivateDir() {
  std::error_code ignored;
  if (!PrivateDir().empty()) std::filesystem::remove_all(PrivateDir(), ignored);
}
}  // namespace

void UsePrivateStore() {
  static bool done = false;
  if (done) return;
  done = true;
  char dir[] = "/tmp/vellum-fuzz-XXXXXX";
  if (!mkdtemp(dir)) {
    std::perror("mkdtemp");
    std::abort();
  }
  // This first use constructs the static before atexit registers the handler, so the string is
  // still alive when RemovePrivateDir reads it.
  PrivateDir() = dir;
  std::atexit(RemovePrivateDir);
  std::string file = std::string(dir) + "/registry.db";
  setenv("VELLUM_REGISTRY", file.c_str(), 1);
  vcl::regapi::RegReconnect();
}

void Unexpected(const char* target, const char* what) {
  std::fprintf(stderr, "%s: exception outside the contract: %s\n", target, what);
  std::abort();
}

}  // namespace vellum_fuzz
