// Text in a Unicode (.reg 5.00) file is UTF-16; the registry API's text is 8-bit. These
// functions convert between the two, the same way in both directions everywhere vellumreg needs
// it. On Linux the 8-bit text is taken as UTF-8, the encoding of current Linux locales, and a byte
// that is not part of valid UTF-8 is taken as its Windows-1252 character. On Windows the 8-bit
// text is in the ANSI code page, as the registry's A functions see it: UTF-8, which vellumreg.exe
// runs with (cmake/Utf8CodePage.cmake).
#pragma once

#include <string>
#include <string_view>

namespace vellumreg {

// Whether the strings that vellumreg writes (add, and "text" in an import) end in a terminating
// zero. On Windows every string has one: reg and regedit store REG_SZ, REG_EXPAND_SZ and
// REG_MULTI_SZ data with it, and every other program's strings have one too. On Linux the
// store keeps 8-bit text without one, as the component writes it.
#ifdef _WIN32
inline constexpr bool StringsEndInZero = true;
#else
inline constexpr bool StringsEndInZero = false;
#endif

std::u16string StoreTextToUtf16(std::string_view text);
// A lone surrogate, which UTF-8 cannot carry, becomes U+FFFD; readers of files refuse such text
// first (FindLoneSurrogate).
std::string Utf16ToStoreText(std::u16string_view text);
// The index of the first surrogate that is not half of a pair, or npos.
size_t FindLoneSurrogate(std::u16string_view text);

// The characters of 8-bit text as a person counts them: on Linux each UTF-8 sequence is one (and
// each byte that is not part of one), on Windows each character of the ANSI code page.
size_t CharacterCount(std::string_view text);
// Why a name is too long for the registry, or an empty text. The store counts its 8-bit text,
// at most `limit` units, which is fewer than `limit` characters where a character takes more
// than one byte: "a key name longer than 255 characters", or "a key name that takes 400 bytes of
// the registry's 8-bit text (200 characters), more than its 255". The Windows registry counts
// UTF-16 characters, so there only the first reason exists. `what` begins the text.
std::string NameLengthProblem(std::string_view name, size_t limit, std::string_view what);
// UTF-8 (from a file with a UTF-8 byte order mark) to the 8-bit text; on Linux the same bytes.
std::string Utf8ToStoreText(std::string_view text);

// Whether `text` comes back byte for byte from StoreTextToUtf16 and Utf16ToStoreText. It does not
// when, on Linux, it holds bytes that are not valid UTF-8: "caf\xE9" becomes "café", which comes
// back as UTF-8 "caf\xC3\xA9".
bool SurvivesUtf16(std::string_view text);

// UTF-16LE bytes, as string data of a Unicode .reg file holds them, and back. An odd last byte
// has no character to be part of and is kept as it is.
std::string Utf16LeBytes(std::u16string_view text);
std::u16string FromUtf16LeBytes(std::string_view bytes, std::string* oddTail);

}  // namespace vellumreg
