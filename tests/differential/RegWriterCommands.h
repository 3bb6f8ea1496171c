// Writes to the registry given as lines of text, so that a test makes the same change in its
// own process or through the child program regapi_writer (another process on the same
// registry). Fields are separated by tabs; every path is below HKEY_CURRENT_USER:
//   set PATH NAME TEXT       the string value NAME = TEXT in PATH (created when missing)
//   setdword PATH NAME N     the REG_DWORD value NAME = N
//   delvalue PATH NAME       deletes the value
//   create PATH              creates the key
//   deletekey PATH           deletes the key (it must have no subkeys)
//   deletetree PATH          deletes the key with everything below it
// The answer is the registry's error code, ERROR_INVALID_PARAMETER for a line of no command.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <vcl/regapi/RegApi.h>

namespace vellum_test {

inline std::vector<std::string> SplitTabs(std::string_view line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.emplace_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

inline vcl::regapi::LONG RunWriterCommand(std::string_view line) {
  using namespace vcl::regapi;
  const std::vector<std::string> f = SplitTabs(line);
  const HKEY user = RootHandle(Root::CurrentUser);
  const auto withKey = [&](bool create, auto&& action) -> LONG {
    UniqueKey key;
    const LONG rc = create ? RegCreateKey(user, f[1], Access::All, key.out())
                           : RegOpenKey(user, f[1], Access::All, key.out());
    return rc == ERROR_SUCCESS ? action(key.get()) : rc;
  };
  if (f[0] == "set" && f.size() == 4)
    return withKey(true, [&](HKEY key) {
      return RegSetValue(key, f[2], REG_SZ, reinterpret_cast<const uint8_t*>(f[3].data()),
                         static_cast<uint32_t>(f[3].size()));
    });
  if (f[0] == "setdword" && f.size() == 4)
    return withKey(true, [&](HKEY key) {
      const uint32_t n = static_cast<uint32_t>(std::strtoul(f[3].c_str(), nullptr, 10));
      const uint8_t bytes[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
      return RegSetValue(key, f[2], REG_DWORD, bytes, 4);
    });
  if (f[0] == "delvalue" && f.size() == 3)
    return withKey(false, [&](HKEY key) { return RegDeleteValue(key, f[2]); });
  if (f[0] == "create" && f.size() == 2) return withKey(true, [](HKEY) { return ERROR_SUCCESS; });
  if (f[0] == "deletekey" && f.size() == 2) return RegDeleteKey(user, f[1]);
  if (f[0] == "deletetree" && f.size() == 2) return RegDeleteTree(user, f[1]);
  return ERROR_INVALID_PARAMETER;
}

}  // namespace vellum_test
