// What the vellumreg tests share: running a verb with captured output, seeding values through
// the registry API, and files in a temporary folder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vcl/regapi/RegApi.h>

#include "Vellumreg.h"
#include "support/Files.h"
#include "support/Keys.h"
#include "support/Platform.h"
#include "support/TempStore.h"
#include "support/Text.h"

namespace vellumreg_test {

namespace regapi = vcl::regapi;

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `vellumreg WORDS...` as a library call.
ToolRun Tool(const vellumreg::Args& words);

std::vector<uint8_t> Bytes(std::string_view s);
// Text as add and import store it: on Windows with the terminating zero that every string has
// there, on Linux the 8-bit text alone.
std::vector<uint8_t> Str(std::string_view text);

// Writes a value through the registry API, creating the key. The caller asserts the result
// (ASSERT_TRUE(Seed(...))), so that a failure names the caller's line and ends its test.
[[nodiscard]] ::testing::AssertionResult Seed(regapi::Root root, const std::string& path,
                                              const std::string& name, uint32_t type,
                                              const std::vector<uint8_t>& data);
[[nodiscard]] ::testing::AssertionResult SeedKey(regapi::Root root, const std::string& path);

struct StoredValue {
  bool exists = false;
  uint32_t type = 0;
  std::vector<uint8_t> data;
};
StoredValue Stored(regapi::Root root, const std::string& path, const std::string& name);
using vellum_test::KeyExists;

using vellum_test::ReadFile;
using vellum_test::Repeat;
using vellum_test::WriteFile;
std::string GoldenPath(const std::string& name);

// `query -s` of every root, one text; what tests compare to tell two stores apart.
std::string QueryAllRoots();

// UTF-16LE bytes of ASCII text, with the units of `extra` where the text has '~', after a
// byte order mark unless `bom` is false.
std::string Utf16(const std::string& ascii, const std::vector<char16_t>& extra = {},
                  bool bom = true);

// A test with a store of its own and a folder for files.
class VellumregTest : public vellum_test::StoreTest {
 protected:
  std::string File(const std::string& name) const { return (Dir.Path() / name).string(); }
  // `vellumreg import` of a file that holds bytes.
  ToolRun ImportBytes(const std::string& bytes) {
    WriteFile(File("in.reg"), bytes);
    return Tool({"import", File("in.reg")});
  }
  vellum_test::TempDir Dir;
};

}  // namespace vellumreg_test
