// TRegistry, the registry accessor: one open key at a time, over the registry API.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vcl/Classes.h>
#include <vcl/regapi/RegApi.h>

namespace vcl {

// "Invalid data type for '%s'", "Failed to get data for '%s'", "Failed to set data for '%s'",
// with the value name in place of %s.
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

// How the accessor classifies a value. Note the order: integer 3 and binary 4, the reverse of
// the Win32 numbers.
enum TRegDataType : uint8_t { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// What the accessor tells of a value: its kind and its size in bytes.
struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;  // the kind, rdUnknown for any type it does not know
  int32_t DataSize = -1;             // -1 for a value that does not exist
};

// The registry accessor: opens one key at a time below its root and reads and writes the
// values of that key, raising ERegistryException where a read or write fails.
class TRegistry : public TObject {
 public:
  // Root HKEY_CURRENT_USER, no key open.
  TRegistry();
  // Closes the open key.
  ~TRegistry() override;

  // The root that paths start from.
  regapi::HKEY RootKey() const { return FRootKey; }
  // A root equal to the current one changes nothing; another root first closes the open key.
  void SetRootKey(regapi::HKEY Value);
  // The handle of the open key, or null.
  regapi::HKEY CurrentKey() const { return FCurrentKey; }
  // The path of the open key as it was opened, empty when none is open.
  const std::string& CurrentPath() const { return FCurrentPath; }

  // Opens (or, with CanCreate and a non-empty path, creates) a key with full access. A leading
  // backslash is dropped and the path taken from the root; any other path from the open key
  // when there is one. Returns false and changes nothing on failure; never raises.
  bool OpenKey(const std::string& Key, bool CanCreate);
  // Closes the open key, if any.
  void CloseKey();

  // Type code and size of a value of the open key; {rdUnknown, -1} when it does not exist.
  TRegDataInfo GetDataInfo(std::string_view ValueName);

  // Type code, size and bytes of a value of the open key from a single query, the bytes into a
  // buffer of the accessor's own that ValueData() shows until the next ReadValue; {rdUnknown,
  // -1} when the value does not exist or cannot be read. The buffer keeps its room from call to
  // call, so reading values one after the other allocates nothing once it has grown.
  TRegDataInfo ReadValue(std::string_view Name);
  // What OpenKey(Key, false), ReadValue(Name) and CloseKey() in a row give when no key is open,
  // in one registry call, so from one state of the registry: the key is opened with full
  // access, the value read whole, and the key closed again. A key open before stays open (and
  // a path without a leading backslash starts from it, as OpenKey would take it).
  TRegDataInfo ReadValueAt(const std::string& Key, std::string_view Name);
  // Takes Data, bytes of registry type Type read by some other call (an enumeration that gives
  // each value's data with its name), as if ReadValueAt had just read them: ValueData,
  // ValueType and ValueTextLength tell of them afterwards. Returns what ReadValueAt would.
  TRegDataInfo AdoptValue(uint32_t Type, std::string Data);
  // The bytes that ReadValue, ReadValueAt or AdoptValue took last.
  const std::string& ValueData() const { return FValueData; }
  // Hands the bytes of the last read over to the caller; ValueData() is empty afterwards.
  std::string TakeValueData() { return std::move(FValueData); }
  // How much of the bytes that ReadValueAt or AdoptValue took last are text: up to their first
  // zero byte.
  size_t ValueTextLength() const { return FValueTextLength; }
  // The registry type number of the bytes that ReadValue or ReadValueAt read last.
  uint32_t ValueType() const { return FValueType; }

  // A string value's text (REG_SZ or REG_EXPAND_SZ, up to its first zero byte); the empty text
  // for a missing or empty value. Another type raises "Invalid data type for '%s'".
  std::string ReadString(std::string_view Name);
  // A REG_DWORD value. A missing value or data longer than 4 bytes raises "Failed to get data
  // for '%s'", another type "Invalid data type for '%s'".
  int32_t ReadInteger(std::string_view Name);
  // Copies a binary value of at most BufSize bytes into Buffer and returns its size; 0 for a
  // missing value.
  int32_t ReadBinaryData(std::string_view Name, void* Buffer, int32_t BufSize);

  // Writes Value as a REG_SZ of its characters, without a terminating zero byte. A failed
  // write raises "Failed to set data for '%s'", as the other writes do.
  void WriteString(std::string_view Name, const std::string& Value);
  // Writes Value as a 4-byte REG_DWORD.
  void WriteInteger(std::string_view Name, int32_t Value);
  // Writes BufSize bytes of Buffer as a REG_BINARY.
  void WriteBinaryData(std::string_view Name, const void* Buffer, int32_t BufSize);

  // The open key's subkey names, or value names (the default value as the empty name), in the
  // registry's own index order; the list is cleared first and stays empty when the key cannot
  // be queried.
  void GetKeyNames(TStrings& Strings);
  // Raises the accessor's "Failed to get data for '%s'" for a read of Name that the caller
  // refuses itself (an integer longer than 4 bytes, from data read by ReadValue).
  [[noreturn]] static void RaiseGetDataError(std::string_view Name);
  // The open key's value names, as GetKeyNames gives the subkeys'.
  void GetValueNames(TStrings& Strings);

 private:
  regapi::HKEY FRootKey;
  regapi::HKEY FCurrentKey = nullptr;
  std::string FCurrentPath;
  std::string FValueData;       // the bytes that the last ReadValue or ReadValueAt read
  uint32_t FValueType = 0;      // their registry type number
  size_t FValueTextLength = 0;  // ReadValueAt's: how much of them is text
};

// Opens the registry now, when it is not open yet, and tells whether it can be used: the empty
// text, or the reason it cannot (a damaged store, a file that is not a store, one that cannot be
// read, a folder that cannot be written), as a sentence that names the store. A program calls it
// once as it starts, so that a registry it cannot use is told to the user rather than every read
// quietly giving its default.
std::string RegistryProblem();

}  // namespace vcl
