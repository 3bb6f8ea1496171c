// A key and everything below it, visited parents first and subkeys in the registry's order,
// without recursion: the handles of the keys on the current path live on a stack on the heap, so
// a tree thousands of levels deep costs memory in proportion to its depth, never the program's
// stack. The display name is one string that grows and shrinks with the path.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "KeyName.h"

namespace vellumreg {

// Called once for each key with its open handle, its display name and the names of its
// subkeys. Returns false to stop the walk (after setting its own failure).
using KeyVisitor = std::function<bool(regapi::HKEY key, const std::string& display,
                                      const std::vector<std::string>& subKeys)>;

// Visits `top` (displayed as `display`) and, when `recursive`, every key below it. Returns false
// when the visitor stopped the walk, or when the registry failed: then `failed` is
// "subject: reason" (left as it is when the visitor stopped).
bool WalkTree(regapi::HKEY top, const std::string& display, bool recursive, const KeyVisitor& visit,
              std::string* failed);

}  // namespace vellumreg
