// The words after a verb: positional arguments and options. An option is written with `-`,
// `--` or `/` (-v, /v, --v) in any letter case. A word starting with `/` that is not one of the
// verb's options is an ordinary argument, so that a file path like /tmp/x.reg needs no quoting;
// `--` ends the options.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Vellumreg.h"

namespace vellumreg {

struct OptionRule {
  const char* name;  // lower case, without the prefix: "v", "ve", "unicode"
  bool takesValue;
};

struct CommandLine {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // by lower-case name
  bool help = false;

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  const std::string& Value(const std::string& name) const { return options.at(name); }
};

// Fails, with a reason, on an unknown `-` option, a repeated option or a missing option value.
bool ParseCommandLine(const Args& args, const std::vector<OptionRule>& rules, CommandLine* line,
                      std::string* error);

// Writes "vellumreg: <subject>: <reason>" as one line and returns the failure status, 1.
int Fail(std::ostream& err, const std::string& subject, const std::string& reason);
// Usage errors: "vellumreg <verb>: <reason> (see vellumreg <verb> --help)".
int UsageError(std::ostream& err, const std::string& verb, const std::string& reason);

// One character: one byte, or one UTF-8 sequence (a separator given with -s or -se).
bool OneCharacter(const std::string& s);

// "HKEY_CURRENT_USER\X, value "name"" or "HKEY_CURRENT_USER\X, default value".
std::string ValueSubject(const std::string& key, const std::string& name);

}  // namespace vellumreg

namespace vellumreg {

// Parses a verb's words; answers --help, which must be the verb's only word. Returns false when
// the verb is done already: *status is then its exit status (0 after --help, 1 after a usage
// error).
bool StartVerb(const std::string& verb, const Args& args, const std::vector<OptionRule>& rules,
               size_t minPositional, size_t maxPositional, CommandLine* line, std::ostream& out,
               std::ostream& err, int* status);

}  // namespace vellumreg

#include <vcl/regapi/RegApi.h>

namespace vellumreg {

// The registry API's text for an error, with what a refused write most often means here.
std::string ErrorText(vcl::regapi::LONG code);
// The same for opening a key, where "not found" can only mean the key.
std::string KeyErrorText(vcl::regapi::LONG code);

}  // namespace vellumreg
