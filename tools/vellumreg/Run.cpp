// vellumreg's command line: the verb picks the function that does the work.
#include <cstddef>
#include <exception>
#include <new>
#include <string>

#include "CommandLine.h"
#include "Help.h"
#include "KeyName.h"
#include "Vellumreg.h"

namespace vellumreg {

namespace {

// "--store FILE" (or "--store=FILE") before the verb: the store file to work on, instead of
// VELLUM_REGISTRY or the default path. Removes the words from *args; false after an error.
bool ChooseStore(Args* args, std::ostream& err) {
  if (args->empty()) return true;
  const std::string& word = (*args)[0];
  size_t used = 0;
  std::string path;
  if (word == "--store") {
    if (args->size() < 2) {
      err << "vellumreg: --store needs a file (see vellumreg --help)\n";
      return false;
    }
    path = (*args)[1];
    used = 2;
  } else if (word.rfind("--store=", 0) == 0) {
    path = word.substr(8);
    used = 1;
  } else {
    return true;
  }
  if (path.empty()) {
    err << "vellumreg: --store needs a file, not an empty name (see vellumreg --help)\n";
    return false;
  }
  const vcl::regapi::LONG rc = vcl::regapi::RegSetLocation(path);
  if (rc == vcl::regapi::ERROR_NOT_SUPPORTED) {
    err << "vellumreg: --store chooses a file of the embedded store; the Windows registry has none\n";
    return false;
  }
  if (rc != vcl::regapi::ERROR_SUCCESS) {
    err << "vellumreg: " << path << ": " << ErrorText(rc) << "\n";
    return false;
  }
  args->erase(args->begin(), args->begin() + static_cast<std::ptrdiff_t>(used));
  return true;
}

int RunVerb(Args args, std::ostream& out, std::ostream& err) {
  if (!ChooseStore(&args, err)) return 1;
  if (args.empty()) {
    err << OverviewHelp();
    return 1;
  }
  const std::string verb = LowerAscii(args[0]);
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
  // The verbs that only read never make a store (nor its folders, nor a store in an empty
  // file): a missing store answers as one without the key.
  const bool onlyReads = verb == "query" || verb == "export" || verb == "compare" ||
                         verb == "check" || verb == "watch";
  struct CreationAllowed {
    explicit CreationAllowed(bool allowed) { vcl::regapi::RegAllowStoreCreation(allowed); }
    ~CreationAllowed() { vcl::regapi::RegAllowStoreCreation(true); }
  } creation(!onlyReads);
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
  if (verb == "watch") return Watch(rest, out, err);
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
