// The .reg file reader: REGEDIT4 and "Windows Registry Editor Version 5.00" files, in UTF-16LE
// (with or without a byte order mark), UTF-8 (with or without one) or 8-bit text, with CRLF, LF or
// CR-only line ends.
//
// The reader is a state machine over the file's characters with one handler per state. It hands
// each key line and each value line, fully decoded, to a sink as soon as the line is complete,
// and keeps nothing of earlier lines, so memory stays bounded by the longest line; lengths are
// capped by the registry's own limits (255 characters for a part of a key path, 512 levels,
// 16383 characters for a value name). It never throws on bad input: the first error stops it
// with the line number and the reason. The one line that Windows skips without a word and that
// is no error here is a well-formed value line below a [-KEY] line: Windows closes the key at
// [-KEY], so such lines set or delete nothing until the next [KEY] line. The reader hands them
// to OnIneffective instead of OnValue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <vcl/regapi/RegApi.h>

namespace vellumreg {

// [KEY] or [-KEY].
struct RegKeyLine {
  size_t line = 0;
  vcl::regapi::Root root = vcl::regapi::Root::CurrentUser;
  std::string path;  // normalised: no empty parts; empty for the root itself
  bool remove = false;
};

// "name"=data, @=data, "name"=-.
struct RegValueLine {
  size_t line = 0;   // the line the value starts on
  std::string name;  // empty for the default value
  bool remove = false;
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

class RegFileSink {
 public:
  virtual ~RegFileSink() = default;
  // Returning false stops the reading; `reason` then says why.
  virtual bool OnKey(const RegKeyLine& key, std::string* reason) = 0;
  virtual bool OnValue(const RegValueLine& value, std::string* reason) = 0;
  // A value line that changes nothing, as on Windows: one below a [-KEY] line, until the next
  // [KEY] line (the key it would belong to is deleted). `why` says so, for a notice.
  virtual void OnIneffective(const RegValueLine& value, const std::string& why) {
    static_cast<void>(value);
    static_cast<void>(why);
  }
};

enum class RegFileVersion { Regedit4, Version5 };
enum class RegFileEncoding { Bytes, Utf8Bom, Utf16 };

struct RegReadResult {
  bool ok = false;
  size_t line = 0;     // where the error is, when !ok
  std::string reason;  // what is wrong, when !ok
  RegFileVersion version = RegFileVersion::Regedit4;
  RegFileEncoding encoding = RegFileEncoding::Bytes;
  size_t keys = 0;         // key lines read
  size_t values = 0;       // value lines read, those that change nothing included
  size_t ineffective = 0;  // value lines that change nothing (below a [-KEY] line)

  // "line 12: unterminated string"
  std::string Message() const;
};

// Reads a whole file held in `bytes`. `sink` may be null to only check the file.
RegReadResult ReadRegFile(std::string_view bytes, RegFileSink* sink);

}  // namespace vellumreg
