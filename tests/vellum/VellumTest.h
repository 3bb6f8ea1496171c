// What the component's tests share: a descendant that shows the accessor, seeding and reading
// raw values through the registry API alone, and a fixture on a store of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vcl/regapi/RegApi.h>
#include <vcl/Registry.h>
#include <vellum/Tvellum.h>

#include "support/Platform.h"
#include "support/TempStore.h"

namespace vellum_test {

// TVellum with its accessor in view: tests check that no key is left open after a call.
class TProbe : public vellum::TVellum {
 public:
  explicit TProbe(vcl::TComponent* AOwner = nullptr) : vellum::TVellum(AOwner) {}
  using vellum::TVellum::Registry;
  bool KeyOpen() { return Registry().CurrentKey() != nullptr; }
};

struct RawValue {
  uint32_t Type = 0;
  std::string Data;
};

inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

inline vcl::regapi::HKEY RootOf(vcl::regapi::Root root = vcl::regapi::Root::CurrentUser) {
  return vcl::regapi::RootHandle(root);
}

// Writes a value of any type and content; the key and those above it are created. The result
// goes to the caller's ASSERT_TRUE, so that a failure names the caller's line and ends its test.
[[nodiscard]] inline ::testing::AssertionResult Seed(
    const std::string& path, const std::string& name, uint32_t type, const std::string& data,
    vcl::regapi::Root root = vcl::regapi::Root::CurrentUser) {
  using namespace vcl::regapi;
  HKEY key = nullptr;
  const LONG opened = path.empty() ? RegOpenKey(RootOf(root), "", Access::All, &key)
                                   : RegCreateKey(RootOf(root), path, Access::All, &key);
  if (opened != ERROR_SUCCESS)
    return ::testing::AssertionFailure() << "creating " << path << ": error " << opened;
  const LONG written = RegSetValue(key, name, type, reinterpret_cast<const uint8_t*>(data.data()),
                                   static_cast<uint32_t>(data.size()));
  RegCloseKey(key);
  if (written != ERROR_SUCCESS)
    return ::testing::AssertionFailure()
           << "writing " << path << ", value \"" << name << "\": error " << written;
  return ::testing::AssertionSuccess();
}

[[nodiscard]] inline ::testing::AssertionResult SeedKey(
    const std::string& path, vcl::regapi::Root root = vcl::regapi::Root::CurrentUser) {
  using namespace vcl::regapi;
  HKEY key = nullptr;
  const LONG created = RegCreateKey(RootOf(root), path, Access::All, &key);
  if (created != ERROR_SUCCESS)
    return ::testing::AssertionFailure() << "creating " << path << ": error " << created;
  RegCloseKey(key);
  return ::testing::AssertionSuccess();
}

inline std::string Dword(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i)
    s[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  return s;
}

// The value as it lies in the registry, or nothing when the key or the value is missing.
inline std::optional<RawValue> ReadRaw(const std::string& path, const std::string& name,
                                       vcl::regapi::Root root = vcl::regapi::Root::CurrentUser) {
  using namespace vcl::regapi;
  HKEY key = nullptr;
  if (RegOpenKey(RootOf(root), path, Access::Read, &key) != ERROR_SUCCESS) return std::nullopt;
  RawValue raw;
  std::vector<uint8_t> data;
  const LONG result = RegQueryValue(key, name, &raw.Type, &data);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  raw.Data.assign(data.begin(), data.end());
  return raw;
}

// The value names of a key in enumeration order; empty when the key is missing.
inline std::vector<std::string> ValueNames(
    const std::string& path, vcl::regapi::Root root = vcl::regapi::Root::CurrentUser) {
  using namespace vcl::regapi;
  std::vector<std::string> names;
  HKEY key = nullptr;
  if (RegOpenKey(RootOf(root), path, Access::Read, &key) != ERROR_SUCCESS) return names;
  std::string name;
  for (uint32_t i = 0; RegEnumValue(key, i, &name) == ERROR_SUCCESS; ++i) names.push_back(name);
  RegCloseKey(key);
  return names;
}

inline bool KeyExists(const std::string& path,
                      vcl::regapi::Root root = vcl::regapi::Root::CurrentUser) {
  using namespace vcl::regapi;
  HKEY key = nullptr;
  if (RegOpenKey(RootOf(root), path, Access::Read, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Runs Call and returns the message of the vcl::Exception it raised ("" when none).
template <class F>
std::string MessageOf(F&& Call) {
  try {
    Call();
  } catch (const vcl::Exception& e) {
    return e.Message();
  }
  return std::string();
}

// Every test on an empty store of its own, with one component whose SubKey is "App".
class ComponentTest : public StoreTest {
 protected:
  TProbe V;
  ComponentTest() { V.SetSubKey("App"); }
};

}  // namespace vellum_test
