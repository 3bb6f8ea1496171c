// vellumreg protect and unprotect: the embedded store's read-only mark on a key.
#include <string>

#include "CommandLine.h"
#include "KeyName.h"
#include "Vellumreg.h"

namespace vellumreg {

namespace {

int SetReadOnly(const char* verb, const Args& args, bool readOnly, std::ostream& out,
                std::ostream& err) {
  CommandLine line;
  int status = 0;
  if (!StartVerb(verb, args, {}, 1, 1, &line, out, err, &status)) return status;
  KeyName key;
  std::string error;
  if (!ParseKeyName(line.positional[0], &key, &error)) return Fail(err, line.positional[0], error);
  const std::string display = key.Display();
  KeyHandle handle;
  // Read access: a key that is read-only already can still be opened so.
  regapi::LONG rc = OpenKey(key, regapi::Access::Read, &handle);
  if (rc != regapi::ERROR_SUCCESS) return Fail(err, display, KeyErrorText(rc));
  rc = regapi::RegSetKeyReadOnly(handle.get(), readOnly);
  if (rc == regapi::ERROR_NOT_SUPPORTED)
    return Fail(
        err, display,
        "the read-only mark exists only in the embedded store, not on the Windows registry");
  if (rc != regapi::ERROR_SUCCESS) return Fail(err, display, ErrorText(rc));
  return 0;
}

}  // namespace

int Protect(const Args& args, std::ostream& out, std::ostream& err) {
  return SetReadOnly("protect", args, true, out, err);
}

int Unprotect(const Args& args, std::ostream& out, std::ostream& err) {
  return SetReadOnly("unprotect", args, false, out, err);
}

}  // namespace vellumreg
