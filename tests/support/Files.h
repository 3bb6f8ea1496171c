// Files as bytes, for tests that read, replace or damage a store's file.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vellum_test {

// The whole file (empty when it cannot be read).
std::string ReadFile(const std::filesystem::path& path);
// Replaces the file's contents with bytes (a failure to write fails the test).
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
// Overwrites the pages of the store's file past its header, so that the file stays a store by
// its header but its keys cannot be read. The file must hold more than a header (a store with
// something written in it).
void DamagePages(const std::filesystem::path& path);

// The ways a store's file with a program's settings in it can be unusable, that the program
// must survive: its pages damaged, or a file that is no store at all and holds text, the
// program's settings as a user might type them in.
struct BadStore {
  const char* title;
  std::function<void(const std::filesystem::path&)> make;
};
std::vector<BadStore> BadStores(const std::string& text);

}  // namespace vellum_test
