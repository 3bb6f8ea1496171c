// Characters of the system's 8-bit text: UTF-8 on Linux, a single-byte code page on Windows.
#include <vcl/SysUtils.h>

namespace vcl {
namespace {

// The length of the well-formed UTF-8 sequence that starts at S[At], or 0 when the bytes there
// are not one (a stray continuation byte, a lead byte without its continuations, an overlong
// form, a surrogate, or beyond U+10FFFF).
size_t SequenceAt(const std::string& S, size_t At) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(S[i]); };
  const unsigned char lead = byte(At);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // the surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (At + length > S.size()) return 0;
  if (byte(At + 1) < low || byte(At + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if ((byte(At + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// The upper-case form of a letter of the scripts that settings texts use most (Latin-1,
// Latin Extended-A, Greek, Cyrillic); any other code point is its own.
char32_t UpperCodePoint(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 0x80) return c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  if (c == 0xFF) return 0x178;
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
    return c & ~char32_t{1};  // pairs: upper case on the even code point
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
    return (c & 1) ? c : c - 1;  // pairs: upper case on the odd code point
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return c - 32;
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

// The character at S[At], folded, and the bytes it takes. A byte that begins no well-formed
// sequence stands for itself, above every code point, so that it equals only the same byte.
char32_t FoldedAt(const std::string& S, size_t At, size_t* Length) {
  const size_t length = SequenceAt(S, At);
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(S[At + i]); };
  if (length == 0) {
    *Length = 1;
    return 0x110000 + byte(0);
  }
  *Length = length;
  char32_t c = length == 1 ? byte(0) : byte(0) & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
  return UpperCodePoint(c);
}

}  // namespace

int Utf8CompareText(const std::string& S1, const std::string& S2) {
  size_t a = 0, b = 0;
  while (a < S1.size() && b < S2.size()) {
    size_t la = 0, lb = 0;
    const char32_t ca = FoldedAt(S1, a, &la);
    const char32_t cb = FoldedAt(S2, b, &lb);
    if (ca != cb) return ca < cb ? -1 : 1;
    a += la;
    b += lb;
  }
  if (a == S1.size() && b == S2.size()) return 0;
  return a == S1.size() ? -1 : 1;
}

bool Utf8Valid(const std::string& S) {
  for (size_t at = 0; at < S.size();) {
    const size_t length = SequenceAt(S, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

int32_t CharLength(const std::string& S) {
#ifdef _WIN32
  return static_cast<int32_t>(S.size());
#else
  int32_t count = 0;
  for (size_t at = 0; at < S.size(); ++count) {
    const size_t length = SequenceAt(S, at);
    at += length == 0 ? 1 : length;
  }
  return count;
#endif
}

size_t CharCut(const std::string& S, size_t Limit) {
  if (Limit >= S.size()) return S.size();
#ifndef _WIN32
  // Walk back over at most three continuation bytes to the sequence's lead byte; cut before it
  // only when that sequence is well-formed and reaches past the cut.
  for (size_t back = 1; back <= 3 && back <= Limit; ++back) {
    const size_t start = Limit - back;
    if ((static_cast<unsigned char>(S[start]) & 0xC0) == 0x80) continue;
    const size_t length = SequenceAt(S, start);
    return length > back ? start : Limit;
  }
#endif
  return Limit;
}

}  // namespace vcl
