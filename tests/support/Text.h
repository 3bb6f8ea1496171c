// Text that tests build or compare: a piece repeated, UTF-16LE bytes as a .reg file holds
// them, and the lines of a string list.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <vcl/Classes.h>

namespace vellum_test {

// piece, count times over.
inline std::string Repeat(const std::string& piece, size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// The UTF-16LE bytes of text's code units, lone surrogates and all, after a byte order mark
// unless bom is false.
inline std::string Utf16Le(const std::u16string& text, bool bom = true) {
  std::string out = bom ? "\xFF\xFE" : "";
  for (char16_t unit : text) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

// The list's lines, in order.
inline std::vector<std::string> Lines(const vcl::TStrings& strings) {
  std::vector<std::string> out;
  for (int i = 0; i < strings.Count(); ++i) out.push_back(strings.Strings(i));
  return out;
}

}  // namespace vellum_test
