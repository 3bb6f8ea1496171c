// vellumreg import: a .reg file into the registry, whole or not at all. The file is read and
// checked to its end before anything is written, then written as one transaction that is
// rolled back on the first failure. Value lines below a [-KEY] line change nothing, as on
// Windows; each is named on the error stream, and the rest of the file is imported.
#include <sstream>
#include <string>

#include "CommandLine.h"
#include "FileIO.h"
#include "KeyName.h"
#include "RegReader.h"
#include "Vellumreg.h"

namespace vellumreg {

namespace {

// Writes each line of the file as the reader hands it over.
class ApplySink : public RegFileSink {
 public:
  bool OnKey(const RegKeyLine& line, std::string* reason) override {
    FKey.Reset();
    FDisplay = KeyName{line.root, line.path}.Display();
    const regapi::HKEY root = regapi::RootHandle(line.root);
    if (line.remove) {
      const regapi::LONG rc = regapi::RegDeleteTree(root, line.path);
      // Deleting a key that is not there leaves the registry as the file wants it.
      if (rc != regapi::ERROR_SUCCESS && rc != regapi::ERROR_FILE_NOT_FOUND) {
        *reason = FDisplay + ": " + ErrorText(rc);
        return false;
      }
      return true;
    }
    const regapi::LONG rc = regapi::RegCreateKey(root, line.path, regapi::Access::All, FKey.out());
    if (rc != regapi::ERROR_SUCCESS) {
      *reason = FDisplay + ": " + ErrorText(rc);
      return false;
    }
    return true;
  }

  bool OnValue(const RegValueLine& line, std::string* reason) override {
    regapi::LONG rc = regapi::ERROR_SUCCESS;
    if (line.remove) {
      rc = regapi::RegDeleteValue(FKey.get(), line.name);
      if (rc == regapi::ERROR_FILE_NOT_FOUND) rc = regapi::ERROR_SUCCESS;
    } else if (line.data.size() > 0xFFFFFFFFu) {
      *reason = ValueSubject(FDisplay, line.name) + ": the data is larger than 4 GiB";
      return false;
    } else {
      rc = regapi::RegSetValue(FKey.get(), line.name, line.type, line.data.data(),
                               static_cast<uint32_t>(line.data.size()));
    }
    if (rc != regapi::ERROR_SUCCESS) {
      *reason = ValueSubject(FDisplay, line.name) + ": " + ErrorText(rc);
      return false;
    }
    return true;
  }

  void Close() { FKey.Reset(); }

 private:
  KeyHandle FKey;
  std::string FDisplay;
};

// The check before anything is written: it accepts every line and names each value line that
// will change nothing on `err`, once.
class CheckSink : public RegFileSink {
 public:
  CheckSink(std::ostream& err, const std::string& path) : FErr(err), FPath(path) {}
  bool OnKey(const RegKeyLine&, std::string*) override { return true; }
  bool OnValue(const RegValueLine&, std::string*) override { return true; }
  void OnIneffective(const RegValueLine& value, const std::string& why) override {
    FErr << "vellumreg: " << FPath << ": line " << value.line << ": " << why << "\n";
  }

 private:
  std::ostream& FErr;
  const std::string& FPath;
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

  std::ostringstream notices;
  CheckSink check(notices, path);
  RegReadResult checked = ReadRegFile(bytes, &check);
  if (!checked.ok) return Fail(err, path, checked.Message() + " (nothing imported)");
  err << notices.str();

  Transaction transaction;
  if (transaction.Begun() != regapi::ERROR_SUCCESS)
    return Fail(err, path, ErrorText(transaction.Begun()) + " (nothing imported)");
  ApplySink sink;
  const RegReadResult applied = ReadRegFile(bytes, &sink);
  sink.Close();
  if (!applied.ok) return Fail(err, path, applied.Message() + " (nothing imported)");
  const regapi::LONG rc = transaction.Commit();
  if (rc != regapi::ERROR_SUCCESS) return Fail(err, path, ErrorText(rc) + " (nothing imported)");
  return 0;
}

}  // namespace vellumreg
