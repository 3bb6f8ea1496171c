// Each test works in a registry store of its own, never in the user's.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace vellum_test {

// Points VELLUM_REGISTRY at a new database file in a fresh temporary folder and reconnects the
// registry API to it; on destruction the previous setting comes back and the folder is removed.
class TempStore {
 public:
  TempStore();
  ~TempStore();
  TempStore(const TempStore&) = delete;
  TempStore& operator=(const TempStore&) = delete;

  const std::filesystem::path& Dir() const { return FDir; }
  const std::filesystem::path& File() const { return FFile; }

 private:
  std::filesystem::path FDir;
  std::filesystem::path FFile;
  std::string FPrevious;
  bool FHadPrevious = false;
};

// On the Win32 registry, the path below the real HKEY_CURRENT_USER of the innermost TempStore's
// tree ("Software\\VellumTest\\123-1"), which a program started without the redirection reaches
// it by; empty elsewhere and when there is none.
std::string TestTreePath();

// A fixture whose every test starts on an empty store of its own.
class StoreTest : public ::testing::Test {
 protected:
  TempStore Store;
};

// A fresh temporary folder, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

}  // namespace vellum_test
