#include "FuzzStore.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <vcl/RegApi.h>

namespace vellum_fuzz {

void UsePrivateStore() {
  static bool done = false;
  if (done) return;
  done = true;
  char dir[] = "/tmp/vellum-fuzz-XXXXXX";
  if (!mkdtemp(dir)) {
    std::perror("mkdtemp");
    std::abort();
  }
  std::string file = std::string(dir) + "/registry.db";
  setenv("VELLUM_REGISTRY", file.c_str(), 1);
  vcl::regapi::RegReconnect();
}

void Unexpected(const char* target, const char* what) {
  std::fprintf(stderr, "%s: exception outside the contract: %s\n", target, what);
  std::abort();
}

}  // namespace vellum_fuzz
