// Seeding and reading back registry values for the KeyScope tests, through the registry API
// only (the same calls work on the embedded store and on the Win32 registry).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vcl/regapi/RegApi.h>

namespace keyscope_test {

using vcl::regapi::Root;

struct StoredValue {
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

// Creates the key (and every key above it) below the root; raises std::runtime_error on failure.
void CreateKey(Root root, const std::string& path);
void WriteValue(Root root, const std::string& path, const std::string& name, uint32_t type,
                const std::vector<uint8_t>& data);
void WriteSz(Root root, const std::string& path, const std::string& name, const std::string& text);
void WriteDword(Root root, const std::string& path, const std::string& name, int32_t value);
void WriteBinary(Root root, const std::string& path, const std::string& name,
                 const std::vector<uint8_t>& data);
void DeleteValue(Root root, const std::string& path, const std::string& name);

// The value as stored, or nothing when the key or the value does not exist.
std::optional<StoredValue> ReadValue(Root root, const std::string& path, const std::string& name);
// The names of the values of a key, in the registry's order; empty when the key is missing.
std::vector<std::string> ValueNames(Root root, const std::string& path);

// Text data with its terminating zero, as a program writes a REG_SZ.
std::vector<uint8_t> SzData(const std::string& text);
int32_t DwordOf(const StoredValue& value);
std::string SzOf(const StoredValue& value);

}  // namespace keyscope_test
