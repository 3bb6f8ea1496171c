#include "support/TempStore.h"

#include <cstdlib>
#include <stdexcept>

#include <vcl/regapi/RegApi.h>

#ifdef _WIN32
// After vcl/RegApi.h, whose constants <windows.h> would otherwise turn into macros first.
#include <windows.h>
#include <vector>
#endif

namespace fs = std::filesystem;

namespace vellum_test {

namespace {
fs::path MakeTempDir() {
  fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path candidate =
        base / ("vellum-test-" + std::to_string(std::rand()) + "-" + std::to_string(attempt));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) return candidate;
  }
  throw std::runtime_error("cannot create a temporary folder");
}

#ifndef _WIN32
void SetEnv(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

void UnsetEnv(const char* name) { unsetenv(name); }
#endif
}  // namespace

TempDir::TempDir() : FPath(MakeTempDir()) {}
TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(FPath, ec);
}

#ifdef _WIN32
// On the Win32 registry each TempStore is a fresh key tree of its own:
// HKEY_CURRENT_USER\Software\VellumTest\<process>-<number>, with one subkey per root. For the
// TempStore's life the five predefined roots of this process are redirected to those subkeys
// (RegOverridePredefKey), so that a test sees five empty roots and never reaches a key outside
// its own tree. Nested TempStores stack: the inner one's end restores the outer one's roots.
// Afterwards the tree is deleted; HKEY_CURRENT_USER\Software\VellumTest itself stays, since
// other test programs may be using it at the same time.

namespace {

const ::HKEY Roots[vcl::regapi::RootCount] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,
                                              HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG};

struct Win32Frame {
  const TempStore* owner;
  std::string name;                           // below HKCU\Software\VellumTest
  ::HKEY roots[vcl::regapi::RootCount] = {};  // what the predefined roots stand for meanwhile
};

std::vector<Win32Frame>& Frames() {
  static std::vector<Win32Frame> frames;
  return frames;
}

// HKCU\Software\VellumTest, opened before any redirection and kept open for the process's life,
// so that it always names the real user's key.
::HKEY TestBase() {
  static ::HKEY base = [] {
    ::HKEY key = nullptr;
    const LONG rc = ::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\VellumTest", 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                      nullptr);
    if (rc != ERROR_SUCCESS)
      throw std::runtime_error("cannot create HKCU\\Software\\VellumTest: " + std::to_string(rc));
    return key;
  }();
  return base;
}

void Redirect(const ::HKEY (&targets)[vcl::regapi::RootCount]) {
  for (int i = 0; i < vcl::regapi::RootCount; ++i) {
    const LONG rc = ::RegOverridePredefKey(Roots[i], targets[i]);
    if (rc != ERROR_SUCCESS)
      throw std::runtime_error("RegOverridePredefKey failed: " + std::to_string(rc));
  }
}

// A child process finds the same tree through VELLUM_TEST_TREE (support/Process.h).
void SetTreeForChildren(const std::string& name) {
  ::SetEnvironmentVariableA("VELLUM_TEST_TREE", ("Software\\VellumTest\\" + name).c_str());
}

void PushWin32Frame(const TempStore* owner) {
  static unsigned counter = 0;
  ::HKEY base = TestBase();
  Win32Frame frame{owner,
                   std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter),
                   {}};
  ::HKEY tree = nullptr;
  DWORD disposition = 0;
  LONG rc = ::RegCreateKeyExA(base, frame.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &tree, &disposition);
  if (rc == ERROR_SUCCESS && disposition != REG_CREATED_NEW_KEY) {
    // Left over from an earlier process of the same id: start empty.
    rc = ::RegDeleteTreeA(tree, nullptr);
  }
  if (rc != ERROR_SUCCESS)
    throw std::runtime_error("cannot create the test's registry tree: " + std::to_string(rc));
  for (int i = 0; i < vcl::regapi::RootCount; ++i) {
    rc = ::RegCreateKeyExA(tree, vcl::regapi::RootName(static_cast<vcl::regapi::Root>(i)), 0,
                           nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           &frame.roots[i], nullptr);
    if (rc != ERROR_SUCCESS)
      throw std::runtime_error("cannot create the test's root keys: " + std::to_string(rc));
  }
  ::RegCloseKey(tree);
  Redirect(frame.roots);
  SetTreeForChildren(frame.name);
  Frames().push_back(std::move(frame));
}

void PopWin32Frame(const TempStore* owner) {
  auto& frames = Frames();
  if (frames.empty() || frames.back().owner != owner) return;  // not ours; never happens
  Win32Frame frame = std::move(frames.back());
  frames.pop_back();
  if (frames.empty()) {
    const ::HKEY none[vcl::regapi::RootCount] = {};
    Redirect(none);
    ::SetEnvironmentVariableA("VELLUM_TEST_TREE", nullptr);
  } else {
    Redirect(frames.back().roots);
    SetTreeForChildren(frames.back().name);
  }
  for (::HKEY root : frame.roots) ::RegCloseKey(root);
  ::RegDeleteTreeA(TestBase(), frame.name.c_str());
}

}  // namespace

TempStore::TempStore() : FDir(MakeTempDir()), FFile(FDir / "registry.db") {
  FHadPrevious = false;  // VELLUM_REGISTRY plays no part on the Win32 registry
  PushWin32Frame(this);
}

TempStore::~TempStore() {
  try {
    PopWin32Frame(this);
  } catch (...) {
    // A destructor cannot report it; the next TempStore starts on a fresh tree regardless.
  }
  std::error_code ec;
  fs::remove_all(FDir, ec);
}

std::string TestTreePath() {
  return Frames().empty() ? std::string() : "Software\\VellumTest\\" + Frames().back().name;
}

#else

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

std::string TestTreePath() { return {}; }

#endif

}  // namespace vellum_test
