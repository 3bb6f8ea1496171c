// Names as the store sees them: the spelling a caller wrote and the folded form used for lookup
// are different things with different variables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <vcl/regapi/CaseFold.h>
#include <vcl/regapi/KeyPath.h>
#include <vcl/regapi/RegApi.h>

namespace vcl::regapi::store {

// The lookup form of a name, by one of the two rules a store may follow. A store of this
// version folds every letter as Windows does (vcl/regapi/CaseFold.h); a store written by an earlier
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

}  // namespace vcl::regapi::store
