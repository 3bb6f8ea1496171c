// vellumreg query: a key's values, and with -s every key below it, laid out as Windows' reg
// query lays them out.
#include <string>
#include <vector>

#include "CommandLine.h"
#include "KeyName.h"
#include "Output.h"
#include "TerminalText.h"
#include "TreeWalk.h"
#include "ValueFormat.h"
#include "Vellumreg.h"

namespace vellumreg {

namespace {

const char kIndent[] = "    ";

struct QueryWalk {
  std::ostream& out;
  bool oneValue = false;  // -v or -ve
  std::string valueName;
  bool recursive = false;
  size_t blocks = 0;   // key blocks written
  std::string failed;  // "subject: reason" of a registry failure

  bool terminal = false;  // standard output is a terminal: control characters escaped

  std::string Shown(const std::string& text) const { return terminal ? TerminalSafe(text) : text; }

  void ValueLine(const std::string& name, uint32_t type, const std::vector<uint8_t>& data) {
    out << kIndent << (name.empty() ? "(Default)" : Shown(name)) << kIndent << TypeName(type)
        << kIndent << Shown(FormatData(type, data)) << "\n";
  }

  void BlockStart(const std::string& display) {
    if (blocks++) out << "\n";
    out << Shown(display) << "\n";
  }

  // Writes the block of one key; false on a registry failure.
  bool Key(regapi::HKEY key, const std::string& display, bool* found) {
    if (oneValue) {
      uint32_t type = 0;
      std::vector<uint8_t> data;
      const regapi::LONG rc = regapi::RegQueryValue(key, valueName, &type, &data);
      if (rc == regapi::ERROR_SUCCESS) {
        *found = true;
        BlockStart(display);
        ValueLine(valueName, type, data);
      } else if (rc != regapi::ERROR_FILE_NOT_FOUND) {
        failed = ValueSubject(display, valueName) + ": " + ErrorText(rc);
        return false;
      }
      return true;
    }
    BlockStart(display);
    for (uint32_t i = 0;; ++i) {
      std::string name;
      uint32_t type = 0;
      std::vector<uint8_t> data;
      const regapi::LONG rc = regapi::RegEnumValue(key, i, &name, &type, &data);
      if (rc == regapi::ERROR_NO_MORE_ITEMS) break;
      if (rc != regapi::ERROR_SUCCESS) {
        failed = display + ": " + ErrorText(rc);
        return false;
      }
      ValueLine(name, type, data);
    }
    return true;
  }

  // Writes the blocks of the key, and with -s of every key below it; false on a registry
  // failure, or when standard output stopped taking text.
  bool Tree(regapi::HKEY key, const std::string& display, bool* found) {
    const auto visit = [&](regapi::HKEY k, const std::string& name,
                           const std::vector<std::string>& subKeys) {
      if (!Key(k, name, found)) return false;
      if (!recursive && !oneValue) {
        if (!subKeys.empty()) out << "\n";
        for (const std::string& sub : subKeys) out << Shown(ChildName(name, sub)) << "\n";
      }
      return out.good();
    };
    return WalkTree(key, display, recursive, visit, &failed);
  }
};

}  // namespace

int Query(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  int status = 0;
  if (!StartVerb("query", args, {{"v", true}, {"ve", false}, {"s", false}}, 1, 1, &line, out, err,
                 &status))
    return status;
  if (line.Has("v") && line.Has("ve")) return UsageError(err, "query", "-v and -ve exclude each other");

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
  const regapi::LONG rc =
      regapi::RegOpenKey(regapi::RootHandle(key.root), key.path, regapi::Access::Read, handle.Out());
  if (rc != regapi::ERROR_SUCCESS) return Fail(err, display, KeyErrorText(rc));

  QueryWalk walk{out, false, {}, false, 0, {}};
  walk.oneValue = line.Has("v") || line.Has("ve");
  walk.valueName = line.Has("v") ? line.Value("v") : std::string();
  walk.recursive = line.Has("s");
  walk.terminal = WritesToTerminal(out);
  bool found = false;
  if (!walk.Tree(handle.Get(), display, &found)) {
    out.flush();
    // An empty reason: the output failed, which the program reports when it ends.
    if (!walk.failed.empty()) err << "vellumreg: " << walk.failed << "\n";
    return 1;
  }
  if (walk.oneValue && !found) {
    if (walk.recursive)
      return Fail(err, display, std::string("no key at or below it has the ") +
                                    (walk.valueName.empty() ? "default value"
                                                            : "value \"" + walk.valueName + "\""));
    return Fail(err, ValueSubject(display, walk.valueName), "the value does not exist");
  }
  if (walk.oneValue && walk.recursive)
    out << "\nEnd of search: " << walk.blocks << " match(es) found.\n";
  return 0;
}

}  // namespace vellumreg
