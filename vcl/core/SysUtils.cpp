// Exceptions, StrToInt and the small text helpers.
#include <vcl/SysUtils.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace vcl {

Exception::Exception(std::string message) : FMessage(std::move(message)) {}

namespace {

// A blank, for the conversions of this library, is any character of code 1 to 32.
bool IsBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[noreturn]] void ConvertError(const std::string& S) {
  // Built by concatenation: the text may hold any byte, a zero byte included.
  throw EConvertError("'" + S + "' is not a valid integer value");
}

// Windows-1252 letters folded to upper case: the ASCII letters, and every accented lower-case
// letter that has an upper-case partner in the code page (ß has none and stays as it is).
#ifdef _WIN32
// Windows-1252's letters.
unsigned char AnsiUpper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x9A: return 0x8A;  // š Š
    case 0x9C: return 0x8C;  // œ Œ
    case 0x9E: return 0x8E;  // ž Ž
    case 0xFF: return 0x9F;  // ÿ Ÿ
    default: break;
  }
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  return c;
}
#endif

unsigned char AsciiUpper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

template <typename Fold>
int CompareFolded(const std::string& S1, const std::string& S2, Fold fold) {
  const size_t n = S1.size() < S2.size() ? S1.size() : S2.size();
  for (size_t i = 0; i < n; ++i) {
    const int a = fold(static_cast<unsigned char>(S1[i]));
    const int b = fold(static_cast<unsigned char>(S2[i]));
    if (a != b) return a - b;
  }
  if (S1.size() == S2.size()) return 0;
  return S1.size() < S2.size() ? -1 : 1;
}

}  // namespace

int32_t StrToInt(const std::string& S) {
  size_t i = 0;
  while (i < S.size() && IsBlank(S[i])) ++i;
  if (i == S.size()) ConvertError(S);

  if (S[i] == '$') {
    ++i;
    if (i == S.size()) ConvertError(S);
    uint64_t value = 0;
    for (; i < S.size(); ++i) {
      const int d = HexDigit(S[i]);
      if (d < 0) ConvertError(S);
      value = value * 16 + static_cast<uint64_t>(d);
      if (value > 0xFFFFFFFFull) ConvertError(S);
    }
    // Hexadecimal text is a 32-bit pattern: $FFFFFFFF is -1.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
  }

  bool negative = false;
  if (S[i] == '+' || S[i] == '-') {
    negative = S[i] == '-';
    ++i;
  }
  if (i == S.size()) ConvertError(S);
  int64_t value = 0;
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (; i < S.size(); ++i) {
    const char c = S[i];
    if (c < '0' || c > '9') ConvertError(S);
    value = value * 10 + (c - '0');
    if (value > limit) ConvertError(S);
  }
  return static_cast<int32_t>(negative ? -value : value);
}

std::string IntToStr(int64_t Value) { return std::to_string(Value); }

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string result;
  if (needed > 0) {
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    result.assign(buffer.data(), static_cast<size_t>(needed));
  }
  va_end(args);
  return result;
}

// Letters compare equal to their other case; the order is that of the upper-case bytes. The
// code page is assumed to be Windows-1252, the single-byte page the system's text is in.
int AnsiCompareText(const std::string& S1, const std::string& S2) {
#ifdef _WIN32
  return CompareFolded(S1, S2, AnsiUpper);
#else
  return Utf8CompareText(S1, S2);
#endif
}

int CompareText(const std::string& S1, const std::string& S2) {
  return CompareFolded(S1, S2, AsciiUpper);
}

}  // namespace vcl
