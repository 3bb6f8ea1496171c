#include "CommandLine.h"


#include "KeyName.h"

namespace vellumreg {

namespace {

const OptionRule* FindOption(const std::vector<OptionRule>& rules, const std::string& name) {
  for (const OptionRule& rule : rules)
    if (name == rule.name) return &rule;
  return nullptr;
}

}  // namespace

bool ParseCommandLine(const Args& args, const std::vector<OptionRule>& rules, CommandLine* line,
                      std::string* error) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // A lone - is shorter than two characters and so stays an argument; export takes it as
    // standard output.
    if (optionsEnded || word.size() < 2 || (word[0] != '-' && word[0] != '/')) {
      line->positional.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    const std::string bare = LowerAscii(word.substr(word.rfind("--", 0) == 0 ? 2 : 1));
    // Tested before the verb's own rules, so no verb has to list help. Parsing goes on, and a
    // later unknown option still fails.
    if (bare == "help" || bare == "h" || bare == "?") {
      line->help = true;
      continue;
    }
    const OptionRule* rule = FindOption(rules, bare);
    if (!rule) {
      if (word[0] == '/') {  // a path, not an option
        line->positional.push_back(word);
        continue;
      }
      *error = "unknown option " + word;
      return false;
    }
    // Options are stored under the rule's lower-case name, so -V after /v counts as a repeat.
    if (line->Has(rule->name)) {
      *error = "option " + word + " given twice";
      return false;
    }
    std::string value;
    if (rule->takesValue) {
      if (i + 1 >= args.size()) {
        *error = "option " + word + " needs a value";
        return false;
      }
      value = args[++i];  // taken as it is, even when it starts with - or /
    }
    line->options[rule->name] = value;
  }
  return true;
}

int Fail(std::ostream& err, const std::string& subject, const std::string& reason) {
  err << "vellumreg: " << subject << ": " << reason << "\n";
  return 1;
}

int UsageError(std::ostream& err, const std::string& verb, const std::string& reason) {
  err << "vellumreg " << verb << ": " << reason << " (see vellumreg " << verb << " --help)\n";
  return 1;
}

bool OneCharacter(const std::string& s) {
  if (s.size() == 1) return true;
  const auto lead = static_cast<unsigned char>(s.empty() ? 0 : s[0]);
  // The lead byte gives the sequence length: for 0xC3 0xA9 it is 2, and 0xA9 & 0xC0 is 0x80, so
  // the pair passes. An empty string or a leading continuation byte gives 0 and fails.
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || s.size() != length) return false;
  for (size_t i = 1; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return false;
  return true;
}

std::string ValueSubject(const std::string& key, const std::string& name) {
  if (name.empty()) return key + ", default value";
  return key + ", value \"" + name + "\"";
}

}  // namespace vellumreg

#include "Help.h"

namespace vellumreg {

bool StartVerb(const std::string& verb, const Args& args, const std::vector<OptionRule>& rules,
               size_t minPositional, size_t maxPositional, CommandLine* line, std::ostream& out,
               std::ostream& err, int* status) {
  std::string error;
  if (!ParseCommandLine(args, rules, line, &error)) {
    *status = UsageError(err, verb, error);
    return false;
  }
  if (line->help) {
    // Help stands alone, as with Windows' reg: `copy /? /f` or `add KEY /h` is a usage error.
    if (args.size() > 1) {
      *status = UsageError(err, verb, "help (--help, -h or /?) takes no other option or argument");
      return false;
    }
    out << VerbHelp(verb);
    *status = 0;
    return false;
  }
  if (line->positional.size() < minPositional) {
    *status = UsageError(err, verb, minPositional == 1 ? "a key is needed" : "too few arguments");
    return false;
  }
  if (line->positional.size() > maxPositional) {
    *status =
        UsageError(err, verb, "unexpected argument \"" + line->positional[maxPositional] + "\"");
    return false;
  }
  return true;
}

}  // namespace vellumreg

namespace vellumreg {

std::string ErrorText(vcl::regapi::LONG code) {
  std::string text = vcl::regapi::RegErrorText(code);
  // Nothing is added when the API's text already says read-only.
  if (code == vcl::regapi::ERROR_ACCESS_DENIED && text.find("read-only") == std::string::npos)
    text += " (the key is read-only, or the registry may not be written)";
  return text;
}

std::string KeyErrorText(vcl::regapi::LONG code) {
  if (code == vcl::regapi::ERROR_FILE_NOT_FOUND) return "the key does not exist";
  return ErrorText(code);
}

}  // namespace vellumreg
