// vellumreg check: the store's full integrity check, "ok" or the first problems it found.
#include <string>
#include <vector>

#include "CommandLine.h"
#include "KeyName.h"
#include "Vellumreg.h"

namespace vellumreg {

int Check(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  int status = 0;
  if (!StartVerb("check", args, {}, 0, 0, &line, out, err, &status)) return status;
  std::vector<std::string> problems;
  const regapi::LONG rc = regapi::RegCheckStore(&problems);
  if (rc == regapi::ERROR_SUCCESS) {
    out << "ok\n";
    return 0;
  }
  if (rc == regapi::ERROR_FILE_NOT_FOUND) {  // nothing was made for a missing store
    err << "vellumreg: no store at " << regapi::RegLocation() << "\n";
    return 1;
  }
  if (rc == regapi::ERROR_NOT_SUPPORTED)
    return Fail(err, "check",
                "the check exists only for the embedded store, not for the Windows registry");
  for (const std::string& problem : problems) out << problem << "\n";
  out.flush();
  return Fail(err, regapi::RegLocation(), ErrorText(rc));
}

}  // namespace vellumreg
