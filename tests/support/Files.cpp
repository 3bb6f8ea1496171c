/*
 * Reads and writes whole files as raw bytes, and builds on that pair to wreck a store file in
 * place or to replace it with plain text.
 */
#include "support/Files.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace vellum_test {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

void DamagePages(const std::filesystem::path& path) {
  std::string bytes = ReadFile(path);
  ASSERT_GT(bytes.size(), 1000u);
  // Bytes 100, 103, 106 and so on become 0xFF while the first 100 stay as they were; the size
  // check above makes sure there is something to overwrite.
  for (size_t i = 100; i < bytes.size(); i += 3) bytes[i] = static_cast<char>(0xFF);
  WriteFile(path, bytes);
}

std::vector<BadStore> BadStores(const std::string& text) {
  return {
      {"a damaged store", DamagePages},
      {"a file that is not a store",
       [text](const std::filesystem::path& path) { WriteFile(path, text); }},
  };
}

}  // namespace vellum_test
