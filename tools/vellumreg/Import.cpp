// vellumreg import: a .reg file into the registry, whole or not at all. The file is read once,
// each line written as it is read, all in one transaction that is committed only when the file
// was read to its end without an error: a bad line anywhere leaves the registry as it was,
// just as when the file is checked whole before anything is written (which is what happens on
// Windows, whose registry has no transaction). Value lines below a
// [-KEY] line change nothing, as on Windows; each is named on the error stream, and the rest of
// the file is imported.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"
#include "FileIO.h"
#include "KeyName.h"
#include "RegReader.h"
#include "Vellumreg.h"

namespace vellumreg {

namespace {

// The whole file checked without writing: it accepts every line and collects the notices.
class CheckSink : public RegFileSink {
 public:
  CheckSink(std::ostream& notices, const std::string& path) : FNotices(notices), FPath(path) {}
  bool OnKey(const RegKeyLine&, std::string*) override { return true; }
  bool OnValue(const RegValueLine&, std::string*) override { return true; }
  void OnIneffective(const RegValueLine& value, const std::string& why) override {
    FNotices << "vellumreg: " << FPath << ": line " << value.line << ": " << why << "\n";
  }

 protected:
  std::ostream& FNotices;
  const std::string& FPath;
};

// Writes each line of the file as the reader hands it over, and collects the notices of the
// value lines that change nothing (CheckSink). Failed() tells a refusal of the registry from a bad
// line.
class ApplySink : public CheckSink {
 public:
  using CheckSink::CheckSink;

  bool OnKey(const RegKeyLine& line, std::string* reason) override {
    // The key's name is shown only in an error: kept as it came, put together when needed.
    FRoot = line.root;
    FKeyPath = line.path;
    regapi::LONG rc = regapi::ERROR_SUCCESS;
    if (line.remove) {
      // The keys held open may be below the deleted one.
      FOpen.clear();
      rc = regapi::RegDeleteTree(regapi::RootHandle(line.root), line.path);
      // Deleting a key that is not there leaves the registry as the file wants it.
      if (rc == regapi::ERROR_FILE_NOT_FOUND) rc = regapi::ERROR_SUCCESS;
    } else {
      // A file lists a key's subkeys after it: each key is made below the nearest key of its
      // path that is still held open, not looked up again from the root.
      while (!FOpen.empty() && !Below(line, FOpen.back())) FOpen.pop_back();
      const regapi::HKEY parent = FOpen.empty() ? regapi::RootHandle(line.root)
                                                : FOpen.back().handle.get();
      const std::string_view rest =
          FOpen.empty() ? std::string_view(line.path)
                        : std::string_view(line.path).substr(FOpen.back().path.size() + 1);
      KeyHandle key;
      rc = regapi::RegCreateKey(parent, rest, regapi::Access::All, key.out());
      if (rc == regapi::ERROR_SUCCESS) FOpen.push_back({line.root, line.path, std::move(key)});
    }
    if (rc != regapi::ERROR_SUCCESS) return Refused(Display() + ": " + ErrorText(rc), reason);
    return true;
  }

  bool OnValue(const RegValueLine& line, std::string* reason) override {
    regapi::LONG rc = regapi::ERROR_SUCCESS;
    if (line.remove) {
      rc = regapi::RegDeleteValue(Current(), line.name);
      if (rc == regapi::ERROR_FILE_NOT_FOUND) rc = regapi::ERROR_SUCCESS;
    } else if (line.data.size() > 0xFFFFFFFFu) {
      return Refused(ValueSubject(Display(), line.name) + ": the data is larger than 4 GiB",
                     reason);
    } else {
      rc = regapi::RegSetValue(Current(), line.name, line.type, line.data.data(),
                               static_cast<uint32_t>(line.data.size()));
    }
    if (rc != regapi::ERROR_SUCCESS)
      return Refused(ValueSubject(Display(), line.name) + ": " + ErrorText(rc), reason);
    return true;
  }

  void Close() { FOpen.clear(); }
  bool Failed() const { return FFailed; }

 private:
  struct OpenKey {
    regapi::Root root;
    std::string path;
    KeyHandle handle;
  };
  // Whether the key of `line` is below `key`, as spelled in the file.
  static bool Below(const RegKeyLine& line, const OpenKey& key) {
    return line.root == key.root && line.path.size() > key.path.size() &&
           line.path[key.path.size()] == '\\' &&
           line.path.compare(0, key.path.size(), key.path) == 0;
  }
  // The key of the last [KEY] line (none after a [-KEY] line or a refusal).
  regapi::HKEY Current() const { return FOpen.empty() ? nullptr : FOpen.back().handle.get(); }
  std::string Display() const { return KeyName{FRoot, FKeyPath}.Display(); }
  bool Refused(std::string why, std::string* reason) {
    FFailed = true;
    *reason = std::move(why);
    return false;
  }

  std::vector<OpenKey> FOpen;  // the key of the last [KEY] line and those above it in the file
  regapi::Root FRoot = regapi::Root::CurrentUser;
  std::string FKeyPath;
  bool FFailed = false;
};

}  // namespace

int Import(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  int status = 0;
  if (!StartVerb("import", args, {}, 1, 1, &line, out, err, &status)) return status;
  const std::string path = line.positional[0] == "-" ? "standard input" : line.positional[0];
  std::string bytes, error;
  if (!ReadFileBytes(line.positional[0], &bytes, &error))
    return Fail(err, path, error + " (nothing imported)");

#ifdef _WIN32
  // The Windows registry has no transaction to roll back: there the whole file is checked
  // before anything is written.
  {
    std::ostringstream notices;
    CheckSink check(notices, path);
    const RegReadResult checked = ReadRegFile(bytes, &check);
    if (!checked.ok) return Fail(err, path, checked.Message() + " (nothing imported)");
  }
#endif
  // What went wrong when no bad line did: the registry's refusal of a line, or of the
  // transaction itself.
  std::string refusal;
  {
    std::ostringstream notices;
    Transaction transaction;
    if (transaction.Begun() != regapi::ERROR_SUCCESS) {
      refusal = ErrorText(transaction.Begun());
    } else {
      ApplySink sink(notices, path);
      const RegReadResult applied = ReadRegFile(bytes, &sink);
      sink.Close();
      if (applied.ok) {
        err << notices.str();
        const regapi::LONG rc = transaction.Commit();
        if (rc != regapi::ERROR_SUCCESS)
          return Fail(err, path, ErrorText(rc) + " (nothing imported)");
        return 0;
      }
      // A bad line: the transaction is rolled back, and the notices are not shown, as for a
      // file checked before the import.
      if (!sink.Failed()) return Fail(err, path, applied.Message() + " (nothing imported)");
      refusal = applied.Message();
    }
  }
  // The transaction is rolled back. A bad line further down the file is what is reported, as
  // when the file is checked whole before the import; else the file's notices, then the
  // refusal.
  std::ostringstream notices;
  CheckSink check(notices, path);
  const RegReadResult checked = ReadRegFile(bytes, &check);
  if (!checked.ok) return Fail(err, path, checked.Message() + " (nothing imported)");
  err << notices.str();
  return Fail(err, path, refusal + " (nothing imported)");
}

}  // namespace vellumreg
