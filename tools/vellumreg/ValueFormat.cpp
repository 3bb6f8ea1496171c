#include "ValueFormat.h"

#include <algorithm>
#include <cstdio>

#include <vcl/regapi/RegApi.h>

#include "KeyName.h"
#include "TextCodec.h"

namespace vellumreg {

namespace regapi = vcl::regapi;

namespace {

struct NamedType {
  const char* name;
  uint32_t type;
};
constexpr NamedType Types[] = {{"REG_NONE", regapi::REG_NONE},
                               {"REG_SZ", regapi::REG_SZ},
                               {"REG_EXPAND_SZ", regapi::REG_EXPAND_SZ},
                               {"REG_BINARY", regapi::REG_BINARY},
                               {"REG_DWORD", regapi::REG_DWORD},
                               {"REG_DWORD_BIG_ENDIAN", regapi::REG_DWORD_BIG_ENDIAN},
                               {"REG_MULTI_SZ", regapi::REG_MULTI_SZ},
                               {"REG_QWORD", regapi::REG_QWORD},
                               // Another name of a type above, taken by -t but never shown.
                               {"REG_DWORD_LITTLE_ENDIAN", regapi::REG_DWORD}};


int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A decimal or 0x-hex number up to `max`.
bool ParseNumber(std::string_view text, uint64_t max, uint64_t* value) {
  uint64_t v = 0;
  // The size test leaves a bare "0x" to be read as decimal, where the "x" is refused.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  if (text.empty()) return false;
  const uint64_t base = hex ? 16 : 10;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0 || static_cast<uint64_t>(d) >= base) return false;
    // Tests before multiplying, so v never passes max or wraps. With max 4294967295 and v at
    // 429496729, the digit 5 gives (max - 5) / 10 = 429496729 and is taken; 6 gives 429496728 and
    // is refused. It needs max to be at least 15, or the subtraction would wrap.
    if (v > (max - static_cast<uint64_t>(d)) / base) return false;
    v = v * base + static_cast<uint64_t>(d);
  }
  *value = v;
  return true;
}

std::string HexDigits(const std::vector<uint8_t>& data) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(data.size() * 2);
  for (uint8_t b : data) {
    out += Digits[b >> 4];
    out += Digits[b & 15];
  }
  return out;
}

std::string ZerosShown(const uint8_t* data, size_t size, std::string_view zero = "\\0") {
  std::string out;
  out.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      out += zero;
    else
      out += static_cast<char>(data[i]);
  }
  return out;
}

std::string NumberHex(const std::vector<uint8_t>& data, bool bigEndian) {
  uint64_t v = 0;
  if (bigEndian) {
    for (uint8_t b : data) v = (v << 8) | b;
  } else {
    for (size_t i = data.size(); i-- > 0;) v = (v << 8) | data[i];
  }
  static const char Digits[] = "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), Digits[v & 15]);
    v >>= 4;
  } while (v);
  return "0x" + digits;
}

}  // namespace

std::string TypeName(uint32_t type) {
  for (const NamedType& t : Types)
    if (t.type == type) return t.name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(type));
  return buf;
}

bool ParseTypeName(std::string_view text, uint32_t* type) {
  for (const NamedType& t : Types) {
    if (SameFolded(text, t.name)) {
      *type = t.type;
      return true;
    }
  }
  uint64_t v = 0;
  if (!ParseNumber(text, 0xFFFFFFFFu, &v)) return false;
  *type = static_cast<uint32_t>(v);
  return true;
}

std::string FormatData(uint32_t type, const std::vector<uint8_t>& data,
                       std::string_view separator) {
  switch (type) {
    case regapi::REG_SZ:
    case regapi::REG_EXPAND_SZ:
      // Windows' own tools store a terminating zero, which is no part of the text.
      return ZerosShown(data.data(),
                        !data.empty() && data.back() == 0 ? data.size() - 1 : data.size());
    case regapi::REG_MULTI_SZ: {
      size_t size = data.size();
      // "a\0b\0\0": the last item's zero and the list's; "a\0" ends after one.
      if (size >= 2 && data[size - 1] == 0 && data[size - 2] == 0)
        size -= 2;
      else if (size >= 1 && data[size - 1] == 0)
        size -= 1;
      return ZerosShown(data.data(), size, separator);
    }
    case regapi::REG_DWORD:
    case regapi::REG_DWORD_BIG_ENDIAN:
      // Read as it is written (ParseData): the type is a tag, the bytes little-endian.
      if (data.size() == 4) return NumberHex(data, false);
      break;
    case regapi::REG_QWORD:
      if (data.size() == 8) return NumberHex(data, false);
      break;
    default: break;
  }
  return HexDigits(data);
}

bool ParseData(uint32_t type, std::string_view text, std::string_view separator,
               std::vector<uint8_t>* data, std::string* error) {
  data->clear();
  auto bad = [&](const std::string& why) {
    *error = "bad data for " + TypeName(type) + ": " + why;
    return false;
  };
  switch (type) {
    case regapi::REG_SZ:
    case regapi::REG_EXPAND_SZ:
      data->assign(text.begin(), text.end());
      if (StringsEndInZero) data->push_back(0);
      return true;
    case regapi::REG_NONE:
      if (StringsEndInZero) {
        // Windows' reg stores REG_NONE data from -d as the string it is: its UTF-16 characters
        // and a terminating zero character, not converted by the registry (REG_NONE is no
        // string type), so written here as those bytes.
        const std::string units = Utf16LeBytes(StoreTextToUtf16(text));
        data->assign(units.begin(), units.end());
        data->insert(data->end(), {0, 0});
      } else {
        data->assign(text.begin(), text.end());
      }
      return true;
    case regapi::REG_MULTI_SZ: {
      // One separator at the end closes the last item ("a\0" is the list "a"); the text that is
      // only a separator is one empty item. Any other empty item would end the list early for
      // every reader of it, so it is refused.
      if (text.empty()) {
        data->push_back(0);
        return true;
      }
      std::string_view items = text;
      if (items.size() >= separator.size() &&
          items.substr(items.size() - separator.size()) == separator)
        items.remove_suffix(separator.size());
      size_t i = 0;
      for (;;) {
        const size_t end = std::min(items.find(separator, i), items.size());
        if (end == i && !items.empty())
          return bad("an empty item in the list (two separators together, or one at the start)");
        data->insert(data->end(), items.begin() + static_cast<std::ptrdiff_t>(i),
                     items.begin() + static_cast<std::ptrdiff_t>(end));
        data->push_back(0);
        if (end >= items.size()) break;
        i = end + separator.size();
      }
      data->push_back(0);
      return true;
    }
    case regapi::REG_DWORD:
    case regapi::REG_DWORD_BIG_ENDIAN:
    case regapi::REG_QWORD: {
      const bool qword = type == regapi::REG_QWORD;
      // No number, or an empty one, is 0, as Windows' reg stores it.
      uint64_t v = 0;
      bool ok = text.empty() || ParseNumber(text, qword ? ~0ull : 0xFFFFFFFFull, &v);
      // A negative decimal QWORD is stored in two's complement: -1 is all ones. A sign before a
      // hex number ("-0x1") is refused, as Windows' reg refuses it.
      const std::string_view magnitude = text.size() > 1 ? text.substr(1) : std::string_view();
      if (!ok && qword && text.size() > 1 && text[0] == '-' && magnitude[0] >= '0' &&
          magnitude[0] <= '9' && magnitude.find_first_of("xX") == std::string_view::npos &&
          ParseNumber(magnitude, 1ull << 63, &v)) {
        v = ~v + 1;
        ok = true;
      }
      if (!ok)
        return bad("\"" + std::string(text) + "\" is not a decimal or 0x hex number" +
                   (qword ? " from -9223372036854775808 to 18446744073709551615 (a negative "
                            "one in decimal)"
                          : " from 0 to 4294967295"));
      // REG_DWORD_BIG_ENDIAN is only a tag on the data: Windows' reg stores the number of
      // `add /t REG_DWORD_BIG_ENDIAN /d 456` in little-endian byte order (c8 01 00 00), as for
      // a REG_DWORD, and shows it back as 0x1c8. The bytes are the same here, so that a value
      // added with either tool exports, imports and reads as the same value.
      const int size = qword ? 8 : 4;
      for (int k = 0; k < size; ++k) data->push_back(static_cast<uint8_t>(v >> (8 * k)));
      return true;
    }
    default: {
      // An odd number of digits has a leading zero nibble: "abc" is 0a bc.
      const size_t odd = text.size() % 2;
      for (size_t i = 0; i < text.size(); i += (i == 0 && odd) ? 1 : 2) {
        const int hi = (i == 0 && odd) ? 0 : HexDigit(text[i]);
        const int lo = HexDigit(text[(i == 0 && odd) ? 0 : i + 1]);
        if (hi < 0 || lo < 0) return bad("\"" + std::string(text) + "\" is not hex digits");
        data->push_back(static_cast<uint8_t>(hi * 16 + lo));
      }
      return true;
    }
  }
}

}  // namespace vellumreg
