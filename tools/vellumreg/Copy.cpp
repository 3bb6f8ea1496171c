// vellumreg copy: the values of one key into another, and with -s every key below it, each value
// byte for byte with its type. An existing value is replaced only with -f; without it the copy
// is checked whole before anything is written, so that a clash writes nothing.
#include <deque>
#include <string>
#include <vector>

#include <vcl/regapi/CaseFold.h>

#include "CommandLine.h"
#include "KeyName.h"
#include "Vellumreg.h"

namespace vellumreg {

namespace {

// `inner` is `outer` or a key below it, their names compared as the registry compares them.
bool AtOrBelow(const KeyName& inner, const KeyName& outer) {
  if (inner.root != outer.root) return false;
  if (outer.path.empty()) return true;
  const std::string in = vcl::FoldedCase(inner.path), out = vcl::FoldedCase(outer.path);
  if (in.size() < out.size() || in.compare(0, out.size(), out) != 0) return false;
  return in.size() == out.size() || in[out.size()] == '\\';
}

// "a\b" below "x" is "x\a\b"; either may be empty.
std::string Below(const std::string& parent, const std::string& relative) {
  if (parent.empty()) return relative;
  return relative.empty() ? parent : ChildName(parent, relative);
}

class Copier {
 public:
  Copier(const KeyName& source, const KeyName& target, bool recursive, bool force,
         std::ostream& err)
      : FSource(source), FTarget(target), FRecursive(recursive), FForce(force), FErr(err) {}

  int Run() {
    const std::string source = FSource.Display();
    regapi::LONG rc = OpenKey(FSource, regapi::Access::Read, &FSourceKey);
    if (rc != regapi::ERROR_SUCCESS) return Fail(FErr, source, KeyErrorText(rc));

    Transaction transaction;
    if (transaction.Begun() != regapi::ERROR_SUCCESS)
      return Fail(FErr, FTarget.Display(), ErrorText(transaction.Begun()));
    // Without -f a clash anywhere is found before the first write.
    if (!FForce && !Walk(false)) return 1;
    rc = CreateKey(FTarget, &FTargetKey);
    if (rc != regapi::ERROR_SUCCESS) return Fail(FErr, FTarget.Display(), ErrorText(rc));
    if (!Walk(true)) return 1;
    FTargetKey.Reset();
    rc = transaction.Commit();
    if (rc != regapi::ERROR_SUCCESS) return Fail(FErr, FTarget.Display(), ErrorText(rc));
    return 0;
  }

 private:
  // Visits the source key and, with -s, every key below it, breadth first (no recursion, so
  // that a deep tree needs no deep stack). Checks for clashes, or writes when `write`.
  bool Walk(bool write) {
    std::deque<std::string> pending{std::string()};  // paths relative to the source key
    while (!pending.empty()) {
      const std::string relative = std::move(pending.front());
      pending.pop_front();
      const std::string sourceName = Below(FSource.Display(), relative);
      const std::string targetName = Below(FTarget.Display(), relative);
      KeyHandle from;
      regapi::LONG rc =
          regapi::RegOpenKey(FSourceKey.get(), relative, regapi::Access::Read, from.out());
      if (rc != regapi::ERROR_SUCCESS) return Failed(sourceName, KeyErrorText(rc));
      KeyHandle to;
      if (write) {
        rc = regapi::RegCreateKey(FTargetKey.get(), relative, regapi::Access::All, to.out());
        if (rc != regapi::ERROR_SUCCESS) return Failed(targetName, ErrorText(rc));
      } else {
        rc = regapi::RegOpenKey(regapi::RootHandle(FTarget.root), Below(FTarget.path, relative),
                                regapi::Access::Read, to.out());
        if (rc == regapi::ERROR_FILE_NOT_FOUND)
          to.Reset();  // nothing there to clash with
        else if (rc != regapi::ERROR_SUCCESS)
          return Failed(targetName, KeyErrorText(rc));
      }
      if (!Values(from.get(), to.get(), sourceName, targetName, write)) return false;
      if (!FRecursive) break;
      std::vector<std::string> names;
      rc = ListSubKeys(from.get(), &names);
      if (rc != regapi::ERROR_SUCCESS) return Failed(sourceName, ErrorText(rc));
      for (std::string& name : names) pending.push_back(Below(relative, name));
    }
    return true;
  }

  // The names are listed first, in one call, and each value is then read by its name: an
  // enumeration by index that went on between the writes would start again from the first
  // value at each index, as every write changes the registry, and so cost the square of the
  // number of values.
  bool Values(regapi::HKEY from, regapi::HKEY to, const std::string& sourceName,
              const std::string& targetName, bool write) {
    if (!write && !to) return true;  // no key there, so no value to clash with
    std::vector<std::string> names;
    regapi::LONG rc = regapi::RegEnumValueNames(from, &names);
    if (rc != regapi::ERROR_SUCCESS) return Failed(sourceName, ErrorText(rc));
    std::vector<uint8_t> data;
    for (const std::string& name : names) {
      if (write) {
        uint32_t type = 0;
        rc = regapi::RegQueryValue(from, name, &type, &data);
        if (rc == regapi::ERROR_FILE_NOT_FOUND) continue;  // deleted since the listing
        if (rc != regapi::ERROR_SUCCESS)
          return Failed(ValueSubject(sourceName, name), ErrorText(rc));
        rc = regapi::RegSetValue(to, name, type, data.data(), static_cast<uint32_t>(data.size()));
        if (rc != regapi::ERROR_SUCCESS)
          return Failed(ValueSubject(targetName, name), ErrorText(rc));
        continue;
      }
      uint32_t oldType = 0, oldSize = 0;
      rc = regapi::RegQueryValue(to, name, &oldType, nullptr, &oldSize);
      if (rc == regapi::ERROR_SUCCESS)
        return Failed(ValueSubject(targetName, name),
                      "the value exists already; add -f to replace it");
      if (rc != regapi::ERROR_FILE_NOT_FOUND)
        return Failed(ValueSubject(targetName, name), ErrorText(rc));
    }
    return true;
  }

  bool Failed(const std::string& subject, const std::string& reason) {
    Fail(FErr, subject, reason);
    return false;
  }

  const KeyName& FSource;
  const KeyName& FTarget;
  bool FRecursive, FForce;
  std::ostream& FErr;
  KeyHandle FSourceKey, FTargetKey;
};

}  // namespace

int Copy(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  int status = 0;
  if (!StartVerb("copy", args, {{"s", false}, {"f", false}}, 2, 2, &line, out, err, &status))
    return status;
  KeyName source, target;
  std::string error;
  if (!ParseKeyName(line.positional[0], &source, &error))
    return Fail(err, line.positional[0], error);
  if (!ParseKeyName(line.positional[1], &target, &error))
    return Fail(err, line.positional[1], error);
  const bool recursive = line.Has("s");
  if (AtOrBelow(target, source) && (recursive || AtOrBelow(source, target)))
    return Fail(err, target.Display(),
                recursive ? "a key cannot be copied into itself or a key below it"
                          : "a key cannot be copied into itself");
  return Copier(source, target, recursive, line.Has("f"), err).Run();
}

}  // namespace vellumreg
