// TRegistry, the registry accessor.
//
// What it promises: at most one open key at a time, always opened with full access (so a key
// that may be read but not written counts as missing); a failed open changes nothing and raises
// nothing; every other failure of a read or a write raises ERegistryException with one of
// three messages, the value name in place of %s:
//   "Invalid data type for '%s'"  the value exists but is not of the type the read asks for
//                                 (or, for binary data, is larger than the caller's buffer);
//   "Failed to get data for '%s'" the registry refused the read (an integer read of data longer
//                                 than 4 bytes is refused for want of room);
//   "Failed to set data for '%s'" the registry refused the write.
// Values are read and written byte for byte: strings without a terminating zero byte, integers
// as 4 bytes least significant first, binary data as given. It caches nothing; each call goes
// to the registry API.
#include <vcl/Registry.h>

#include <cstring>
#include <vector>

namespace vcl {

using namespace regapi;

namespace {

[[noreturn]] void Raise(const char* format, std::string_view name) {
  // Concatenated rather than formatted: a value name may hold any byte.
  std::string message(format);
  const size_t at = message.find("%s");
  message.replace(at, 2, name);
  throw ERegistryException(std::move(message));
}

[[noreturn]] void ReadError(std::string_view name) { Raise("Invalid data type for '%s'", name); }
[[noreturn]] void GetDataError(std::string_view name) {
  Raise("Failed to get data for '%s'", name);
}
[[noreturn]] void SetDataError(std::string_view name) {
  Raise("Failed to set data for '%s'", name);
}

TRegDataType DataTypeOf(uint32_t type) {
  switch (type) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;  // REG_NONE, REG_MULTI_SZ, REG_DWORD_BIG_ENDIAN, and the rest
  }
}

// The registry API's calls, refusing outright when no key is open rather than handing it a null
// handle.
LONG QueryValue(HKEY key, std::string_view name, uint32_t* type, uint8_t* data, uint32_t* size) {
  return key ? RegQueryValue(key, name, type, data, size) : ERROR_INVALID_HANDLE;
}

LONG SetValue(HKEY key, std::string_view name, uint32_t type, const uint8_t* data, uint32_t size) {
  return key ? RegSetValue(key, name, type, data, size) : ERROR_INVALID_HANDLE;
}

}  // namespace

TRegistry::TRegistry() : FRootKey(RootHandle(Root::CurrentUser)) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY Value) {
  if (Value == FRootKey) return;
  CloseKey();
  FRootKey = Value;
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
  std::string_view path = Key;
  bool relative = true;
  if (!path.empty() && path.front() == '\\') {
    path.remove_prefix(1);  // one leading backslash: the path starts at the root
    relative = false;
  }
  const bool fromCurrent = relative && FCurrentKey != nullptr;
  HKEY parent = fromCurrent ? FCurrentKey : FRootKey;
  HKEY opened = nullptr;
  const LONG result = (CanCreate && !path.empty())
                          ? RegCreateKey(parent, path, Access::All, &opened)
                          : RegOpenKey(parent, path, Access::All, &opened);
  if (result != ERROR_SUCCESS) return false;

  // The old key is closed only now that the new one is open; the path text is rewritten in
  // place, so that opening key after key reuses its room.
  if (FCurrentKey) RegCloseKey(FCurrentKey);
  FCurrentKey = opened;
  if (fromCurrent && !FCurrentPath.empty()) {
    if (!path.empty()) {
      FCurrentPath += '\\';
      FCurrentPath += path;
    }
  } else {
    FCurrentPath.assign(path);
  }
  return true;
}

void TRegistry::CloseKey() {
  if (FCurrentKey) {
    RegCloseKey(FCurrentKey);
    FCurrentKey = nullptr;
  }
  FCurrentPath.clear();
}

TRegDataInfo TRegistry::GetDataInfo(std::string_view ValueName) {
  uint32_t type = REG_NONE;
  uint32_t size = 0;
  if (QueryValue(FCurrentKey, ValueName, &type, nullptr, &size) != ERROR_SUCCESS) return {};
  return {DataTypeOf(type), static_cast<int32_t>(size)};
}

TRegDataInfo TRegistry::ReadValue(std::string_view Name) {
  FValueType = REG_NONE;
  if (!FCurrentKey || RegQueryValue(FCurrentKey, Name, &FValueType, &FValueData) != ERROR_SUCCESS) {
    FValueData.clear();
    return {};
  }
  return {DataTypeOf(FValueType), static_cast<int32_t>(FValueData.size())};
}

TRegDataInfo TRegistry::ReadValueAt(const std::string& Key, std::string_view Name) {
  std::string_view path = Key;
  HKEY parent = FCurrentKey ? FCurrentKey : FRootKey;
  if (!path.empty() && path.front() == '\\') {
    path.remove_prefix(1);  // one leading backslash: the path starts at the root
    parent = FRootKey;
  }
  FValueType = REG_NONE;
  if (RegReadValue(parent, path, Access::All, Name, &FValueType, &FValueData, &FValueTextLength) !=
      ERROR_SUCCESS) {
    FValueData.clear();
    return {};
  }
  return {DataTypeOf(FValueType), static_cast<int32_t>(FValueData.size())};
}

TRegDataInfo TRegistry::AdoptValue(uint32_t Type, std::string Data) {
  FValueType = Type;
  FValueData = std::move(Data);
  const size_t zero = FValueData.find('\0');
  FValueTextLength = zero == std::string::npos ? FValueData.size() : zero;
  return {DataTypeOf(FValueType), static_cast<int32_t>(FValueData.size())};
}

std::string TRegistry::ReadString(std::string_view Name) {
  // One query gives the type and the whole data. A missing or empty value is the empty text
  // whatever its type, exactly as asking for the size first would find.
  if (!FCurrentKey) return std::string();
  uint32_t type = REG_NONE;
  std::vector<uint8_t> data;
  const LONG result = RegQueryValue(FCurrentKey, Name, &type, &data);
  if (result == ERROR_FILE_NOT_FOUND) return std::string();
  if (result != ERROR_SUCCESS) GetDataError(Name);
  if (data.empty()) return std::string();
  const TRegDataType kind = DataTypeOf(type);
  if (kind != rdString && kind != rdExpandString) ReadError(Name);
  // The text ends before the first zero byte, or with the data; expandable strings come back
  // unexpanded.
  const auto* chars = reinterpret_cast<const char*>(data.data());
  const void* zero = std::memchr(chars, 0, data.size());
  const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - chars)
                             : data.size();
  return std::string(chars, length);
}

int32_t TRegistry::ReadInteger(std::string_view Name) {
  uint8_t bytes[4] = {0, 0, 0, 0};
  uint32_t type = REG_NONE;
  uint32_t size = sizeof bytes;
  // Data longer than 4 bytes does not fit and the registry refuses the read.
  if (QueryValue(FCurrentKey, Name, &type, bytes, &size) != ERROR_SUCCESS) GetDataError(Name);
  if (type != REG_DWORD) ReadError(Name);
  // A REG_DWORD may hold fewer than 4 bytes (the registry allows it); the missing high bytes
  // count as zero.
  return static_cast<int32_t>(
      static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
      static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

int32_t TRegistry::ReadBinaryData(std::string_view Name, void* Buffer, int32_t BufSize) {
  const TRegDataInfo info = GetDataInfo(Name);
  if (info.DataSize < 0) return 0;  // no such value
  if (info.RegData != rdBinary || info.DataSize > BufSize) ReadError(Name);
  if (info.DataSize == 0) return 0;
  uint32_t type = REG_NONE;
  uint32_t size = static_cast<uint32_t>(BufSize);
  if (QueryValue(FCurrentKey, Name, &type, static_cast<uint8_t*>(Buffer), &size) != ERROR_SUCCESS)
    GetDataError(Name);
  return static_cast<int32_t>(size);
}

void TRegistry::WriteString(std::string_view Name, const std::string& Value) {
  // The characters only: no terminating zero byte, so the data size is the text's length.
  if (SetValue(FCurrentKey, Name, REG_SZ, reinterpret_cast<const uint8_t*>(Value.data()),
               static_cast<uint32_t>(Value.size())) != ERROR_SUCCESS)
    SetDataError(Name);
}

void TRegistry::WriteInteger(std::string_view Name, int32_t Value) {
  const auto bits = static_cast<uint32_t>(Value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                            static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  if (SetValue(FCurrentKey, Name, REG_DWORD, bytes, sizeof bytes) != ERROR_SUCCESS)
    SetDataError(Name);
}

void TRegistry::WriteBinaryData(std::string_view Name, const void* Buffer, int32_t BufSize) {
  if (BufSize < 0) SetDataError(Name);
  if (SetValue(FCurrentKey, Name, REG_BINARY, static_cast<const uint8_t*>(Buffer),
               static_cast<uint32_t>(BufSize)) != ERROR_SUCCESS)
    SetDataError(Name);
}

// The registry API hands names back as whole strings, so no name buffer needs sizing from the
// key's longest name; the info query still comes first, and a key that cannot be queried gives
// an empty list. Enumeration runs by index until the registry has no more items.
namespace {
// All names in one registry call, then into the list; a key that cannot be listed leaves it
// empty.
void FillNames(TStrings& Strings, LONG (*list)(HKEY, std::vector<std::string>*), HKEY key) {
  Strings.Clear();
  std::vector<std::string> names;
  if (!key || list(key, &names) != ERROR_SUCCESS) return;
  Strings.SetCapacity(static_cast<int>(names.size()));
  for (const std::string& name : names) Strings.Add(name);
}
}  // namespace

void TRegistry::GetKeyNames(TStrings& Strings) { FillNames(Strings, RegEnumKeyNames, FCurrentKey); }

// The unnamed default value comes as the empty name.
void TRegistry::GetValueNames(TStrings& Strings) {
  FillNames(Strings, RegEnumValueNames, FCurrentKey);
}

void TRegistry::RaiseGetDataError(std::string_view Name) { GetDataError(Name); }

std::string RegistryProblem() {
  const LONG code = RegOpenStore();
  if (code == ERROR_SUCCESS) return std::string();
  std::string text = RegErrorText(code);
  // A sentence of its own: RegErrorText's texts begin in lower case to follow a name.
  if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
    text.front() = static_cast<char>(text.front() - 'a' + 'A');
  return text;
}

}  // namespace vcl
