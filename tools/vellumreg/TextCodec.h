// Text in a Unicode (.reg 5.00) file is UTF-16; the registry API's text is 8-bit. These
// functions convert between the two, the same way in both directions everywhere vellumreg needs
// it. On Linux the 8-bit text is taken as UTF-8, the encoding of current Linux locales, and a byte
// that is not part of valid UTF-8 is taken as its Windows-1252 character. On Windows the 8-bit
// text is in the ANSI code page, as the registry's A functions see it.
#pragma once

#include <string>
#include <string_view>

namespace vellumreg {

std::u16string StoreTextToUtf16(std::string_view text);
// A lone surrogate, which UTF-8 cannot carry, becomes U+FFFD.
std::string Utf16ToStoreText(std::u16string_view text);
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
