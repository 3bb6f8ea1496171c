// Small helpers for the store's tests: keys created or failing at the caller's line, and values
// written and read as byte strings.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vcl/regapi/RegApi.h>

namespace store_test {

using namespace vcl::regapi;

using Key = UniqueKey;

inline HKEY CurrentUser() { return RootHandle(Root::CurrentUser); }

// Creates (or opens) a key with full access; fails the test when that is refused, at the line of
// the MustCreate(parent, path) that asked for it.
inline Key MustCreateAt(const char* file, int line, HKEY parent, std::string_view path) {
  Key key;
  const LONG code = RegCreateKey(parent, path, Access::All, key.out());
  if (code != ERROR_SUCCESS)
    ADD_FAILURE_AT(file, line) << "creating " << path << ": error " << code;
  return key;
}
#define MustCreate(parent, path) ::store_test::MustCreateAt(__FILE__, __LINE__, (parent), (path))

inline LONG Open(HKEY parent, std::string_view path, Key* key, Access access = Access::All) {
  return RegOpenKey(parent, path, access, key->out());
}

// Makes a store at file through the API, holding the key `name`, and closes it again (its WAL
// folded into it), as a backup or a store to restore is, or one another program made.
inline void MakeStoreAt(const std::filesystem::path& file, const std::string& name) {
  ASSERT_EQ(RegSetLocation(file.string()), ERROR_SUCCESS);
  { Key key = MustCreate(CurrentUser(), name); }
  ASSERT_EQ(RegSetLocation(""), ERROR_SUCCESS);
}

// Whether the current user's root has the key at path, to read.
inline bool HasKey(std::string_view path) {
  Key key;
  return Open(CurrentUser(), path, &key, Access::Read) == ERROR_SUCCESS;
}

inline LONG SetBytes(HKEY key, std::string_view name, uint32_t type, std::string_view bytes) {
  return RegSetValue(key, name, type, reinterpret_cast<const uint8_t*>(bytes.data()),
                     static_cast<uint32_t>(bytes.size()));
}

// The whole value as bytes, or the error code as the test's failure.
inline LONG GetBytes(HKEY key, std::string_view name, std::string* bytes,
                     uint32_t* type = nullptr) {
  std::vector<uint8_t> data;
  uint32_t t = 0;
  const LONG code = RegQueryValue(key, name, &t, &data);
  if (code == ERROR_SUCCESS) {
    bytes->assign(data.begin(), data.end());
    if (type) *type = t;
  }
  return code;
}

inline std::vector<std::string> SubKeyNames(HKEY key) {
  std::vector<std::string> names;
  std::string name;
  for (uint32_t i = 0; RegEnumKey(key, i, &name) == ERROR_SUCCESS; ++i) names.push_back(name);
  return names;
}

inline std::vector<std::string> ValueNames(HKEY key) {
  std::vector<std::string> names;
  std::string name;
  for (uint32_t i = 0; RegEnumValue(key, i, &name) == ERROR_SUCCESS; ++i) names.push_back(name);
  return names;
}

}  // namespace store_test
