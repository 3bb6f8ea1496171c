// Looking at the store from outside the component: raw values through the registry API, and
// the database file itself through SQLite (integrity, schema).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vcl/regapi/RegApi.h>

namespace reliability {

struct RawValue {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  std::string Text() const { return std::string(data.begin(), data.end()); }
};

// The value `name` of HKEY_CURRENT_USER\<key>, or nothing when the key or the value is missing.
std::optional<RawValue> ReadRaw(const std::string& key, const std::string& name);
// The same value read past this process's store altogether: through a connection of its own
// on the database file at `path`, walking the store's tables.
std::optional<RawValue> ReadDirect(const std::string& path, const std::string& key,
                                   const std::string& name);

// "ok", or what SQLite's integrity check reports, for the database file at `path`.
std::string IntegrityCheck(const std::string& path);
// Every schema object of the database: "type name sql" lines, sorted.
std::vector<std::string> Schema(const std::string& path);

// The whole content of a file ("" when it cannot be read).
std::string FileBytes(const std::string& path);

}  // namespace reliability
