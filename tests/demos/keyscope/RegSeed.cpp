/*
 * Seeds and reads back registry values, with each call opening its own key handle and dropping it
 * on return, so no state is kept between calls. The typed writers turn their argument into bytes
 * and pass through WriteValue, which creates the key on demand and throws if the write fails.
 * Readers open without creating, so looking at an absent key leaves the registry as it was.
 */
#include "RegSeed.h"

#include <cstring>
#include <stdexcept>

namespace keyscope_test {

using namespace vcl::regapi;

namespace {

// Opens the key, or creates it when `create` is set; an absent key opened for reading is an empty
// handle, a key that cannot be created an exception.
UniqueKey OpenKey(Root root, const std::string& path, bool create) {
  UniqueKey key;
  const LONG rc = create ? RegCreateKey(RootHandle(root), path, Access::All, key.out())
                         : RegOpenKey(RootHandle(root), path, Access::Read, key.out());
  if (rc != ERROR_SUCCESS) {
    key.Release();  // nothing was opened
    if (create) throw std::runtime_error("cannot create " + path + ": " + RegErrorText(rc));
  }
  return key;
}

}  // namespace

void CreateKey(Root root, const std::string& path) { OpenKey(root, path, true); }

void WriteValue(Root root, const std::string& path, const std::string& name, uint32_t type,
                const std::vector<uint8_t>& data) {
  const UniqueKey key = OpenKey(root, path, true);
  const LONG rc =
      RegSetValue(key.get(), name, type, data.data(), static_cast<uint32_t>(data.size()));
  if (rc != ERROR_SUCCESS)
    throw std::runtime_error("cannot write " + name + ": " + RegErrorText(rc));
}

void WriteSz(Root root, const std::string& path, const std::string& name, const std::string& text) {
  WriteValue(root, path, name, REG_SZ, SzData(text));
}

void WriteDword(Root root, const std::string& path, const std::string& name, int32_t value) {
  // The bytes go in as they lie in memory: on a little-endian machine -5 is stored as FB FF FF FF.
  std::vector<uint8_t> data(4);
  std::memcpy(data.data(), &value, 4);
  WriteValue(root, path, name, REG_DWORD, data);
}

void WriteBinary(Root root, const std::string& path, const std::string& name,
                 const std::vector<uint8_t>& data) {
  WriteValue(root, path, name, REG_BINARY, data);
}

void DeleteValue(Root root, const std::string& path, const std::string& name) {
  // The creating open is the one that asks for full access; the reading open could not delete. A
  // missing key is therefore created here.
  const UniqueKey key = OpenKey(root, path, true);
  RegDeleteValue(key.get(), name);
}

std::optional<StoredValue> ReadValue(Root root, const std::string& path, const std::string& name) {
  const UniqueKey key = OpenKey(root, path, false);
  if (!key.get()) return std::nullopt;
  StoredValue value;
  if (RegQueryValue(key.get(), name, &value.type, &value.data) != ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

std::vector<std::string> ValueNames(Root root, const std::string& path) {
  const UniqueKey key = OpenKey(root, path, false);
  std::vector<std::string> names;
  if (!key.get()) return names;
  std::string name;
  // Any result but success ends the list, not just running out of values.
  for (uint32_t i = 0; RegEnumValue(key.get(), i, &name) == ERROR_SUCCESS; ++i)
    names.push_back(name);
  return names;
}

std::vector<uint8_t> SzData(const std::string& text) {
  std::vector<uint8_t> data(text.begin(), text.end());
  // Empty text still gives one byte, the zero.
  data.push_back(0);
  return data;
}

int32_t DwordOf(const StoredValue& value) {
  // The size check keeps the copy below from reading past shorter data.
  if (value.data.size() != 4) throw std::runtime_error("not a 4-byte value");
  int32_t v = 0;
  std::memcpy(&v, value.data.data(), 4);
  return v;
}

std::string SzOf(const StoredValue& value) {
  std::string text(value.data.begin(), value.data.end());
  // Drops one zero at most: 61 00 00 comes back as two characters, and data without a terminator
  // stays whole.
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

}  // namespace keyscope_test
