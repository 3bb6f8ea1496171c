// Value types by name, and value data as `query` shows it and `add` takes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellumreg {

// "REG_SZ", ...; a type number without a name here is shown in hex with 0x ("0x1234"), the
// way -t takes it.
std::string TypeName(uint32_t type);
// A type name in any letter case, or a type number (decimal or 0x hex).
bool ParseTypeName(std::string_view text, uint32_t* type);

// The data column of `query`:
//   REG_SZ, REG_EXPAND_SZ: the text without one terminating zero, each other zero byte shown
//   as \0 (the store keeps them);
//   REG_MULTI_SZ: the items joined by \0, the list's terminating zeros left out;
//   REG_DWORD and REG_DWORD_BIG_ENDIAN of 4 bytes, REG_QWORD of 8: the number in hex with 0x
//   (little-endian, as ParseData writes it);
//   everything else (REG_BINARY, REG_NONE, a REG_DWORD that is not 4 bytes, other numbers):
//   the bytes as upper-case hex digits.
// `separator` stands between multi-string items in place of \0.
std::string FormatData(uint32_t type, const std::vector<uint8_t>& data,
                       std::string_view separator = "\\0");

// The -d text of `add` for a type, as Windows' reg stores it:
//   REG_SZ, REG_EXPAND_SZ: the bytes as they are, with a terminating zero on Windows (where
//   every string has one) and without one on Linux (the store's 8-bit text);
//   REG_NONE: on Windows the text's UTF-16LE characters and a zero character, as reg stores
//   it; on Linux the bytes as they are;
//   REG_MULTI_SZ: items split at `separator` ("\\0" unless -s names another character), each
//   stored with its zero and a final zero after them; an empty item is refused;
//   REG_DWORD, REG_DWORD_BIG_ENDIAN, REG_QWORD: a decimal number or 0x hex within the type's
//   range, little-endian whatever the type's name says (a QWORD may also be a negative decimal);
//   no text is 0;
//   everything else: hex digits, two per byte (an odd count has a leading zero nibble).
// No -d is the empty text. Fails with a reason.
bool ParseData(uint32_t type, std::string_view text, std::string_view separator,
               std::vector<uint8_t>* data, std::string* error);

}  // namespace vellumreg
