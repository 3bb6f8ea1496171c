// vellumreg's command line: the verb picks the function that does the work.
#include <cctype>
#include <exception>
#include <new>
#include <string>

#include "CommandLine.h"
#include "Help.h"
#include "Vellumreg.h"

namespace vellumreg {

namespace {

int RunVerb(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << OverviewHelp();
    return 1;
  }
  std::string verb = args[0];
  for (char& c : verb) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (verb == "--help" || verb == "-h" || verb == "/?" || verb == "-?" || verb == "help") {
    if (args.size() > 1 && !VerbHelp(args[1]).empty()) {
      out << VerbHelp(args[1]);
    } else {
      out << OverviewHelp();
    }
    return 0;
  }
  if (verb == "--version" || verb == "-version" || verb == "/version") {
    out << Version();
    return 0;
  }
  const Args rest(args.begin() + 1, args.end());
  if (verb == "query") return Query(rest, out, err);
  if (verb == "add") return Add(rest, out, err);
  if (verb == "delete") return Delete(rest, out, err);
  if (verb == "export") return Export(rest, out, err);
  if (verb == "import") return Import(rest, out, err);
  if (verb == "protect") return Protect(rest, out, err);
  if (verb == "unprotect") return Unprotect(rest, out, err);
  if (verb == "copy") return Copy(rest, out, err);
  if (verb == "compare") return Compare(rest, out, err);
  if (verb == "check") return Check(rest, out, err);
  err << "vellumreg: unknown verb \"" << args[0] << "\" (see vellumreg --help)\n";
  return 1;
}

}  // namespace

int Run(const Args& args, std::ostream& out, std::ostream& err) {
  // An allocation that fails anywhere (a huge value, a machine out of memory) ends the verb with
  // one line; the handles and transactions it held are released on the way out, so nothing is
  // left half written.
  try {
    return RunVerb(args, out, err);
  } catch (const std::bad_alloc&) {
    out.flush();
    err << "vellumreg: not enough memory\n";
  } catch (const std::exception& e) {
    out.flush();
    err << "vellumreg: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace vellumreg
