// StrToInt on arbitrary text: either a value that a plain reference parser agrees with, or
// EConvertError with the text in its message; nothing else.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <vcl/SysUtils.h>

#include "FuzzStore.h"

namespace {
// The conversion rules written the slow, obvious way.
bool Reference(const std::string& s, int32_t& out) {
  size_t i = 0;
  // Bytes 1 to 32 are skipped as leading blanks; a zero byte is not, so it ends up rejected as a
  // non-digit.
  while (i < s.size() && static_cast<unsigned char>(s[i]) >= 1 &&
         static_cast<unsigned char>(s[i]) <= 32)
    ++i;
  // Hexadecimal takes no sign and may fill all 32 bits: $FFFFFFFF comes out as -1, $80000000 as
  // -2147483648, and a lone $ is rejected.
  if (i < s.size() && s[i] == '$') {
    ++i;
    if (i == s.size()) return false;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
      char c = s[i];
      int d = (c >= '0' && c <= '9')   ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                       : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<uint64_t>(d);
      // Checked at each digit, so v cannot overflow 64 bits however long the text is; leading
      // zeros do no harm.
      if (v > 0xFFFFFFFFull) return false;
    }
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    // The bound is one above the largest int32_t because the sign is not applied yet: 2147483648
    // passes here, becomes valid as -2147483648 and is refused below without the minus.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  out = static_cast<int32_t>(v);
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int32_t expected = 0;
  const bool valid = Reference(text, expected);
  try {
    const int32_t got = vcl::StrToInt(text);
    if (!valid || got != expected)
      vellum_fuzz::Unexpected("StrToInt", "accepted text the rules reject, or a wrong value");
  } catch (const vcl::EConvertError& e) {
    if (valid) vellum_fuzz::Unexpected("StrToInt", "rejected a valid integer");
    // The message must quote the input unchanged, leading blanks and zero bytes included.
    if (e.Message() != "'" + text + "' is not a valid integer value")
      vellum_fuzz::Unexpected("StrToInt", "wrong message");
  } catch (const std::exception& e) {
    vellum_fuzz::Unexpected("StrToInt", e.what());
  }
  return 0;
}
