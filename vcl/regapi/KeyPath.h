// The grammar of a key path, the one that both implementations of the registry API and
// vellumreg read: names separated by backslashes, where a doubled or trailing backslash is one
// separator and "." and ".." are plain names. A path starting with a backslash is refused by
// the calls that open or create keys (each implementation says with which code, as its
// platform does); the grammar below takes the path after that check.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <vcl/regapi/RegApi.h>

namespace vcl::regapi {

// Calls `part(name)` for each name of `path` in order, leaving out the empty ones between
// doubled separators and after a trailing one, until it returns false. Returns whether every
// name was taken.
template <class Part>
bool ForEachKeyPathPart(std::string_view path, Part&& part) {
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start && !part(path.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

// How many names deep `path` goes below the key it starts from.
inline size_t KeyPathDepth(std::string_view path) {
  size_t depth = 0;
  ForEachKeyPathPart(path, [&](std::string_view) { return ++depth, true; });
  return depth;
}

// Splits a path into its names, which point into `path`. A leading backslash fails with
// ERROR_BAD_PATHNAME and a name over MaxKeyNameLength bytes with ERROR_INVALID_PARAMETER.
inline LONG SplitKeyPath(std::string_view path, std::vector<std::string_view>* parts) {
  parts->clear();
  if (!path.empty() && path.front() == '\\') return ERROR_BAD_PATHNAME;
  const bool fits = ForEachKeyPathPart(path, [&](std::string_view name) {
    if (name.size() > MaxKeyNameLength) return false;
    parts->push_back(name);
    return true;
  });
  return fits ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

// `path` with one backslash between names and none at either end; `depth` gets their number.
inline std::string NormalisedKeyPath(std::string_view path, size_t* depth = nullptr) {
  std::string out;
  size_t names = 0;
  ForEachKeyPathPart(path, [&](std::string_view name) {
    if (names++ > 0) out += '\\';
    out.append(name);
    return true;
  });
  if (depth) *depth = names;
  return out;
}

}  // namespace vcl::regapi
