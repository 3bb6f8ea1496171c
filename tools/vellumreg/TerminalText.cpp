#include "TerminalText.h"

#include <cstdint>

namespace vellumreg {

namespace {

void Escape(std::string& out, uint8_t b) {
  static const char Digits[] = "0123456789abcdef";
  out += "\\x";
  out += Digits[b >> 4];
  out += Digits[b & 15];
}

#ifndef _WIN32
// The length of the valid UTF-8 sequence at s[i] (at least two bytes long), or 0.
size_t Sequence(std::string_view s, size_t i, uint32_t* cp) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t c = b(i);
  size_t len = 0;
  uint32_t v = 0, min = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2, v = c & 0x1Fu, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, v = c & 0x0Fu, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, v = c & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b(i + k) & 0x3Fu);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return len;
}
#endif

}  // namespace

std::string TerminalSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      Escape(out, c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
#ifdef _WIN32
    // The ANSI code page: every byte from 0x80 up is a printable character.
    out += static_cast<char>(c);
    ++i;
#else
    uint32_t cp = 0;
    const size_t len = Sequence(text, i, &cp);
    if (len == 0 || (cp >= 0x80 && cp <= 0x9F)) {
      // An invalid byte is escaped alone, so the byte after it is examined afresh. A C1 control is
      // escaped whole: U+009B, stored as C2 9B, becomes \xc2\x9b.
      const size_t n = len == 0 ? 1 : len;
      for (size_t k = 0; k < n; ++k) Escape(out, static_cast<uint8_t>(text[i + k]));
      i += n;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
#endif
  }
  return out;
}

}  // namespace vellumreg
