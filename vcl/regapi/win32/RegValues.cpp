// The registry API over the Win32 registry: reading, writing, enumerating and deleting values.
//
// Values go through the ANSI entry points, so Windows converts string data (REG_SZ,
// REG_EXPAND_SZ, REG_MULTI_SZ) between the ANSI code page (UTF-8 in our programs:
// cmake/Utf8CodePage.cmake) and the UTF-16 it keeps; every other type is stored as the bytes
// given. Data comes back as it was written: no terminator is added
// or removed here and REG_EXPAND_SZ is never expanded (RegQueryValueExA does not expand).
#include "Win32.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vcl::regapi {

using win32::CString;
using win32::ToWin;

namespace {

bool IsStringType(uint32_t type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The largest value that we try to read; Windows allows more than this in principle, but
// nothing here stores values that big and the limit keeps a bad size from exhausting memory.
constexpr uint32_t MaxReadSize = 1u << 30;

}  // namespace

LONG RegQueryValue(HKEY key, std::string_view name, uint32_t* type, uint8_t* data, uint32_t* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (win32::ValueNameTooLong(name)) return ERROR_INVALID_PARAMETER;
  DWORD valueType = 0;
  DWORD valueSize = size ? *size : 0;
  const LONG rc = ::RegQueryValueExA(ToWin(key), CString(name).c_str(), nullptr, &valueType, data,
                                     size ? &valueSize : nullptr);
  if (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
    if (type) *type = valueType;
    if (size) *size = valueSize;
  } else if (rc == ERROR_FILE_NOT_FOUND && size) {
    *size = valueSize;  // 0 from a query without a buffer, as Windows reports a missing value
  }
  return rc;
}

namespace {

// The whole value into a byte vector or a string.
template <class Bytes>
LONG QueryWhole(HKEY key, std::string_view name, uint32_t* type, Bytes* data) {
  uint32_t size = 0;
  LONG rc = RegQueryValue(key, name, type, nullptr, &size);
  // The value may grow between the two calls (another program writes it): ask again with the
  // size reported.
  while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
    if (size > MaxReadSize) return ERROR_NOT_ENOUGH_MEMORY;
    // One spare byte: ANSI reads of strings may put a terminator after the data when there is
    // room, and that must not land in the value.
    data->resize(size + 1);
    uint32_t got = size + 1;
    rc = RegQueryValue(key, name, type, reinterpret_cast<uint8_t*>(data->data()), &got);
    if (rc == ERROR_SUCCESS) {
      data->resize(got);
      return ERROR_SUCCESS;
    }
    size = got;
  }
  data->clear();
  return rc;
}

}  // namespace

LONG RegQueryValue(HKEY key, std::string_view name, uint32_t* type, std::vector<uint8_t>* data) {
  if (!data) return RegQueryValue(key, name, type, nullptr, nullptr);
  return QueryWhole(key, name, type, data);
}

LONG RegQueryValue(HKEY key, std::string_view name, uint32_t* type, std::string* data) {
  if (!data) return RegQueryValue(key, name, type, nullptr, nullptr);
  return QueryWhole(key, name, type, data);
}

// The registry has no such call with the access this one asks for, so it is the three calls.
LONG RegReadValue(HKEY parent, std::string_view subKey, Access access, std::string_view name,
                  uint32_t* type, std::string* data, size_t* textLength) {
  if (data) data->clear();
  if (textLength) *textLength = 0;
  HKEY key = nullptr;
  if (const LONG rc = RegOpenKey(parent, subKey, access, &key); rc != ERROR_SUCCESS) return rc;
  const LONG rc = RegQueryValue(key, name, type, data);
  RegCloseKey(key);
  if (rc == ERROR_SUCCESS && data && textLength) {
    const size_t zero = data->find('\0');
    *textLength = zero == std::string::npos ? data->size() : zero;
  }
  return rc;
}

LONG RegSetValue(HKEY key, std::string_view name, uint32_t type, const uint8_t* data,
                 uint32_t size) {
  if (!data && size != 0) return ERROR_INVALID_PARAMETER;
  if (win32::ValueNameTooLong(name)) return ERROR_INVALID_PARAMETER;
  // RegSetValueExA counts one more byte of string data when the byte after the caller's data
  // happens to be zero (it assumes a forgotten terminator), and std::string always has a zero
  // there. The data is written from a copy followed by a non-zero byte, so that exactly `size`
  // bytes are stored.
  std::vector<uint8_t> copy;
  const uint8_t* bytes = data;
  if (IsStringType(type) || !data) {
    copy.resize(size_t{size} + 1);
    if (size) std::memcpy(copy.data(), data, size);
    copy[size] = 0xFF;
    bytes = copy.data();
  }
  return ::RegSetValueExA(ToWin(key), CString(name).c_str(), 0, type, bytes, size);
}

namespace {

// Room for any value name: 16383 characters, three bytes for each in UTF-8, the programs' code
// page. One buffer for each thread, kept from call to call: an enumeration asks for it once
// per value.
std::vector<char>& NameBuffer() {
  thread_local std::vector<char> buffer(3 * MaxValueNameLength + 1);
  return buffer;
}

}  // namespace

LONG RegEnumValue(HKEY key, uint32_t index, std::string* name, uint32_t* type,
                  std::vector<uint8_t>* data) {
  if (!name) return ERROR_INVALID_PARAMETER;
  std::vector<char>& nameBuffer = NameBuffer();
  DWORD nameLength = static_cast<DWORD>(nameBuffer.size());
  DWORD valueType = 0;
  if (!data) {
    const LONG rc = ::RegEnumValueA(ToWin(key), index, nameBuffer.data(), &nameLength, nullptr,
                                    &valueType, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    name->assign(nameBuffer.data(), nameLength);
    if (type) *type = valueType;
    return ERROR_SUCCESS;
  }

  // Name and data in one call, into the room the caller's vector has (at least a small value's
  // worth); a value that does not fit, with its spare byte as in RegQueryValue, is read again
  // with the size reported, and again should it grow in between.
  DWORD room = static_cast<DWORD>(std::max<size_t>(data->capacity(), 256));
  for (;;) {
    if (room > MaxReadSize) return ERROR_NOT_ENOUGH_MEMORY;
    data->resize(room);
    DWORD got = room;
    nameLength = static_cast<DWORD>(nameBuffer.size());
    const LONG rc = ::RegEnumValueA(ToWin(key), index, nameBuffer.data(), &nameLength, nullptr,
                                    &valueType, data->data(), &got);
    if (rc == ERROR_SUCCESS && got < room) {
      name->assign(nameBuffer.data(), nameLength);
      if (type) *type = valueType;
      data->resize(got);
      return ERROR_SUCCESS;
    }
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) {
      data->clear();
      return rc;
    }
    room = got >= room ? got + 1 : room * 2 + 16;
  }
}

LONG RegEnumValueNames(HKEY key, std::vector<std::string>* names) {
  return win32::AllNames(key, names,
                         [](HKEY k, uint32_t i, std::string* n) { return RegEnumValue(k, i, n); });
}

LONG RegDeleteValue(HKEY key, std::string_view name) {
  if (win32::ValueNameTooLong(name)) return ERROR_INVALID_PARAMETER;
  return ::RegDeleteValueA(ToWin(key), CString(name).c_str());
}

}  // namespace vcl::regapi
