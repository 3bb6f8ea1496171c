// A key as the command line and .reg files name it: a root, short or long, in any letter case
// (HKCU, hkey_current_user), then the path below it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vcl/RegApi.h>

namespace vellumreg {

namespace regapi = vcl::regapi;

// The deepest key the registry holds: 512 levels below a root, as on Windows.
constexpr size_t kMaxKeyLevels = 512;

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

// Splits a path on backslashes, drops empty parts (a doubled or trailing backslash is one
// separator, as the registry takes it) and joins the rest; `parts` gets their number.
std::string NormalisePath(std::string_view path, size_t* parts = nullptr);

std::string ChildName(const std::string& parent, const std::string& child);

// Closes a key handle when it goes.
class KeyHandle {
 public:
  KeyHandle() = default;
  ~KeyHandle() { Close(); }
  KeyHandle(const KeyHandle&) = delete;
  KeyHandle& operator=(const KeyHandle&) = delete;
  regapi::HKEY* Out() {
    Close();
    return &FKey;
  }
  regapi::HKEY Get() const { return FKey; }
  void Swap(KeyHandle& other) { std::swap(FKey, other.FKey); }
  void Close() {
    if (FKey) regapi::RegCloseKey(FKey);
    FKey = nullptr;
  }

 private:
  regapi::HKEY FKey = nullptr;
};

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
