// vellumreg query: a key's values, and with -s every key below it, laid out as Windows' reg
// query lays them out; and reg query's search of key names, value names and data.
#include <string>
#include <vector>

#include <vcl/regapi/CaseFold.h>

#include "CommandLine.h"
#include "KeyName.h"
#include "Output.h"
#include "TerminalText.h"
#include "TreeWalk.h"
#include "ValueFormat.h"
#include "Vellumreg.h"

namespace vellumreg {

namespace {

const char Indent[] = "    ";

// `text` matches `pattern` as a whole, `*` standing for any run of characters and `?` for one
// byte. Iterative, with one step back to the last `*`: linear in practice, never exponential.
bool WildcardMatch(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// What -f, -k, -d, -c, -e and -t ask for.
struct Search {
  bool active = false;
  std::string pattern = "*";  // without -e, matched anywhere in the text
  bool keys = true, names = true, data = true;
  bool caseSensitive = false;
  std::vector<uint32_t> types;          // empty: every type
  mutable std::string folded, scratch;  // the pattern and the text at hand, folded

  // Without -c, names and data are matched as the registry compares names: both folded.
  bool Matches(std::string_view text) const {
    if (caseSensitive) return WildcardMatch(pattern, text);
    if (folded.empty() && !pattern.empty()) vcl::FoldCase(pattern, &folded);
    vcl::FoldCase(text, &scratch);
    return WildcardMatch(folded, scratch);
  }
  bool TypeWanted(uint32_t type) const {
    if (types.empty()) return true;
    for (uint32_t t : types)
      if (t == type) return true;
    return false;
  }
};

struct QueryWalk {
  explicit QueryWalk(std::ostream& stream) : out(stream) {}

  std::ostream& out;
  bool oneValue = false;  // -v or -ve
  std::string valueName;
  bool defaultAsked = false;  // -ve, which shows a default value that is not set
  bool recursive = false;
  Search search;
  bool typeNumbers = false;       // -z
  std::string separator = "\\0";  // -se
  bool terminal = false;          // standard output is a terminal: control characters escaped
  size_t matches = 0;
  bool blank = true;   // the last line written was empty (the output starts with one)
  std::string failed;  // "subject: reason" of a registry failure

  std::string Shown(const std::string& text) const { return terminal ? TerminalSafe(text) : text; }

  void Line(const std::string& text) {
    out << text << "\n";
    blank = text.empty();
  }

  std::string TypeColumn(uint32_t type) const {
    std::string column = TypeName(type);
    if (typeNumbers) column += " (" + std::to_string(type) + ")";
    return column;
  }

  std::string ValueLine(const std::string& name, uint32_t type,
                        const std::vector<uint8_t>& data) const {
    return Indent + (name.empty() ? std::string("(Default)") : Shown(name)) + Indent +
           TypeColumn(type) + Indent + Shown(FormatData(type, data, separator));
  }

  // The key's values as lines, those that the search keeps; false on a registry failure.
  bool Values(regapi::HKEY key, const std::string& display, std::vector<std::string>* lines) {
    for (uint32_t i = 0;; ++i) {
      std::string name;
      uint32_t type = 0;
      std::vector<uint8_t> data;
      const regapi::LONG rc = regapi::RegEnumValue(key, i, &name, &type, &data);
      if (rc == regapi::ERROR_NO_MORE_ITEMS) return true;
      if (rc != regapi::ERROR_SUCCESS) {
        failed = display + ": " + ErrorText(rc);
        return false;
      }
      if (search.active) {
        if (!search.TypeWanted(type)) continue;
        const bool hit = (search.names && search.Matches(name)) ||
                         (search.data && search.Matches(FormatData(type, data, separator)));
        if (!hit) continue;
        ++matches;
      }
      lines->push_back(ValueLine(name, type, data));
    }
  }

  // A heading, its lines and an empty line after them.
  void Block(const std::string& display, const std::vector<std::string>& lines) {
    Line(Shown(display));
    for (const std::string& line : lines) Line(line);
    Line("");
  }

  // One key of the walk. `top` is the queried key: its heading is written only when it has
  // values to show.
  bool Key(regapi::HKEY key, const std::string& display, const std::vector<std::string>& subKeys,
           bool top) {
    if (oneValue) return OneValue(key, display, top);
    bool nameHit = false;
    if (search.active && !top && search.keys) {
      nameHit = search.Matches(display.substr(display.rfind('\\') + 1));
      if (nameHit) ++matches;
    }
    std::vector<std::string> lines;
    if ((!search.active || search.names || search.data) && !Values(key, display, &lines))
      return false;
    if (!lines.empty() || (!top && !search.active)) {
      Block(display, lines);
    } else if (nameHit) {
      Line(Shown(display));
    }
    if (recursive) return true;
    // Without -s: one line for each subkey, or for each whose name matches.
    for (const std::string& sub : subKeys) {
      if (search.active) {
        if (!search.keys || !search.Matches(sub)) continue;
        ++matches;
      }
      Line(Shown(ChildName(display, sub)));
    }
    return true;
  }

  bool OneValue(regapi::HKEY key, const std::string& display, bool top) {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    const regapi::LONG rc = regapi::RegQueryValue(key, valueName, &type, &data);
    if (rc == regapi::ERROR_SUCCESS && search.TypeWanted(type)) {
      ++matches;
      Block(display, {ValueLine(valueName, type, data)});
    } else if (rc != regapi::ERROR_SUCCESS && rc != regapi::ERROR_FILE_NOT_FOUND) {
      failed = ValueSubject(display, valueName) + ": " + ErrorText(rc);
      return false;
    } else if (top && !recursive && defaultAsked && rc == regapi::ERROR_FILE_NOT_FOUND &&
               search.types.empty()) {
      // reg query KEY /ve on a key without a default value.
      Block(display, {Indent + std::string("(Default)") + Indent + TypeColumn(regapi::REG_SZ) +
                      Indent + "(value not set)"});
      ++matches;
    }
    return true;
  }

  // Writes the key, and with -s every key below it; false on a registry failure, or when
  // standard output stopped taking text.
  bool Tree(regapi::HKEY key, const std::string& display) {
    const auto visit = [&](regapi::HKEY k, const std::string& name,
                           const std::vector<std::string>& subKeys) {
      if (!Key(k, name, subKeys, k == key)) return false;
      return out.good();
    };
    Line("");
    return WalkTree(key, display, recursive, visit, &failed);
  }
};

// "REG_SZ,REG_DWORD" or type numbers.
bool ParseTypeList(const std::string& text, std::vector<uint32_t>* types) {
  size_t i = 0;
  while (i <= text.size()) {
    const size_t end = std::min(text.find(',', i), text.size());
    uint32_t type = 0;
    if (!ParseTypeName(std::string_view(text).substr(i, end - i), &type)) return false;
    types->push_back(type);
    i = end + 1;
  }
  return true;
}

}  // namespace

int Query(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  int status = 0;
  if (!StartVerb("query", args,
                 {{"v", true},
                  {"ve", false},
                  {"s", false},
                  {"f", true},
                  {"k", false},
                  {"d", false},
                  {"c", false},
                  {"e", false},
                  {"t", true},
                  {"z", false},
                  {"se", true}},
                 1, 1, &line, out, err, &status))
    return status;
  if (line.Has("v") && line.Has("ve"))
    return UsageError(err, "query", "-v and -ve exclude each other");
  const bool searching = line.Has("f") || line.Has("k") || line.Has("d") || line.Has("c") ||
                         line.Has("e");
  if ((line.Has("v") || line.Has("ve")) && searching)
    return UsageError(err, "query", "-v and -ve do not go with a search (-f, -k, -d, -c, -e)");
  if (line.Has("se") && !OneCharacter(line.Value("se")))
    return UsageError(err, "query", "-se takes one character, shown between REG_MULTI_SZ items");

  QueryWalk walk(out);
  walk.oneValue = line.Has("v") || line.Has("ve");
  walk.valueName = line.Has("v") ? line.Value("v") : std::string();
  walk.defaultAsked = line.Has("ve");
  walk.recursive = line.Has("s");
  walk.typeNumbers = line.Has("z");
  if (line.Has("se")) walk.separator = line.Value("se");
  Search& search = walk.search;
  if (line.Has("t") && !ParseTypeList(line.Value("t"), &search.types))
    return UsageError(err, "query",
                      "bad type list \"" + line.Value("t") +
                          "\" (type names or numbers, separated by commas)");
  search.active = searching || (line.Has("t") && !walk.oneValue);
  if (line.Has("f")) search.pattern = line.Value("f");
  if (!line.Has("e")) search.pattern = "*" + search.pattern + "*";
  search.caseSensitive = line.Has("c");
  if (line.Has("k") || line.Has("d")) {
    search.keys = line.Has("k");
    search.names = false;
    search.data = line.Has("d");
  } else if (line.Has("t")) {
    search.keys = false;  // a type belongs to values: -t alone looks at values only
  }

  KeyName key;
  std::string error;
  if (!ParseKeyName(line.positional[0], &key, &error)) return Fail(err, line.positional[0], error);
  const std::string display = key.Display();

  // Every key is read from one state of the store: a listing or an export taken while another
  // process writes shows the tree as it was at one moment, never a mix of two.
  Snapshot snapshot;
  if (snapshot.Begun() != regapi::ERROR_SUCCESS)
    return Fail(err, display, ErrorText(snapshot.Begun()));
  KeyHandle handle;
  const regapi::LONG rc = OpenKey(key, regapi::Access::Read, &handle);
  if (rc != regapi::ERROR_SUCCESS) return Fail(err, display, KeyErrorText(rc));

  // One value without -s: nothing is written before it is known to be there.
  if (walk.oneValue && !walk.recursive) {
    uint32_t type = 0, size = 0;
    const regapi::LONG found =
        regapi::RegQueryValue(handle.get(), walk.valueName, &type, nullptr, &size);
    const bool notSet = found == regapi::ERROR_FILE_NOT_FOUND && walk.defaultAsked &&
                        search.types.empty();
    if (found == regapi::ERROR_FILE_NOT_FOUND && !notSet)
      return Fail(err, ValueSubject(display, walk.valueName), "the value does not exist");
    if (found == regapi::ERROR_SUCCESS && !search.TypeWanted(type))
      return Fail(err, ValueSubject(display, walk.valueName),
                  "the value is of type " + TypeName(type) + ", not of a type that -t names");
    if (found != regapi::ERROR_SUCCESS && !notSet)
      return Fail(err, ValueSubject(display, walk.valueName), ErrorText(found));
  }

  walk.terminal = WritesToTerminal(out);
  if (!walk.Tree(handle.get(), display)) {
    out.flush();
    // An empty reason: the output failed, which the program reports when it ends.
    if (!walk.failed.empty()) err << "vellumreg: " << walk.failed << "\n";
    return 1;
  }
  const bool counted = search.active || (walk.oneValue && walk.recursive);
  if (!counted) return 0;
  if (!walk.blank) walk.Line("");
  out << "End of search: " << walk.matches << " match(es) found.\n";
  if (walk.matches > 0) return 0;
  if (walk.oneValue)
    return Fail(err, display,
                std::string("no key at or below it has the ") +
                    (walk.valueName.empty() ? "default value"
                                            : "value \"" + walk.valueName + "\""));
  return Fail(err, display, "nothing at or below it matches the search");
}

}  // namespace vellumreg
