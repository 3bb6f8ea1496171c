// Texts for the registry API's error codes, for messages that a person reads.
#include "Win32.h"
#include <vcl/regapi/RegNames.h>

namespace vcl::regapi {

namespace {

// The Windows registry's own texts; the rest are shared (vcl/regapi/RegNames.cpp).
const char* KnownText(LONG code) {
  switch (code) {
    case ERROR_NOT_SUPPORTED: return "the operation is not supported by the Windows registry";
    case ERROR_BUSY: return "the registry is busy";
    case ERROR_BADDB: return "the registry database is damaged";
    case ERROR_CANTOPEN: return "the registry cannot be opened";
    case ERROR_REGISTRY_IO_FAILED: return "a registry input or output operation failed";
    default: return BaseErrorText(code);
  }
}

// The system's own message for any other code, without the line end it carries.
std::string SystemText(LONG code) {
  char* buffer = nullptr;
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT),
                       reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text;
  if (length && buffer) text.assign(buffer, length);
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text;
}

}  // namespace

std::string RegErrorText(LONG code) {
  if (const char* known = KnownText(code)) return known;
  std::string text = SystemText(code);
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

}  // namespace vcl::regapi
