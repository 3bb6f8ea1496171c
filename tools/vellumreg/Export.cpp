// vellumreg export: a key and everything below it as a .reg file. The file is written under a
// temporary name beside the target and renamed over it only when complete.
#include <algorithm>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "FileIO.h"
#include "KeyName.h"
#include "RegWriter.h"
#include "Vellumreg.h"

namespace vellumreg {

namespace {

bool SameFolded(const std::string& a, const std::string& b) {
  // The registry folds ASCII letters only, and so does this match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The key's name as the registry spells it (the spelling of its first creation), so that an
// export of "hkcu\software\x" imports again as "Software\X".
std::string StoredSpelling(const KeyName& key) {
  std::string display = regapi::RootName(key.root);
  KeyHandle parent;
  if (regapi::RegOpenKey(regapi::RootHandle(key.root), "", regapi::Access::Read, parent.Out()) !=
      regapi::ERROR_SUCCESS)
    return key.Display();
  size_t i = 0;
  while (i < key.path.size()) {
    const size_t end = std::min(key.path.find('\\', i), key.path.size());
    const std::string part = key.path.substr(i, end - i);
    std::string spelled = part;
    for (uint32_t k = 0;; ++k) {
      std::string name;
      if (regapi::RegEnumKey(parent.Get(), k, &name) != regapi::ERROR_SUCCESS) break;
      if (SameFolded(name, part)) {
        spelled = name;
        break;
      }
    }
    display += "\\" + spelled;
    KeyHandle child;
    if (regapi::RegOpenKey(parent.Get(), part, regapi::Access::Read, child.Out()) !=
        regapi::ERROR_SUCCESS)
      return key.Display();
    parent.Swap(child);
    i = end + 1;
  }
  return display;
}

struct ExportWalk {
  RegWriter& writer;
  AtomicFile& file;
  std::string failed;     // "subject: reason"
  std::string writeError;  // the first failure to write the file

  void Spill(std::string& bytes) {
    std::string error;
    if (writeError.empty() && !file.Write(bytes, &error)) writeError = error;
    bytes.clear();
  }

  bool Flush() {
    Spill(writer.Output());
    if (writeError.empty()) return true;
    failed = writeError;
    return false;
  }

  bool Tree(regapi::HKEY key, const std::string& display) {
    std::string reason;
    if (!writer.Key(display, &reason)) {
      failed = display + ": " + reason;
      return false;
    }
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
      if (!writer.Value(name, type, data, &reason)) {
        failed = ValueSubject(display, name) + ": " + reason;
        return false;
      }
    }
    writer.EndKey();
    if (!writeError.empty()) return Flush();

    std::vector<std::string> names;
    if (const regapi::LONG rc = ListSubKeys(key, &names); rc != regapi::ERROR_SUCCESS) {
      failed = display + ": " + ErrorText(rc);
      return false;
    }
    for (const std::string& name : names) {
      const std::string child = ChildName(display, name);
      KeyHandle sub;
      const regapi::LONG rc = regapi::RegOpenKey(key, name, regapi::Access::Read, sub.Out());
      if (rc != regapi::ERROR_SUCCESS) {
        failed = child + ": " + KeyErrorText(rc);
        return false;
      }
      if (!Tree(sub.Get(), child)) return false;
    }
    return true;
  }
};

}  // namespace

int Export(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  int status = 0;
  if (!StartVerb("export", args, {{"y", false}, {"unicode", false}}, 2, 2, &line, out, err, &status))
    return status;
  KeyName key;
  std::string error;
  if (!ParseKeyName(line.positional[0], &key, &error)) return Fail(err, line.positional[0], error);
  const std::string& path = line.positional[1];

  KeyHandle handle;
  const regapi::LONG rc =
      regapi::RegOpenKey(regapi::RootHandle(key.root), key.path, regapi::Access::Read, handle.Out());
  if (rc != regapi::ERROR_SUCCESS) return Fail(err, key.Display(), KeyErrorText(rc));
  if (!line.Has("y") && FileExists(path))
    return Fail(err, path, "the file exists; add -y to replace it");

  AtomicFile file;
  if (!file.Open(path, &error)) return Fail(err, path, error);
  RegWriter writer(line.Has("unicode"));
  writer.Header();
  ExportWalk walk{writer, file, {}, {}};
  writer.SetSpill([&walk](std::string& bytes) { walk.Spill(bytes); });
  if (!walk.Tree(handle.Get(), StoredSpelling(key)) || !walk.Flush()) {
    err << "vellumreg: " << walk.failed << " (nothing written to " << path << ")\n";
    return 1;
  }
  if (!file.Commit(&error)) return Fail(err, path, error);
  return 0;
}

}  // namespace vellumreg
