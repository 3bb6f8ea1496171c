#include "VellumregTest.h"

#include <sstream>

namespace vellumreg_test {

ToolRun Tool(const vellumreg::Args& words) {
  std::ostringstream out, err;
  ToolRun run;
  run.status = vellumreg::Run(words, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// Adds no terminating zero. A plain literal ends at its first zero, so data with zeros inside must
// come as a std::string built with its length.
std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> Str(std::string_view text) {
  std::vector<uint8_t> data = Bytes(text);
  if (vellum_test::OnWin32Registry) data.push_back(0);
  return data;
}

::testing::AssertionResult SeedKey(regapi::Root root, const std::string& path) {
  regapi::UniqueKey key;
  const regapi::LONG rc =
      regapi::RegCreateKey(regapi::RootHandle(root), path, regapi::Access::All, key.out());
  if (rc != regapi::ERROR_SUCCESS)
    return ::testing::AssertionFailure() << "creating " << path << ": error " << rc;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Seed(regapi::Root root, const std::string& path, const std::string& name,
                                uint32_t type, const std::vector<uint8_t>& data) {
  regapi::UniqueKey key;
  regapi::LONG rc =
      regapi::RegCreateKey(regapi::RootHandle(root), path, regapi::Access::All, key.out());
  if (rc != regapi::ERROR_SUCCESS)
    return ::testing::AssertionFailure() << "creating " << path << ": error " << rc;
  rc = regapi::RegSetValue(key.get(), name, type, data.data(), static_cast<uint32_t>(data.size()));
  if (rc != regapi::ERROR_SUCCESS)
    return ::testing::AssertionFailure()
           << "writing " << path << ", value \"" << name << "\": error " << rc;
  return ::testing::AssertionSuccess();
}

StoredValue Stored(regapi::Root root, const std::string& path, const std::string& name) {
  StoredValue v;
  regapi::HKEY key = nullptr;
  if (regapi::RegOpenKey(regapi::RootHandle(root), path, regapi::Access::Read, &key) !=
      regapi::ERROR_SUCCESS)
    return v;
  // A key that doesn't open and a value that can't be read both give exists == false, so tests
  // look at that before trusting type or data.
  v.exists = regapi::RegQueryValue(key, name, &v.type, &v.data) == regapi::ERROR_SUCCESS;
  regapi::RegCloseKey(key);
  return v;
}

std::string Utf16(const std::string& ascii, const std::vector<char16_t>& extra, bool bom) {
  std::u16string units;
  size_t k = 0;
  for (char c : ascii)
    units += (c == '~' && k < extra.size()) ? extra[k++] : static_cast<char16_t>(c);
  return vellum_test::Utf16Le(units, bom);
}

std::string GoldenPath(const std::string& name) {
  return std::string(VELLUMREG_TEST_DIR) + "/golden/" + name;
}

std::string QueryAllRoots() {
  std::string all;
  // The fixed order of roots makes two results comparable as plain text. A query that fails marks
  // the test as failed, but the other roots are still read.
  for (const char* root : {"HKCR", "HKCU", "HKLM", "HKU", "HKCC"}) {
    const ToolRun run = Tool({"query", root, "-s"});
    EXPECT_EQ(run.status, 0) << run.err;
    all += run.out;
  }
  return all;
}

}  // namespace vellumreg_test
