#include "support/TempStore.h"

#include <cstdlib>
#include <stdexcept>

#include <vcl/RegApi.h>

namespace fs = std::filesystem;

namespace vellum_test {

namespace {
fs::path MakeTempDir() {
  fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path candidate = base / ("vellum-test-" + std::to_string(std::rand()) + "-" +
                                 std::to_string(attempt));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) return candidate;
  }
  throw std::runtime_error("cannot create a temporary folder");
}

void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

void UnsetEnv(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}
}  // namespace

TempDir::TempDir() : FPath(MakeTempDir()) {}
TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(FPath, ec);
}

TempStore::TempStore() : FDir(MakeTempDir()), FFile(FDir / "registry.db") {
  if (const char* prev = std::getenv("VELLUM_REGISTRY")) {
    FHadPrevious = true;
    FPrevious = prev;
  }
  SetEnv("VELLUM_REGISTRY", FFile.string());
  vcl::regapi::RegReconnect();
}

TempStore::~TempStore() {
  vcl::regapi::RegReconnect();
  if (FHadPrevious)
    SetEnv("VELLUM_REGISTRY", FPrevious);
  else
    UnsetEnv("VELLUM_REGISTRY");
  std::error_code ec;
  fs::remove_all(FDir, ec);
}

}  // namespace vellum_test
