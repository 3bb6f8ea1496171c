// Holder values built byte by byte in the tests, independent of the writer under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vellum_test {

inline std::string ShortStr(const std::string& s) {
  return std::string(1, static_cast<char>(s.size())) + s;
}

inline std::string Int8(int v) { return std::string{'\x02', static_cast<char>(v)}; }
inline std::string Int16(int v) {
  return std::string{'\x03', static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
inline std::string Int32(int32_t v) {
  std::string s{'\x04'};
  for (int i = 0; i < 4; ++i) s += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  return s;
}
inline std::string Ident(const std::string& s) { return "\x07" + ShortStr(s); }
inline std::string Text(const std::string& s) { return "\x06" + ShortStr(s); }
inline std::string Set(const std::vector<std::string>& members) {
  std::string s{'\x0B'};
  for (const auto& m : members) s += ShortStr(m);
  return s + std::string(1, '\0');
}
inline std::string Record(const std::string& name, const std::string& payload) {
  return ShortStr(name) + payload;
}

// "TPF0", the class name, the object name, the records, the two end bytes.
inline std::string HolderValue(const std::string& records,
                               const std::string& className = "TCompReg",
                               const std::string& objectName = "") {
  return "TPF0" + ShortStr(className) + ShortStr(objectName) + records + std::string(2, '\0');
}

// The records of the default font: clWindowText, -11, "MS Sans Serif", no style.
inline std::string DefaultFontRecords() {
  return Record("Font.Color", Ident("clWindowText")) + Record("Font.Height", Int8(-11)) +
         Record("Font.Name", Text("MS Sans Serif")) + Record("Font.Style", Set({}));
}

}  // namespace vellum_test
