// The writes of the crash-consistency writer, numbered: write number i of cycle c is fully
// determined by (c, i), so that the test can tell, after killing the writer, what each
// acknowledged write must have left in the store and what a half-done one would look like.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vcl/Classes.h>
#include <vcl/Graphics.h>
#include <vcl/regapi/RegApi.h>

#include "Payload.h"

namespace reliability {

// The writer's component works below this key of HKEY_CURRENT_USER.
inline const char* const CrashSubKey = "Crash";

enum class OpKind { String, Strings, FontAndColor, Import, Overwrite };
inline OpKind KindOf(uint64_t i) { return static_cast<OpKind>(i % 5); }

// Composite names for the component (below CrashSubKey).
inline std::string CycleKey(uint64_t cycle) { return "c" + std::to_string(cycle); }
inline std::string OpName(uint64_t cycle, uint64_t i) {
  return CycleKey(cycle) + "\\" +
         (KindOf(i) == OpKind::Strings        ? "L"
          : KindOf(i) == OpKind::FontAndColor ? "F"
                                              : "S") +
         std::to_string(i);
}
// The one value that every Overwrite replaces, whatever the cycle.
inline const char* const OverwriteName = "Shared\\Last";
// The key that an Import creates, below HKEY_CURRENT_USER, with ImportValues values.
inline std::string ImportKey(uint64_t cycle, uint64_t i) {
  return std::string(CrashSubKey) + "\\" + CycleKey(cycle) + "\\I" + std::to_string(i);
}
constexpr int ImportValues = 8;

inline std::string StringData(uint64_t cycle, uint64_t i) {
  return Bytes(Seed(cycle, i, 1), SizeFor(Seed(cycle, i, 2), 20000));
}
inline void FillStrings(uint64_t cycle, uint64_t i, vcl::TStrings& list) {
  list.Clear();
  const int items = 1 + static_cast<int>(Seed(cycle, i, 3) % 6);
  for (int k = 0; k < items; ++k)
    list.Add(Bytes(Seed(cycle, i, 10 + k), SizeFor(Seed(cycle, i, 20 + k), 3000)));
}
inline void FillFont(uint64_t cycle, uint64_t i, vcl::TFont& font, vcl::TColor& color) {
  const uint64_t r = Seed(cycle, i, 4);
  font.SetName("Face " + std::to_string(cycle) + "." + std::to_string(i));
  font.SetSize(6 + static_cast<int32_t>(r % 40));
  vcl::TFontStyles style;
  if (r & 0x100) style.Include(vcl::fsBold);
  if (r & 0x200) style.Include(vcl::fsItalic);
  font.SetStyle(style);
  font.SetColor(static_cast<vcl::TColor>((r >> 12) & 0xFFFFFF));
  color = static_cast<vcl::TColor>((r >> 40) & 0xFFFFFF);
}
inline std::vector<uint8_t> ImportData(uint64_t cycle, uint64_t i, int k) {
  const std::string s = Bytes(Seed(cycle, i, 100 + k), SizeFor(Seed(cycle, i, 200 + k), 3000));
  return std::vector<uint8_t>(s.begin(), s.end());
}
inline std::string OverwriteData(uint64_t cycle, uint64_t i) {
  return Labelled("c" + std::to_string(cycle) + "i" + std::to_string(i),
                  SizeFor(Seed(cycle, i, 5), 9000));
}

// The .reg file of an Import: one key and its values as binary data.
inline std::string ImportFile(uint64_t cycle, uint64_t i) {
  static const char hex[] = "0123456789abcdef";
  std::string text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + ImportKey(cycle, i) + "]\r\n";
  for (int k = 0; k < ImportValues; ++k) {
    text += "\"v" + std::to_string(k) + "\"=hex:";
    const std::vector<uint8_t> data = ImportData(cycle, i, k);
    for (size_t b = 0; b < data.size(); ++b) {
      if (b) text += ',';
      if (b && b % 25 == 0) text += "\\\r\n  ";
      text += hex[data[b] >> 4];
      text += hex[data[b] & 15];
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace reliability
