// Private to the Win32 implementation of the registry API: the platform header, included after
// vcl/RegApi.h so that its constants are declared before <windows.h> turns the same names into
// macros (ERROR_SUCCESS, REG_SZ, ... expand to the same numbers, so unqualified uses still
// agree). The ANSI-or-wide aliases that <windows.h> defines for the names of our own functions
// (RegOpenKey, RegQueryValue, ...) are removed again; we always call the ...A entry points
// by their full names.
#pragma once

#include <vcl/regapi/RegApi.h>

#include <windows.h>

#undef RegOpenKey
#undef RegCreateKey
#undef RegQueryValue
#undef RegSetValue
#undef RegQueryInfoKey
#undef RegEnumKey
#undef RegEnumValue
#undef RegDeleteKey
#undef RegDeleteValue
#undef RegDeleteTree

// The platform's predefined keys, in the order of vcl::regapi::Root. Outside our namespace,
// because the platform's macros name its own HKEY type, which ours hides in there.
inline ::HKEY VellumPredefinedKey(int root) {
  switch (root) {
    case 0: return HKEY_CLASSES_ROOT;
    case 1: return HKEY_CURRENT_USER;
    case 2: return HKEY_LOCAL_MACHINE;
    case 3: return HKEY_USERS;
    case 4: return HKEY_CURRENT_CONFIG;
    default: return nullptr;
  }
}

namespace vcl::regapi::win32 {

// Our handle type is opaque; on Windows it carries the platform's handle unchanged, so the five
// root sentinels are the platform's predefined keys.
inline ::HKEY ToWin(HKEY key) { return reinterpret_cast<::HKEY>(key); }
inline HKEY FromWin(::HKEY key) { return reinterpret_cast<HKEY>(key); }

// Ends the registrations of RegNotifyChangeKeyValue made through `key`, signalling their events,
// before the handle is closed (RegNotify.cpp).
void EndRegistrations(::HKEY key);

// Text for the ...A calls: a NUL-terminated copy of a name or path.
inline std::string CString(std::string_view text) { return std::string(text); }

// The limits that Windows checks on names, checked here before the platform is called, so that
// every Win32 implementation (Wine included, which aliases some over-long value names to the
// default value) answers them the same way.
bool KeyPathTooLong(std::string_view path);
// Whether 8-bit text holds more than `limit` characters as the registry counts them (UTF-16).
bool TooManyCharacters(std::string_view name, size_t limit);
// More parts than a registry tree has levels (512).
bool KeyPathTooDeep(std::string_view path);
inline bool ValueNameTooLong(std::string_view name) {
  return TooManyCharacters(name, MaxValueNameLength);
}

// Every name an enumeration gives (`nameAt`: RegEnumKey or RegEnumValue's name), index by index
// until ERROR_NO_MORE_ITEMS; `names` empty on failure.
template <class NameAt>
LONG AllNames(HKEY key, std::vector<std::string>* names, NameAt nameAt) {
  if (!names) return ERROR_INVALID_PARAMETER;
  names->clear();
  std::string name;
  for (uint32_t index = 0;; ++index) {
    const LONG rc = nameAt(key, index, &name);
    if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) {
      names->clear();
      return rc;
    }
    names->push_back(name);
  }
}

}  // namespace vcl::regapi::win32
