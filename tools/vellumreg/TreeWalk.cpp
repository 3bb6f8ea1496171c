#include "TreeWalk.h"

#include <memory>

#include "CommandLine.h"

namespace vellumreg {

namespace {

struct Level {
  std::unique_ptr<KeyHandle> handle;  // null for the top, whose handle the caller owns
  regapi::HKEY key = nullptr;
  size_t displayLength = 0;  // the length of this key's display name
  std::vector<std::string> subKeys;
  size_t next = 0;  // the next subkey to visit
};

}  // namespace

bool WalkTree(regapi::HKEY top, const std::string& display, bool recursive, const KeyVisitor& visit,
              std::string* failed) {
  std::string name = display;
  std::vector<Level> path;
  path.emplace_back();
  path.back().key = top;
  path.back().displayLength = name.size();
  if (const regapi::LONG rc = ListSubKeys(top, &path.back().subKeys); rc != regapi::ERROR_SUCCESS) {
    *failed = name + ": " + ErrorText(rc);
    return false;
  }
  if (!visit(top, name, path.back().subKeys)) return false;
  if (!recursive) return true;

  while (!path.empty()) {
    Level& level = path.back();
    if (level.next == level.subKeys.size()) {
      path.pop_back();
      continue;
    }
    // The subkey's name is moved out: a level keeps only the names still to come.
    const std::string sub = std::move(level.subKeys[level.next++]);
    name.resize(level.displayLength);
    name += '\\';
    name += sub;
    Level child;
    child.handle = std::make_unique<KeyHandle>();
    const regapi::LONG rc =
        regapi::RegOpenKey(level.key, sub, regapi::Access::Read, child.handle->out());
    if (rc != regapi::ERROR_SUCCESS) {
      *failed = name + ": " + KeyErrorText(rc);
      return false;
    }
    child.key = child.handle->get();
    child.displayLength = name.size();
    if (const regapi::LONG listed = ListSubKeys(child.key, &child.subKeys);
        listed != regapi::ERROR_SUCCESS) {
      *failed = name + ": " + ErrorText(listed);
      return false;
    }
    if (!visit(child.key, name, child.subKeys)) return false;
    path.push_back(std::move(child));  // `level` is not used past this point
  }
  return true;
}

}  // namespace vellumreg
