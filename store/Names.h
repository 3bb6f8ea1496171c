// Key paths and names as the store sees them: the spelling a caller wrote and the folded form
// used for lookup are different things with different variables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <vcl/CaseFold.h>
#include <vcl/RegApi.h>

namespace vcl::regapi::store {

// The lookup form of a name, by one of the two rules a store may follow. A store of this
// version folds every letter as Windows does (vcl/CaseFold.h); a store written by an earlier
// version folded only the ASCII letters, and keeps that rule while two names of one key would
// become one under the new rule (Folding.cpp), so that neither is lost.
enum class FoldRule : uint8_t { Ascii, Letters };

inline void FoldName(std::string_view spelling, std::string* folded, FoldRule rule) {
  if (rule == FoldRule::Letters) {
    FoldCase(spelling, folded);
    return;
  }
  folded->assign(spelling.data(), spelling.size());
  for (char& c : *folded) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Splits a key path into its parts. A leading backslash fails with ERROR_BAD_PATHNAME; a
// trailing one is ignored and a doubled one is one separator; "." and ".." are plain names; a
// part over 255 characters fails with ERROR_INVALID_PARAMETER. The parts point into `path`.
inline LONG SplitKeyPath(std::string_view path, std::vector<std::string_view>* parts) {
  parts->clear();
  if (!path.empty() && path.front() == '\\') return ERROR_BAD_PATHNAME;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      if (end - start > MaxKeyNameLength) return ERROR_INVALID_PARAMETER;
      parts->push_back(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return ERROR_SUCCESS;
}

}  // namespace vcl::regapi::store
