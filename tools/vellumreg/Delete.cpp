// vellumreg delete: a value, all the values of a key, or a key with everything below it (with
// -f when it has subkeys).
#include <string>
#include <vector>

#include "CommandLine.h"
#include "KeyName.h"
#include "Vellumreg.h"

namespace vellumreg {

namespace {

// Deletes the values chosen by -v, -ve or -va within one transaction; the first failure returns
// before Commit is reached. With -va on a key that has no values the list stays empty, and the
// call still commits and returns 0.
int DeleteValues(const KeyName& key, const CommandLine& line, std::ostream& err) {
  const std::string display = key.Display();
  Transaction transaction;
  if (transaction.Begun() != regapi::ERROR_SUCCESS)
    return Fail(err, display, ErrorText(transaction.Begun()));
  KeyHandle handle;
  regapi::LONG rc = OpenKey(key, regapi::Access::All, &handle);
  if (rc != regapi::ERROR_SUCCESS) return Fail(err, display, KeyErrorText(rc));

  std::vector<std::string> names;
  // The names are collected before the first deletion because RegEnumValue goes by index: removing
  // value 0 inside this loop could move value 1 to index 0, and the next step, with i = 1, would
  // pass over it.
  if (line.Has("va")) {
    for (uint32_t i = 0;; ++i) {
      std::string name;
      rc = regapi::RegEnumValue(handle.get(), i, &name);
      if (rc == regapi::ERROR_NO_MORE_ITEMS) break;
      if (rc != regapi::ERROR_SUCCESS) return Fail(err, display, ErrorText(rc));
      names.push_back(std::move(name));
    }
  } else {
    // With -ve the name is empty, which stands for the key's default value.
    names.push_back(line.Has("v") ? line.Value("v") : std::string());
  }
  for (const std::string& name : names) {
    rc = regapi::RegDeleteValue(handle.get(), name);
    if (rc == regapi::ERROR_FILE_NOT_FOUND)
      return Fail(err, ValueSubject(display, name), "the value does not exist");
    if (rc != regapi::ERROR_SUCCESS) return Fail(err, ValueSubject(display, name), ErrorText(rc));
  }
  handle.Reset();
  rc = transaction.Commit();
  if (rc != regapi::ERROR_SUCCESS) return Fail(err, display, ErrorText(rc));
  return 0;
}

// Checks for subkeys and deletes the tree within the same transaction. Without force, a key that
// holds values but no subkeys is still deleted; only subkeys hold it back.
int DeleteKey(const KeyName& key, bool force, std::ostream& err) {
  const std::string display = key.Display();
  if (key.IsRoot()) return Fail(err, display, "a root key cannot be deleted");
  Transaction transaction;
  if (transaction.Begun() != regapi::ERROR_SUCCESS)
    return Fail(err, display, ErrorText(transaction.Begun()));
  {
    // The inner block ends this handle's life before the tree is deleted below.
    KeyHandle handle;
    regapi::LONG rc = OpenKey(key, regapi::Access::Read, &handle);
    if (rc != regapi::ERROR_SUCCESS) return Fail(err, display, KeyErrorText(rc));
    regapi::KeyInfo info;
    rc = regapi::RegQueryInfoKey(handle.get(), &info);
    if (rc != regapi::ERROR_SUCCESS) return Fail(err, display, ErrorText(rc));
    if (info.subKeys > 0 && !force)
      return Fail(err, display,
                  "the key has " + std::to_string(info.subKeys) +
                      (info.subKeys == 1 ? " subkey" : " subkeys") +
                      "; add -f to delete it with everything below it");
  }
  // Starts from the root's handle with the full path, as the key's own handle is gone by now.
  regapi::LONG rc = regapi::RegDeleteTree(regapi::RootHandle(key.root), key.path);
  if (rc != regapi::ERROR_SUCCESS) return Fail(err, display, ErrorText(rc));
  rc = transaction.Commit();
  if (rc != regapi::ERROR_SUCCESS) return Fail(err, display, ErrorText(rc));
  return 0;
}

}  // namespace

int Delete(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  int status = 0;
  if (!StartVerb("delete", args, {{"v", true}, {"ve", false}, {"va", false}, {"f", false}}, 1, 1,
                 &line, out, err, &status))
    return status;
  // Each Has adds 0 or 1, so -v with -va makes 2 and is refused. A sum of 0 is valid and means the
  // key itself.
  if (line.Has("v") + line.Has("ve") + line.Has("va") > 1)
    return UsageError(err, "delete", "-v, -ve and -va exclude each other");

  KeyName key;
  std::string error;
  if (!ParseKeyName(line.positional[0], &key, &error)) return Fail(err, line.positional[0], error);
  if (line.Has("v") || line.Has("ve") || line.Has("va")) return DeleteValues(key, line, err);
  return DeleteKey(key, line.Has("f"), err);
}

}  // namespace vellumreg
