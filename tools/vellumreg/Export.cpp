// vellumreg export: a key and everything below it as a .reg file. A regular file is written
// under a temporary name beside the target and renamed over it only when complete; standard
// output, a terminal or a FIFO is written in place once a first pass has found nothing that the
// file cannot hold.
#include <algorithm>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "FileIO.h"
#include "KeyName.h"
#include "RegWriter.h"
#include "TreeWalk.h"
#include "Vellumreg.h"

namespace vellumreg {

namespace {

// The key's name as the registry spells it (the spelling of its first creation), so that an
// export of "hkcu\software\x" imports again as "Software\X".
std::string StoredSpelling(const KeyName& key) {
  std::string display = regapi::RootName(key.root);
  KeyHandle parent;
  if (regapi::RegOpenKey(regapi::RootHandle(key.root), "", regapi::Access::Read, parent.out()) !=
      regapi::ERROR_SUCCESS)
    return key.Display();
  size_t i = 0;
  while (i < key.path.size()) {
    const size_t end = std::min(key.path.find('\\', i), key.path.size());
    const std::string part = key.path.substr(i, end - i);
    std::string spelled = part;
    for (uint32_t k = 0;; ++k) {
      std::string name;
      if (regapi::RegEnumKey(parent.get(), k, &name) != regapi::ERROR_SUCCESS) break;
      if (SameFolded(name, part)) {
        spelled = name;
        break;
      }
    }
    display += "\\" + spelled;
    KeyHandle child;
    if (regapi::RegOpenKey(parent.get(), part, regapi::Access::Read, child.out()) !=
        regapi::ERROR_SUCCESS)
      return key.Display();
    std::swap(parent, child);
    i = end + 1;
  }
  return display;
}

struct ExportWalk {
  RegWriter& writer;
  OutputFile* file;        // null: a checking pass, whose text is thrown away
  std::string failed;      // "subject: reason"
  std::string writeError;  // the first failure to write the file
  bool writeFailed = false;

  void Spill(std::string& bytes) {
    std::string error;
    if (!writeFailed && file && !file->Write(bytes, &error)) {
      writeFailed = true;
      writeError = error;
    }
    bytes.clear();
  }

  bool Flush() {
    Spill(writer.Output());
    if (!writeFailed) return true;
    failed = writeError;
    return false;
  }

  bool Key(regapi::HKEY key, const std::string& display) {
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
    return !writeFailed || Flush();
  }

  bool Tree(regapi::HKEY key, const std::string& display) {
    return WalkTree(
        key, display, true,
        [this](regapi::HKEY k, const std::string& name, const std::vector<std::string>&) {
          return Key(k, name);
        },
        &failed);
  }
};

// Refuses a target that is one of the store's own files, under any name (a hard link, a
// symbolic link): writing it would replace every key with the text of one.
bool IsStoreFile(const PathTarget& target, std::string* which) {
  const std::string store = regapi::RegLocation();
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    if (SameFile(target, store + suffix)) {
      *which = store + suffix;
      return true;
    }
  }
  return false;
}

}  // namespace

int Export(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  int status = 0;
  if (!StartVerb("export", args, {{"y", false}, {"unicode", false}}, 2, 2, &line, out, err,
                 &status))
    return status;
  KeyName key;
  std::string error;
  if (!ParseKeyName(line.positional[0], &key, &error)) return Fail(err, line.positional[0], error);

  // Every key is read from one state of the store: a listing or an export taken while another
  // process writes shows the tree as it was at one moment, never a mix of two.
  Snapshot snapshot;
  if (snapshot.Begun() != regapi::ERROR_SUCCESS)
    return Fail(err, key.Display(), ErrorText(snapshot.Begun()));
  KeyHandle handle;
  const regapi::LONG rc = OpenKey(key, regapi::Access::Read, &handle);
  if (rc != regapi::ERROR_SUCCESS) return Fail(err, key.Display(), KeyErrorText(rc));
  PathTarget target;
  std::string path = line.positional[1];
  if (path != "-") {
    if (!ResolvePath(path, &target, &error)) return Fail(err, path, error);
    std::string store;
    if (IsStoreFile(target, &store))
      return Fail(err, path,
                  "this is the registry store's own file (" + store +
                      "); export to another file (nothing written)");
    if (target.directory) return Fail(err, path, "this is a folder; name a file to export to");
    // /dev/stdout and its like write where standard output goes, also into a file that the
    // shell opened (and may append to).
    if (IsStandardOutput(target)) path.assign(1, '-');
    // Only what holds data is replaced: a terminal or a FIFO is written to as any program would.
    else if (!line.Has("y") && target.exists && (target.regular || target.blockDevice))
      return Fail(err, path, "the file exists; add -y to replace it");
  }
  const std::string display = StoredSpelling(key);
  const bool unicode = line.Has("unicode");

  OutputFile file;
  if (!file.Open(path, target, out, &error)) return Fail(err, path, error);
  const std::string shown = path == "-" ? "standard output" : path;
  if (file.InPlace()) {
    // Text written in place cannot be taken back: a first pass, whose text is thrown away,
    // finds what the file cannot hold before anything is written.
    RegWriter checker(unicode);
    checker.Header();
    ExportWalk check{checker, nullptr, {}, {}};
    checker.SetSpill([](std::string& bytes) { bytes.clear(); });
    if (!check.Tree(handle.get(), display)) {
      err << "vellumreg: " << check.failed << " (nothing written to " << shown << ")\n";
      return 1;
    }
  }
  RegWriter writer(unicode);
  writer.Header();
  ExportWalk walk{writer, &file, {}, {}};
  writer.SetSpill([&walk](std::string& bytes) { walk.Spill(bytes); });
  if (!walk.Tree(handle.get(), display) || !walk.Flush()) {
    if (walk.writeFailed && walk.writeError.empty())
      return 1;  // standard output: reported at the end
    err << "vellumreg: " << walk.failed
        << (file.InPlace() ? " (" + shown + " is incomplete)"
                           : " (nothing written to " + path + ")")
        << "\n";
    return 1;
  }
  if (!file.Commit(&error)) {
    if (error.empty()) return 1;
    return Fail(err, shown, error);
  }
  return 0;
}

}  // namespace vellumreg
