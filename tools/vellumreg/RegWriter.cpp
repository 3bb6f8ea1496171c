#include "RegWriter.h"

#include <cstdio>

#include <vcl/regapi/RegApi.h>

#include "TextCodec.h"

namespace vellumreg {

namespace regapi = vcl::regapi;

namespace {

// Where Windows' editor breaks a hex line: after the comma that brings the line to 77 or more
// columns, which gives 80-column lines and 25 bytes on each continuation line.
constexpr size_t HexBreakColumn = 77;
constexpr size_t SpillSize = 1 << 20;

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool IsStringType(uint32_t type) {
  return type == regapi::REG_SZ || type == regapi::REG_EXPAND_SZ || type == regapi::REG_MULTI_SZ;
}

}  // namespace

RegWriter::RegWriter(bool unicode) : FUnicode(unicode) {
  // Added as raw bytes, since Line would convert them as text.
  if (FUnicode) FOut = "\xFF\xFE";
}

void RegWriter::Line(std::string_view text) {
  if (FUnicode) {
    FOut += Utf16LeBytes(StoreTextToUtf16(text));
    FOut += std::string("\r\0\n\0", 4);
  } else {
    FOut += text;
    FOut += "\r\n";
  }
  if (FSpill && FOut.size() >= SpillSize) FSpill(FOut);
}

void RegWriter::Header() {
  Line(FUnicode ? "Windows Registry Editor Version 5.00" : "REGEDIT4");
  Line("");
}

// Counts what the encoded line will hold, so a character of several bytes takes one or two columns
// in a Unicode file.
size_t RegWriter::Columns(std::string_view text) const {
  return FUnicode ? StoreTextToUtf16(text).size() : text.size();
}

bool RegWriter::CheckName(std::string_view name, const char* what, std::string* reason) const {
  if (HasLineBreak(name)) {
    *reason = std::string(what) + " holds a line break, which a .reg file cannot hold";
    return false;
  }
  if (FUnicode && !SurvivesUtf16(name)) {
    *reason = std::string(what) +
              " is 8-bit text that does not convert to UTF-16 and back unchanged (not UTF-8); "
              "export without --unicode to keep its bytes";
    return false;
  }
  return true;
}

std::string RegWriter::Quoted(std::string_view text) const {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

bool RegWriter::Key(std::string_view fullName, std::string* reason) {
  if (!CheckName(fullName, "the key name", reason)) return false;
  std::string line = "[";
  line += fullName;
  line += "]";
  Line(line);
  return true;
}

void RegWriter::EndKey() { Line(""); }

bool RegWriter::Value(std::string_view name, uint32_t type, const std::vector<uint8_t>& data,
                      std::string* reason) {
  if (!CheckName(name, "the value name", reason)) return false;
  std::string line = name.empty() ? std::string("@") : Quoted(name);
  line += '=';
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  if (FUnicode && IsStringType(type) && !SurvivesUtf16(text)) {
    *reason =
        "the value's text is 8-bit text that does not convert to UTF-16 and back unchanged "
        "(not UTF-8); export without --unicode to keep its bytes";
    return false;
  }

  // "text" where reading it back gives these bytes: the text and the terminating zero that an
  // import adds to it on Windows (a REG_SZ that ends in one zero and holds no other, as regedit
  // writes it), the text alone on Linux.
  if (type == regapi::REG_SZ) {
    std::string_view quoted = text;
    bool fits = true;
    if (StringsEndInZero) {
      fits = !quoted.empty() && quoted.back() == '\0';
      if (fits) quoted.remove_suffix(1);
    }
    if (fits && quoted.find('\0') == std::string_view::npos && !HasLineBreak(quoted)) {
      line += Quoted(quoted);
      Line(line);
      return true;
    }
  }
  if (type == regapi::REG_DWORD && data.size() == 4) {
    char buf[16];
    const uint32_t v = data[0] | (data[1] << 8) | (data[2] << 16) |
                       (static_cast<uint32_t>(data[3]) << 24);
    std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(v));
    line += buf;
    Line(line);
    return true;
  }
  if (type == regapi::REG_BINARY) {
    line += "hex:";
  } else {
    char buf[24];
    std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(type));
    line += buf;
  }

  // A 5.00 file keeps string data as UTF-16LE, as the Win32 registry holds it.
  std::string converted;
  if (FUnicode && IsStringType(type)) converted = Utf16LeBytes(StoreTextToUtf16(text));
  const std::string_view bytes = (FUnicode && IsStringType(type)) ? std::string_view(converted)
                                                                  : text;

  static const char Digits[] = "0123456789abcdef";
  size_t column = Columns(line);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    line += Digits[b >> 4];
    line += Digits[b & 15];
    if (i + 1 == bytes.size()) break;
    line += ',';
    column += 3;
    if (column >= HexBreakColumn) {
      line += '\\';
      Line(line);
      line = "  ";
      column = 2;
    }
  }
  Line(line);
  return true;
}

}  // namespace vellumreg
