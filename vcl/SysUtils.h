// Exceptions, text-to-integer conversion and the small text helpers of the class library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace vcl {

// The base of every exception the class library raises. Message() and what() give the text.
class Exception : public std::exception {
 public:
  // An exception with the text message.
  explicit Exception(std::string message);
  // The text.
  const std::string& Message() const noexcept { return FMessage; }
  // The text, as std::exception gives it.
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

// Bad number text: "'%s' is not a valid integer value".
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Converts text to a signed 32-bit integer: leading blanks (codes 1 to 32), then either an
// optional sign and decimal digits within -2147483648..2147483647, or "$" and hexadecimal
// digits (either case) that fit in 32 bits, taken as a 32-bit pattern ("$FFFFFFFF" is -1).
// Nothing may follow the digits. Anything else raises EConvertError with the message
// "'%s' is not a valid integer value", the whole text in place of %s.
int32_t StrToInt(const std::string& S);

// Signed decimal, no separators or leading zeros.
std::string IntToStr(int64_t Value);

// printf-style formatting for the system's own messages ("Error reading %s.%s: %s").
std::string Format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Compares the system's 8-bit text without regard to letter case: <0, 0 or >0. On Windows the
// text is the single-byte code page (Windows-1252 letters included); on Linux it is UTF-8, and
// every letter folds as the registry folds names (Utf8CompareText).
int AnsiCompareText(const std::string& S1, const std::string& S2);
// Whether S1 and S2 are the same text without regard to case, as AnsiCompareText compares.
inline bool AnsiSameText(const std::string& S1, const std::string& S2) {
  return AnsiCompareText(S1, S2) == 0;
}
// Compares without regard to the case of the ASCII letters a-z only; every other byte exactly.
int CompareText(const std::string& S1, const std::string& S2);
// Whether S1 and S2 are the same text without regard to the case of a-z (CompareText).
inline bool SameText(const std::string& S1, const std::string& S2) {
  return CompareText(S1, S2) == 0;
}

// ---- characters of the system's 8-bit text ----
// On Linux that text is UTF-8; on Windows it is the single-byte ANSI code page, where every byte
// is a character. Stored formats count bytes; these are for what a person counts and for cuts.

// UTF-8 text compared as the registry compares names (vcl/regapi/CaseFold.h): by the bytes of their
// folded forms, every letter upper-cased, bytes that are no well-formed UTF-8 as they are (but
// for ASCII letters among them). Equal exactly when the store takes the two for one name.
int Utf8CompareText(const std::string& S1, const std::string& S2);

// True when S is well-formed UTF-8 (no overlong forms, surrogates or code points above
// U+10FFFF).
bool Utf8Valid(const std::string& S);

// The number of characters a person sees in S: on Linux each well-formed UTF-8 sequence counts
// one and every other byte one (it shows as one replacement character); on Windows, bytes.
int32_t CharLength(const std::string& S);

// The longest prefix of S of at most Limit bytes that does not end inside a well-formed UTF-8
// sequence, in bytes: Limit itself unless the byte at Limit continues a sequence that starts
// before it (on Windows always min(Limit, size)).
size_t CharCut(const std::string& S, size_t Limit);

}  // namespace vcl
