// vellumreg compare: two keys' values, and with -s the trees below them, in the output of
// Windows' reg compare. Values are equal when their types and bytes are; names are matched as
// the registry matches them, without regard to ASCII letter case. Exit status: 0 when the keys
// are identical, 2 when they differ, 1 on a failure.
#include <string>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "KeyName.h"
#include "Output.h"
#include "TerminalText.h"
#include "ValueFormat.h"
#include "Vellumreg.h"

namespace vellumreg {

namespace {

enum class Shown { All, Differences, Matches, Nothing };

struct Pair {
  std::string relative;              // below both keys; empty for the keys themselves
  bool first = true, second = true;  // on which side the key is
  bool descend = true;               // compare its values and go on to its subkeys
};

std::string Below(const std::string& parent, const std::string& relative) {
  if (parent.empty()) return relative;
  return relative.empty() ? parent : ChildName(parent, relative);
}

class Comparer {
 public:
  Comparer(const KeyName& first, const KeyName& second, std::ostream& out, std::ostream& err)
      : FFirst(first), FSecond(second), FOut(out), FErr(err) {}

  bool oneValue = false;  // -v or -ve
  std::string valueName;
  bool recursive = false;
  Shown shown = Shown::Differences;

  int Run() {
    // Both trees are read from one state of the store, whatever another process writes.
    Snapshot snapshot;
    if (snapshot.Begun() != regapi::ERROR_SUCCESS)
      return Fail(FErr, FFirst.Display(), ErrorText(snapshot.Begun()));
    for (auto [key, handle] : {std::pair{&FFirst, &FFirstKey}, std::pair{&FSecond, &FSecondKey}}) {
      const regapi::LONG rc = OpenKey(*key, regapi::Access::Read, handle);
      if (rc != regapi::ERROR_SUCCESS) return Fail(FErr, key->Display(), KeyErrorText(rc));
    }
    // Depth first over the keys of both trees, each key's line before what is below it, with a
    // stack of its own rather than recursion.
    std::vector<Pair> pending{Pair()};
    while (!pending.empty()) {
      const Pair pair = std::move(pending.back());
      pending.pop_back();
      if (!Visit(pair, &pending)) {
        FOut.flush();
        return 1;
      }
      if (!FOut.good()) return 1;  // standard output stopped taking text; the program says so
    }
    FOut << "\nResult Compared: " << (FDifferent ? "Different" : "Identical") << "\n";
    return FDifferent ? 2 : 0;
  }

 private:
  struct Side {
    KeyHandle key;
    std::string display;
  };

  bool Open(const KeyHandle& base, const std::string& relative, Side* side) {
    const regapi::LONG rc =
        regapi::RegOpenKey(base.get(), relative, regapi::Access::Read, side->key.out());
    if (rc != regapi::ERROR_SUCCESS) return Failed(side->display, KeyErrorText(rc));
    return true;
  }

  // One key of the walk: its line (a key below the compared ones), then its values, then its
  // subkeys go on the stack. Without -v or -ve a key on one side only is a difference named by
  // its line alone; with them, its values of that name are compared with nothing (-s).
  bool Visit(const Pair& pair, std::vector<Pair>* pending) {
    Side a, b;
    a.display = Below(FFirst.Display(), pair.relative);
    b.display = Below(FSecond.Display(), pair.relative);
    if (!pair.relative.empty() && !oneValue)
      Line(pair.first && pair.second ? '='
           : pair.first              ? '<'
                                     : '>',
           "Key", pair.first ? a.display : b.display);
    if (!pair.descend) return true;
    if (pair.first && !Open(FFirstKey, pair.relative, &a)) return false;
    if (pair.second && !Open(FSecondKey, pair.relative, &b)) return false;
    if (oneValue) {
      if (!OneValue(a, b)) return false;
    } else if (!AllValues(a, b)) {
      return false;
    }
    if (oneValue && !recursive) return true;
    std::vector<std::string> firstNames, secondNames;
    if (a.key.get() && !SubKeys(a, &firstNames)) return false;
    if (b.key.get() && !SubKeys(b, &secondNames)) return false;
    std::vector<Pair> children;
    for (const std::string& name : firstNames) {
      bool inSecond = false;
      if (b.key.get() && !Exists(b, name, &inSecond)) return false;
      children.push_back(
          {Below(pair.relative, name), true, inSecond, recursive && (inSecond || oneValue)});
    }
    for (const std::string& name : secondNames) {
      bool inFirst = false;
      if (a.key.get() && !Exists(a, name, &inFirst)) return false;
      if (!inFirst)
        children.push_back({Below(pair.relative, name), false, true, recursive && oneValue});
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      pending->push_back(std::move(*it));
    return true;
  }

  bool OneValue(const Side& a, const Side& b) {
    Value first, second;
    if (a.key.get() && !Read(a, valueName, &first)) return false;
    if (b.key.get() && !Read(b, valueName, &second)) return false;
    Compare(a, b, valueName, first, second);
    return true;
  }

  bool AllValues(const Side& a, const Side& b) {
    for (uint32_t i = 0;; ++i) {
      std::string name;
      Value first, second;
      regapi::LONG rc = regapi::RegEnumValue(a.key.get(), i, &name, &first.type, &first.data);
      if (rc == regapi::ERROR_NO_MORE_ITEMS) break;
      if (rc != regapi::ERROR_SUCCESS) return Failed(a.display, ErrorText(rc));
      first.exists = true;
      if (!Read(b, name, &second)) return false;
      Compare(a, b, name, first, second);
    }
    for (uint32_t i = 0;; ++i) {
      std::string name;
      Value second, first;
      regapi::LONG rc = regapi::RegEnumValue(b.key.get(), i, &name, &second.type, &second.data);
      if (rc == regapi::ERROR_NO_MORE_ITEMS) break;
      if (rc != regapi::ERROR_SUCCESS) return Failed(b.display, ErrorText(rc));
      second.exists = true;
      if (!Read(a, name, &first)) return false;
      if (!first.exists) Compare(a, b, name, first, second);
    }
    return true;
  }

  struct Value {
    bool exists = false;
    uint32_t type = 0;
    std::vector<uint8_t> data;
  };

  bool Read(const Side& side, const std::string& name, Value* value) {
    const regapi::LONG rc = regapi::RegQueryValue(side.key.get(), name, &value->type, &value->data);
    value->exists = rc == regapi::ERROR_SUCCESS;
    if (rc != regapi::ERROR_SUCCESS && rc != regapi::ERROR_FILE_NOT_FOUND)
      return Failed(ValueSubject(side.display, name), ErrorText(rc));
    return true;
  }

  void Compare(const Side& a, const Side& b, const std::string& name, const Value& first,
               const Value& second) {
    if (!first.exists && !second.exists) return;
    if (first.exists && second.exists && first.type == second.type && first.data == second.data) {
      ValueLine('=', a.display, name, first);
      return;
    }
    if (first.exists) ValueLine('<', a.display, name, first);
    if (second.exists) ValueLine('>', b.display, name, second);
  }

  void ValueLine(char mark, const std::string& key, const std::string& name, const Value& value) {
    Line(mark, "Value",
         key + "  " + (name.empty() ? "(Default)" : name) + "  " + TypeName(value.type) + "  " +
             FormatData(value.type, value.data));
  }

  // "< Value: KEY  NAME  TYPE  DATA", "= Key: KEY\SUB", as far as -oa, -od, -os or -on show it.
  void Line(char mark, const char* what, const std::string& text) {
    const bool same = mark == '=';
    if (!same) FDifferent = true;
    if (shown == Shown::Nothing || (same ? shown == Shown::Differences : shown == Shown::Matches))
      return;
    // Names and data may hold any byte: to a terminal, control characters go out escaped.
    FOut << mark << ' ' << what << ": " << (WritesToTerminal(FOut) ? TerminalSafe(text) : text)
         << "\n";
  }

  bool SubKeys(const Side& side, std::vector<std::string>* names) {
    const regapi::LONG rc = ListSubKeys(side.key.get(), names);
    if (rc != regapi::ERROR_SUCCESS) return Failed(side.display, ErrorText(rc));
    return true;
  }

  bool Exists(const Side& side, const std::string& name, bool* exists) {
    KeyHandle sub;
    const regapi::LONG rc =
        regapi::RegOpenKey(side.key.get(), name, regapi::Access::Read, sub.out());
    *exists = rc == regapi::ERROR_SUCCESS;
    if (rc != regapi::ERROR_SUCCESS && rc != regapi::ERROR_FILE_NOT_FOUND)
      return Failed(ChildName(side.display, name), KeyErrorText(rc));
    return true;
  }

  bool Failed(const std::string& subject, const std::string& reason) {
    Fail(FErr, subject, reason);
    return false;
  }

  const KeyName& FFirst;
  const KeyName& FSecond;
  std::ostream& FOut;
  std::ostream& FErr;
  KeyHandle FFirstKey, FSecondKey;
  bool FDifferent = false;
};

}  // namespace

int Compare(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  int status = 0;
  if (!StartVerb("compare", args,
                 {{"v", true},
                  {"ve", false},
                  {"s", false},
                  {"oa", false},
                  {"od", false},
                  {"os", false},
                  {"on", false}},
                 2, 2, &line, out, err, &status))
    return status;
  if (line.Has("v") && line.Has("ve"))
    return UsageError(err, "compare", "-v and -ve exclude each other");
  if (line.Has("oa") + line.Has("od") + line.Has("os") + line.Has("on") > 1)
    return UsageError(err, "compare", "-oa, -od, -os and -on exclude each other");
  KeyName first, second;
  std::string error;
  if (!ParseKeyName(line.positional[0], &first, &error))
    return Fail(err, line.positional[0], error);
  if (!ParseKeyName(line.positional[1], &second, &error))
    return Fail(err, line.positional[1], error);

  Comparer comparer(first, second, out, err);
  comparer.oneValue = line.Has("v") || line.Has("ve");
  comparer.valueName = line.Has("v") ? line.Value("v") : std::string();
  comparer.recursive = line.Has("s");
  if (line.Has("oa")) comparer.shown = Shown::All;
  if (line.Has("os")) comparer.shown = Shown::Matches;
  if (line.Has("on")) comparer.shown = Shown::Nothing;
  return comparer.Run();
}

}  // namespace vellumreg
