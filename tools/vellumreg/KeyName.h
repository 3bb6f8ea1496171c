// A key as the command line and .reg files name it: a root, short or long, in any letter case
// (HKCU, hkey_current_user), then the path below it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vcl/regapi/RegApi.h>
#include <vcl/regapi/KeyPath.h>

namespace vellumreg {

namespace regapi = vcl::regapi;

struct KeyName {
  regapi::Root root = regapi::Root::CurrentUser;
  // The path below the root with one backslash between parts and none at either end; empty
  // for the root itself.
  std::string path;

  // "HKEY_CURRENT_USER\Software\X", as `query` shows and .reg files write it.
  std::string Display() const;
  bool IsRoot() const { return path.empty(); }
  // The levels below the root: 0 for the root itself.
  size_t Levels() const;
};

bool ParseRootName(std::string_view text, regapi::Root* root);
// Fails with a reason for a missing or unknown root.
bool ParseKeyName(std::string_view text, KeyName* key, std::string* error);

std::string ChildName(const std::string& parent, const std::string& child);

// A key handle closed when it goes out of scope.
using KeyHandle = regapi::UniqueKey;

// Opens the key that `key` names (the root itself when its path is empty) into `handle`.
regapi::LONG OpenKey(const KeyName& key, regapi::Access access, KeyHandle* handle);
// Opens it with full access, creating it and the keys above it when missing.
regapi::LONG CreateKey(const KeyName& key, KeyHandle* handle, bool* created = nullptr);

// ASCII letters folded to upper case, for the tool's own words; other bytes stay as they are.
inline char FoldedAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
// `a` and `b` one name, as the registry compares names (vcl/regapi/CaseFold.h).
bool SameFolded(std::string_view a, std::string_view b);
// `s` with its ASCII letters in lower case (options and verbs).
std::string LowerAscii(std::string s);

// Appends the names of a key's subkeys, in the registry's order; the first failure's code, or
// ERROR_SUCCESS.
regapi::LONG ListSubKeys(regapi::HKEY key, std::vector<std::string>* names);

// Rolls back a registry transaction unless it was committed.
class Transaction {
 public:
  Transaction() : FBegun(regapi::RegBeginTransaction()) {}
  ~Transaction() {
    if (FBegun == regapi::ERROR_SUCCESS && !FDone) regapi::RegRollbackTransaction();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  regapi::LONG Begun() const { return FBegun; }
  regapi::LONG Commit() {
    FDone = true;
    return regapi::RegCommitTransaction();
  }

 private:
  regapi::LONG FBegun;
  bool FDone = false;
};

// Holds one state of the registry for every read until it goes: a walk of a whole tree then
// shows a state that the store really had, whatever another process writes meanwhile.
class Snapshot {
 public:
  Snapshot() : FBegun(regapi::RegBeginSnapshot()) {}
  ~Snapshot() {
    if (FBegun == regapi::ERROR_SUCCESS) regapi::RegEndSnapshot();
  }
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
  regapi::LONG Begun() const { return FBegun; }

 private:
  regapi::LONG FBegun;
};

}  // namespace vellumreg
