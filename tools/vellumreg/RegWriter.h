// The .reg file writer. It writes values as Windows' editor does (REGEDIT4 in 8-bit text, or
// "Windows Registry Editor Version 5.00" in UTF-16LE with a byte order mark; CRLF line ends;
// hex data wrapped at about 80 columns with \ continuations and two-space indents), but picks
// each value's form so that reading the file back gives the value's type and bytes exactly:
//   "text"      only for REG_SZ data that an import gives back from it: on Windows text that
//               ends in one terminating zero and holds no other (the strings of every Windows
//               program), on Linux text without any zero byte (the store's strings); never for
//               text with a line break;
//   dword:      only for a REG_DWORD of exactly 4 bytes;
//   hex:        REG_BINARY;
//   hex(N):     everything else, N the type number in hex (hex(2) expandable string, hex(7)
//               multi-string, hex(1) a REG_SZ that "text" cannot carry (on Linux one with a
//               terminating zero, on Windows one without), hex(4) a REG_DWORD that
//               is not 4 bytes). In a 5.00 file string data (types 1, 2, 7) is UTF-16LE.
// A name or text that a 5.00 file could not give back byte for byte (on Linux: 8-bit text that
// is not UTF-8) is refused rather than changed, and so is a name holding a line break, which no
// .reg file can hold.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumreg {

class RegWriter {
 public:
  explicit RegWriter(bool unicode);

  // The encoded bytes written so far; the caller may take them out and clear them at any time.
  std::string& Output() { return FOut; }
  // Called with Output() whenever it has grown past about a megabyte, also in the middle of one
  // long value, so that memory stays small whatever the values' sizes; it should empty it.
  void SetSpill(std::function<void(std::string&)> spill) { FSpill = std::move(spill); }

  void Header();
  // "[HKEY_...\path]". Fails with a reason for a name the file cannot hold.
  bool Key(std::string_view fullName, std::string* reason);
  // One value line (with its continuation lines). Fails with a reason.
  bool Value(std::string_view name, uint32_t type, const std::vector<uint8_t>& data,
             std::string* reason);
  // The blank line after a key's values.
  void EndKey();

 private:
  void Line(std::string_view text);
  bool CheckName(std::string_view name, const char* what, std::string* reason) const;
  std::string Quoted(std::string_view text) const;
  size_t Columns(std::string_view text) const;

  bool FUnicode;
  std::string FOut;
  std::function<void(std::string&)> FSpill;
};

}  // namespace vellumreg
