#include "ValueFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <vcl/RegApi.h>

namespace vellumreg {

namespace regapi = vcl::regapi;

namespace {

struct NamedType {
  const char* name;
  uint32_t type;
};
constexpr NamedType kTypes[] = {
    {"REG_NONE", regapi::REG_NONE},          {"REG_SZ", regapi::REG_SZ},
    {"REG_EXPAND_SZ", regapi::REG_EXPAND_SZ}, {"REG_BINARY", regapi::REG_BINARY},
    {"REG_DWORD", regapi::REG_DWORD},        {"REG_MULTI_SZ", regapi::REG_MULTI_SZ},
    {"REG_QWORD", regapi::REG_QWORD}};

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A decimal or 0x-hex number up to `max`.
bool ParseNumber(std::string_view text, uint64_t max, uint64_t* value) {
  uint64_t v = 0;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  if (text.empty()) return false;
  const uint64_t base = hex ? 16 : 10;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0 || static_cast<uint64_t>(d) >= base) return false;
    if (v > (max - static_cast<uint64_t>(d)) / base) return false;
    v = v * base + static_cast<uint64_t>(d);
  }
  *value = v;
  return true;
}

std::string HexDigits(const std::vector<uint8_t>& data) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(data.size() * 2);
  for (uint8_t b : data) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::string ZerosShown(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      out += "\\0";
    else
      out += static_cast<char>(data[i]);
  }
  return out;
}

std::string LittleEndianHex(const std::vector<uint8_t>& data) {
  uint64_t v = 0;
  for (size_t i = data.size(); i-- > 0;) v = (v << 8) | data[i];
  static const char kDigits[] = "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[v & 15]);
    v >>= 4;
  } while (v);
  return "0x" + digits;
}

}  // namespace

std::string TypeName(uint32_t type) {
  for (const NamedType& t : kTypes)
    if (t.type == type) return t.name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(type));
  return buf;
}

bool ParseTypeName(std::string_view text, uint32_t* type) {
  for (const NamedType& t : kTypes) {
    if (SameText(text, t.name)) {
      *type = t.type;
      return true;
    }
  }
  uint64_t v = 0;
  if (!ParseNumber(text, 0xFFFFFFFFu, &v)) return false;
  *type = static_cast<uint32_t>(v);
  return true;
}

std::string FormatData(uint32_t type, const std::vector<uint8_t>& data) {
  switch (type) {
    case regapi::REG_SZ:
    case regapi::REG_EXPAND_SZ:
      return ZerosShown(data.data(), data.size());
    case regapi::REG_MULTI_SZ: {
      size_t size = data.size();
      // "a\0b\0\0": the last item's zero and the list's; "a\0" ends after one.
      if (size >= 2 && data[size - 1] == 0 && data[size - 2] == 0)
        size -= 2;
      else if (size >= 1 && data[size - 1] == 0)
        size -= 1;
      return ZerosShown(data.data(), size);
    }
    case regapi::REG_DWORD:
      if (data.size() == 4) return LittleEndianHex(data);
      break;
    case regapi::REG_QWORD:
      if (data.size() == 8) return LittleEndianHex(data);
      break;
    default:
      break;
  }
  return HexDigits(data);
}

bool ParseData(uint32_t type, std::string_view text, bool given, std::vector<uint8_t>* data,
               std::string* error) {
  data->clear();
  switch (type) {
    case regapi::REG_SZ:
    case regapi::REG_EXPAND_SZ:
      data->assign(text.begin(), text.end());
      return true;
    case regapi::REG_MULTI_SZ: {
      size_t i = 0;
      while (i <= text.size() && !text.empty()) {
        const size_t end = std::min(text.find("\\0", i), text.size());
        data->insert(data->end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                     text.begin() + static_cast<std::ptrdiff_t>(end));
        data->push_back(0);
        i = end + 2;
      }
      data->push_back(0);
      return true;
    }
    case regapi::REG_DWORD:
    case regapi::REG_QWORD: {
      const bool dword = type == regapi::REG_DWORD;
      uint64_t v = 0;
      if (given && !ParseNumber(text, dword ? 0xFFFFFFFFull : ~0ull, &v)) {
        *error = "bad data for " + TypeName(type) + ": \"" + std::string(text) +
                 "\" is not a decimal or 0x hex number" +
                 (dword ? " from 0 to 4294967295" : " from 0 to 18446744073709551615");
        return false;
      }
      for (int k = 0; k < (dword ? 4 : 8); ++k) data->push_back(static_cast<uint8_t>(v >> (8 * k)));
      return true;
    }
    default: {
      if (text.size() % 2) {
        *error = "bad data for " + TypeName(type) + ": an odd number of hex digits";
        return false;
      }
      for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) {
          *error = "bad data for " + TypeName(type) + ": \"" + std::string(text) +
                   "\" is not hex digits";
          return false;
        }
        data->push_back(static_cast<uint8_t>(hi * 16 + lo));
      }
      return true;
    }
  }
}

}  // namespace vellumreg
