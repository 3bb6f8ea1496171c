#include <vcl/regapi/RegNames.h>

namespace vcl::regapi {

namespace {

struct RootNames {
  Root root;
  const char* name;
  const char* shortName;
};

constexpr RootNames RootNameTable[RootCount] = {
    {Root::ClassesRoot, "HKEY_CLASSES_ROOT", "HKCR"},
    {Root::CurrentUser, "HKEY_CURRENT_USER", "HKCU"},
    {Root::LocalMachine, "HKEY_LOCAL_MACHINE", "HKLM"},
    {Root::Users, "HKEY_USERS", "HKU"},
    {Root::CurrentConfig, "HKEY_CURRENT_CONFIG", "HKCC"},
};

}  // namespace

const char* RootName(Root root) {
  for (const RootNames& entry : RootNameTable)
    if (entry.root == root) return entry.name;
  return "";
}

const char* RootShortName(Root root) {
  for (const RootNames& entry : RootNameTable)
    if (entry.root == root) return entry.shortName;
  return "";
}

const char* BaseErrorText(LONG code) {
  switch (code) {
    case ERROR_SUCCESS: return "the operation succeeded";
    case ERROR_FILE_NOT_FOUND: return "the key or value does not exist";
    case ERROR_ACCESS_DENIED: return "access is denied";
    case ERROR_INVALID_HANDLE: return "the key handle is not valid";
    case ERROR_NOT_ENOUGH_MEMORY: return "not enough memory";
    // KnownText in RegErrorText.cpp answers this code itself, before it asks here.
    case ERROR_NOT_SUPPORTED: return "the operation is not supported";
    case ERROR_INVALID_PARAMETER: return "a name is too long or a parameter is not valid";
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_BAD_PATHNAME: return "the key path is not valid";
    case ERROR_MORE_DATA: return "the buffer is too small for the data";
    case ERROR_NO_MORE_ITEMS: return "no more items";
    case ERROR_KEY_DELETED: return "the key has been deleted";
    // Null makes RegErrorText go on to the system's message.
    default: return nullptr;
  }
}

}  // namespace vcl::regapi
