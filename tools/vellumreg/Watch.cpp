// vellumreg watch: each change below a key, by any program, as one line when it happens, until
// the program is interrupted. The lines use query's columns (4 spaces apart, the default value
// as (Default), the type's name and the data as query shows them; the second line here goes on
// in the third):
//
//   value added    HKEY_CURRENT_USER\Software\Pelton    Interval    REG_DWORD    0x1f4
//   value changed    HKEY_CURRENT_USER\Software\Pelton    Interval    REG_DWORD    0x1f4
//       ->    REG_DWORD    0x2ee
//   value deleted    HKEY_CURRENT_USER\Software\Pelton    Interval    REG_DWORD    0x2ee
//   key added    HKEY_CURRENT_USER\Software\Pelton\Traffic
//   key deleted    HKEY_CURRENT_USER\Software\Pelton\Traffic
//
// A deleted value shows what it held. Each line is flushed as it is written, so that a pipe
// gets it at once. SIGINT and SIGTERM (on Windows Ctrl+C, Ctrl+Break and the console closing)
// end the watch with status 0.
#include <string>

#include <vcl/RegistryWatcher.h>

#include "CommandLine.h"
#include "Interrupt.h"
#include "KeyName.h"
#include "Output.h"
#include "TerminalText.h"
#include "ValueFormat.h"
#include "Vellumreg.h"

namespace vellumreg {

namespace {

const char Column[] = "    ";

struct ChangeWriter {
  std::ostream& out;
  bool terminal;

  std::string Shown(const std::string& text) const { return terminal ? TerminalSafe(text) : text; }
  std::string Value(uint32_t type, const std::vector<uint8_t>& data) const {
    return TypeName(type) + Column + Shown(FormatData(type, data));
  }

  void Write(const vcl::TRegistryChange& change) {
    using Kind = vcl::TRegistryChangeKind;
    std::string line =
        std::string(vcl::RegistryChangeKindName(change.Kind)) + Column + Shown(change.KeyPath);
    if (change.Kind != Kind::KeyAdded && change.Kind != Kind::KeyDeleted) {
      line +=
          Column + (change.ValueName.empty() ? std::string("(Default)") : Shown(change.ValueName));
      line += Column;
      if (change.Kind == Kind::ValueAdded) {
        line += Value(change.NewType, change.NewData);
      } else if (change.Kind == Kind::ValueDeleted) {
        line += Value(change.OldType, change.OldData);
      } else {
        line += Value(change.OldType, change.OldData) + Column + "->" + Column +
                Value(change.NewType, change.NewData);
      }
    }
    out << line << "\n";
    out.flush();
  }
};

}  // namespace

int Watch(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  int status = 0;
  if (!StartVerb("watch", args, {{"s", false}}, 1, 1, &line, out, err, &status)) return status;
  KeyName key;
  std::string error;
  if (!ParseKeyName(line.positional[0], &key, &error)) return Fail(err, line.positional[0], error);
  const bool subtree = line.Has("s");

  vcl::TRegistryWatcher watcher(key.root, key.path, subtree);
  InterruptScope interrupts(watcher.Descriptor());
  if (WritesToTerminal(err)) {
    err << "Watching " << key.Display() << (subtree ? " and every key below it" : "")
        << "; Ctrl+C ends.\n";
    err.flush();
  }
  ChangeWriter writer{out, WritesToTerminal(out)};
  regapi::LONG reported = regapi::ERROR_SUCCESS;
  while (!interrupts.Interrupted()) {
    const vcl::TRegistryChanges changes = watcher.WaitForChanges(-1);
    if (interrupts.Interrupted()) break;
    for (const vcl::TRegistryChange& change : changes) writer.Write(change);
    // Standard output gone (a closed pipe, a full disk): the program reports it when it ends.
    if (!out.good()) return 1;
    // A failure is said once when it begins; the watcher tries again by itself.
    const regapi::LONG rc = watcher.LastError();
    if (rc != regapi::ERROR_SUCCESS && rc != reported) {
      err << "vellumreg: " << key.Display() << ": " << ErrorText(rc) << " (still watching)\n";
      err.flush();
    }
    reported = rc;
  }
  return 0;
}

}  // namespace vellumreg
