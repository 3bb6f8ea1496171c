#include "RegReader.h"

#include <algorithm>
#include <cstdio>

#include "KeyName.h"
#include "TextCodec.h"

namespace vellumreg {

namespace regapi = vcl::regapi;

namespace {

constexpr int32_t Eol = -1;
constexpr int32_t Eof = -2;
constexpr int32_t BrokenUnit = -3;  // a UTF-16 file ends with half a character

constexpr size_t MaxRootText = 32;
constexpr size_t MaxKeyLine =
    2 + MaxRootText + regapi::MaxKeyDepth * (regapi::MaxKeyNameLength + 1) + 256;
constexpr size_t MaxHeader = 64;
constexpr size_t MaxTypeWord = 16;
constexpr size_t KeptDataCapacity = 64 * 1024;

const char Header4[] = "REGEDIT4";
const char Header5[] = "Windows Registry Editor Version 5.00";

// The file's characters, one at a time: bytes, or UTF-16 code units; CRLF, LF and a lone CR
// each come as one Eol. Line numbers count from 1.
class CharSource {
 public:
  CharSource(std::string_view bytes, bool utf16) : FBytes(bytes), FUtf16(utf16) {}

  int32_t Next() {
    FLine += FPendingLines;
    FPendingLines = 0;
    int32_t c = Unit();
    if (c == '\r') {
      const size_t mark = FPos;
      if (Unit() != '\n') FPos = mark;
      c = Eol;
    } else if (c == '\n') {
      c = Eol;
    }
    if (c == Eol) FPendingLines = 1;
    return c;
  }
  // The line of the character that Next() returned last.
  size_t Line() const { return FLine; }

  // For the 8-bit encodings, the fast paths of the reader: the bytes not read yet, and how many
  // of them to pass over. Only bytes of one line are passed over this way, so the line count
  // stays right. A UTF-16 file has no such view (Rest() is empty).
  std::string_view Rest() const {
    return FUtf16 || FPendingLines ? std::string_view() : FBytes.substr(FPos);
  }
  void Skip(size_t n) { FPos += n; }

 private:
  int32_t Unit() {
    if (FPos >= FBytes.size()) return Eof;
    if (!FUtf16) return static_cast<uint8_t>(FBytes[FPos++]);
    if (FPos + 1 >= FBytes.size()) {
      FPos = FBytes.size();
      return BrokenUnit;
    }
    const int32_t c = static_cast<uint8_t>(FBytes[FPos]) |
                      (static_cast<uint8_t>(FBytes[FPos + 1]) << 8);
    FPos += 2;
    return c;
  }

  std::string_view FBytes;
  bool FUtf16;
  size_t FPos = 0;
  size_t FLine = 1;
  size_t FPendingLines = 0;
};

// Characters collected for one name or text, in the file's own units until the token ends.
class TextBuffer {
 public:
  explicit TextBuffer(RegFileEncoding encoding) : FEncoding(encoding) {}
  void Add(int32_t c) {
    if (FEncoding == RegFileEncoding::Utf16)
      FUnits += static_cast<char16_t>(c);
    else
      FBytes += static_cast<char>(c);
  }
  // A run of bytes of an 8-bit file.
  void AddBytes(std::string_view bytes) { FBytes.append(bytes); }
  size_t Size() const {
    return FEncoding == RegFileEncoding::Utf16 ? FUnits.size() : FBytes.size();
  }
  void Clear() {
    FUnits.clear();
    FBytes.clear();
  }
  // The collected text as the registry API's 8-bit text.
  std::string StoreText() const {
    switch (FEncoding) {
      case RegFileEncoding::Utf16: return Utf16ToStoreText(FUnits);
      case RegFileEncoding::Utf8Bom: return Utf8ToStoreText(FBytes);
      case RegFileEncoding::Bytes: break;
    }
    return FBytes;
  }
  // The same into `out`, whose memory is used again.
  void StoreTextInto(std::string* out) const {
    if (FEncoding == RegFileEncoding::Bytes)
      out->assign(FBytes);
    else
      *out = StoreText();
  }
  void StoreTextInto(std::vector<uint8_t>* out) const {
    if (FEncoding == RegFileEncoding::Bytes) {
      out->assign(FBytes.begin(), FBytes.end());
    } else {
      const std::string text = StoreText();
      out->assign(text.begin(), text.end());
    }
  }
  // The collected text split on backslashes and converted part by part (a DBCS code page may
  // have a backslash byte inside a character; the split is done on the file's characters).
  template <class F>
  void ForEachPart(size_t from, size_t to, F&& part) const {
    if (FEncoding == RegFileEncoding::Utf16)
      Split(FUnits, from, to, part);
    else
      Split(FBytes, from, to, part);
  }
  // The index of a UTF-16 surrogate that is not half of a pair, or npos.
  size_t LoneSurrogate() const {
    return FEncoding == RegFileEncoding::Utf16 ? FindLoneSurrogate(FUnits) : std::u16string::npos;
  }
  char16_t Unit(size_t i) const { return FUnits[i]; }
  int32_t At(size_t i) const {
    return FEncoding == RegFileEncoding::Utf16 ? FUnits[i] : static_cast<uint8_t>(FBytes[i]);
  }

 private:
  template <class S, class F>
  void Split(const S& s, size_t from, size_t to, F& part) const {
    size_t i = from;
    while (i <= to) {
      size_t end = i;
      while (end < to && s[end] != '\\') ++end;
      part(Convert(s.substr(i, end - i)), end - i);
      i = end + 1;
    }
  }
  std::string Convert(const std::u16string& s) const { return Utf16ToStoreText(s); }
  std::string Convert(const std::string& s) const {
    return FEncoding == RegFileEncoding::Utf8Bom ? Utf8ToStoreText(s) : s;
  }

  RegFileEncoding FEncoding;
  std::u16string FUnits;
  std::string FBytes;
};

bool IsBlank(int32_t c) { return c == ' ' || c == '\t'; }

// Gives -1 for kEol and kEof as well, so handlers can pass a character on without sorting those
// out first.
int HexValue(int32_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string LoneSurrogateText(char16_t unit, const char* where) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(unit));
  return std::string("a lone UTF-16 surrogate 0x") + hex + " in " + where +
         " (half of a pair, which no text can hold)";
}

std::string Shown(int32_t c) {
  if (c == Eol || c == Eof) return "the end of the line";
  if (c >= 0x21 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  char buf[32];
  std::snprintf(buf, sizeof buf, "character 0x%02X", static_cast<unsigned>(c));
  return buf;
}

class Reader {
 public:
  // The members are initialised in their declaration order, and this depends on it: Detect, called
  // for FBody, writes FResult.encoding and FBigEndian, and FSource, FText and FName then read the
  // encoding. Declaring FBigEndian after FBody would reset the flag to false.
  Reader(std::string_view bytes, RegFileSink* sink, RegReadResult* result)
      : FResult(*result),
        FSink(sink),
        FBody(Detect(bytes)),
        FSource(FBody, FResult.encoding == RegFileEncoding::Utf16),
        FText(FResult.encoding),
        FName(FResult.encoding) {}

  void Run() {
    if (FBigEndian) {
      FResult.line = 1;
      FResult.reason = "a UTF-16 big-endian file; save it as UTF-16LE, UTF-8 or 8-bit text";
      return;
    }
    for (;;) {
      if (FastPath()) continue;
      const int32_t c = FSource.Next();
      if (c == BrokenUnit) {
        Error("the file ends in the middle of a UTF-16 character");
        return;
      }
      (this->*Handler(FState))(c);
      if (FStopped) return;
      if (c == Eof) break;
    }
    FResult.ok = true;
  }

 private:
  // What the next character belongs to. A named value goes through ValueName, AfterName and
  // AfterEquals, then one of the data branches, and returns to LineStart by way of AfterData or
  // Comment or directly. A new state also needs its case in Handler, which otherwise falls back to
  // OnLineStart.
  enum class State {
    Header,
    HeaderText,
    LineStart,
    Comment,
    KeyLine,
    ValueName,
    ValueNameEscape,
    AfterName,
    AfterEquals,
    StringData,
    StringEscape,
    DataType,
    Dword,
    HexByteStart,
    HexSecondDigit,
    HexAfterByte,
    HexContinuation,
    HexContinuationComment,
    HexContinuationLine,
    DeleteMark,
    AfterData
  };
  using HandlerFn = void (Reader::*)(int32_t);

  static HandlerFn Handler(State s) {
    switch (s) {
      case State::Header: return &Reader::OnHeader;
      case State::HeaderText: return &Reader::OnHeaderText;
      case State::LineStart: return &Reader::OnLineStart;
      case State::Comment: return &Reader::OnComment;
      case State::KeyLine: return &Reader::OnKeyLine;
      case State::ValueName: return &Reader::OnValueName;
      case State::ValueNameEscape: return &Reader::OnValueNameEscape;
      case State::AfterName: return &Reader::OnAfterName;
      case State::AfterEquals: return &Reader::OnAfterEquals;
      case State::StringData: return &Reader::OnStringData;
      case State::StringEscape: return &Reader::OnStringEscape;
      case State::DataType: return &Reader::OnDataType;
      case State::Dword: return &Reader::OnDword;
      case State::HexByteStart: return &Reader::OnHexByteStart;
      case State::HexSecondDigit: return &Reader::OnHexSecondDigit;
      case State::HexAfterByte: return &Reader::OnHexAfterByte;
      case State::HexContinuation: return &Reader::OnHexContinuation;
      case State::HexContinuationComment: return &Reader::OnHexContinuationComment;
      case State::HexContinuationLine: return &Reader::OnHexContinuationLine;
      case State::DeleteMark: return &Reader::OnDeleteMark;
      case State::AfterData: return &Reader::OnAfterData;
    }
    return &Reader::OnLineStart;
  }

  // The runs of plain characters of an 8-bit file in one step: the text of a string, a value
  // name, a key line or a comment up to its next special character, and hex data written as
  // "xx," bytes. Whatever needs a closer look (an escape, a quote, the line's end, a limit
  // reached, any other character) is left to the handlers, one character at a time. True when
  // something was read.
  bool FastPath() {
    const std::string_view rest = FSource.Rest();
    if (rest.empty()) return false;
    size_t n = 0;
    switch (FState) {
      case State::StringData:
      case State::ValueName: {
        const size_t room = FState == State::StringData
                                ? rest.size()
                                : 4 * regapi::MaxValueNameLength -
                                      std::min(FName.Size(), 4 * regapi::MaxValueNameLength);
        while (n < rest.size() && n < room && rest[n] != '"' && rest[n] != '\\' &&
               rest[n] != '\r' && rest[n] != '\n')
          ++n;
        (FState == State::StringData ? FText : FName).AddBytes(rest.substr(0, n));
        break;
      }
      case State::KeyLine: {
        const size_t room = MaxKeyLine - std::min(FText.Size(), MaxKeyLine);
        while (n < rest.size() && n < room && rest[n] != '\r' && rest[n] != '\n') ++n;
        FText.AddBytes(rest.substr(0, n));
        break;
      }
      case State::Comment:
        while (n < rest.size() && rest[n] != '\r' && rest[n] != '\n') ++n;
        break;
      case State::HexByteStart:
        while (n + 2 < rest.size() && rest[n + 2] == ',') {
          const int high = HexValue(static_cast<uint8_t>(rest[n]));
          const int low = HexValue(static_cast<uint8_t>(rest[n + 1]));
          if (high < 0 || low < 0) break;
          FValue.data.push_back(static_cast<uint8_t>(high * 16 + low));
          n += 3;
        }
        break;
      default: break;
    }
    FSource.Skip(n);
    return n > 0;
  }

  // Runs while the Reader is still being constructed, so it may touch just FResult and FBigEndian.
  // The returned view points into the caller's bytes, which must outlive the Reader.
  std::string_view Detect(std::string_view bytes) {
    // substr clamps its length, so a file shorter than the mark compares unequal instead of
    // throwing.
    auto starts = [&](std::string_view p) { return bytes.substr(0, p.size()) == p; };
    if (starts("\xFF\xFE")) {
      FResult.encoding = RegFileEncoding::Utf16;
      return bytes.substr(2);
    }
    if (starts("\xEF\xBB\xBF")) {
      FResult.encoding = RegFileEncoding::Utf8Bom;
      return bytes.substr(3);
    }
    // The flag is acted on in Run, which reports it before the first character is read.
    if (starts("\xFE\xFF")) FBigEndian = true;
    // UTF-16LE without a byte order mark: the header's first letter, then a zero byte.
    if (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0)
      FResult.encoding = RegFileEncoding::Utf16;
    return bytes;
  }

  // Records the failure but does not leave the calling handler, which has to return by itself; Run
  // looks at FStopped after the handler. The line is that of the last character read.
  void Error(std::string reason) {
    FResult.ok = false;
    FResult.line = FSource.Line();
    FResult.reason = std::move(reason);
    FStopped = true;
  }

  // --- the header line ---
  void OnHeader(int32_t c) {
    if (IsBlank(c) || c == Eol) return;  // blank lines before the header
    if (c == Eof)
      return Error(
          "the file is empty: no REGEDIT4 or \"Windows Registry Editor Version 5.00\" header");
    FHeader.clear();
    FState = State::HeaderText;
    OnHeaderText(c);
  }

  void OnHeaderText(int32_t c) {
    if (c != Eol && c != Eof) {
      if (FHeader.size() <= MaxHeader) FHeader += c < 0x80 ? static_cast<char>(c) : '?';
      return;
    }
    while (!FHeader.empty() && (FHeader.back() == ' ' || FHeader.back() == '\t'))
      FHeader.pop_back();
    if (FHeader == Header4) {
      FResult.version = RegFileVersion::Regedit4;
    } else if (FHeader == Header5) {
      FResult.version = RegFileVersion::Version5;
    } else {
      return Error(
          "no header: the file must start with REGEDIT4 or \"Windows Registry Editor Version 5.00\"");
    }
    FState = State::LineStart;
  }

  // --- the start of a line: a key, a value, a comment or nothing ---
  void OnLineStart(int32_t c) {
    if (IsBlank(c) || c == Eol || c == Eof) return;
    if (c == '[') {
      FText.Clear();
      FState = State::KeyLine;
    } else if (c == ';' || c == '#') {  // '#' as some editors write it
      FState = State::Comment;
    } else if (c == '"' || c == '@') {
      if (FKey == KeyState::None) return Error("a value line before any [KEY] line");
      // Each field set anew; the memory of the name and the data is used again.
      FValue.line = FSource.Line();
      FValue.name.clear();
      FValue.remove = false;
      FValue.type = 0;
      FValue.data.clear();
      FName.Clear();
      FState = c == '"' ? State::ValueName : State::AfterName;
    } else {
      Error("unexpected " + Shown(c) +
            " at the start of a line (expected [KEY], \"name\"=, @=, ; or #)");
    }
  }

  void OnComment(int32_t c) {
    if (c == Eol || c == Eof) FState = State::LineStart;
  }

  // --- [KEY] and [-KEY]: the rest of the line, ending at its last ']' ---
  void OnKeyLine(int32_t c) {
    if (c != Eol && c != Eof) {
      if (FText.Size() >= MaxKeyLine) return Error("the key name is too long");
      FText.Add(c);
      return;
    }
    size_t close = FText.Size();
    while (close > 0 && FText.At(close - 1) != ']') --close;
    if (close == 0) return Error("a key line without a closing ]");
    for (size_t i = close; i < FText.Size(); ++i)
      if (!IsBlank(FText.At(i))) return Error("text after the ] of a key line");
    const size_t end = close - 1;  // the ']'
    if (const size_t lone = FText.LoneSurrogate(); lone != std::u16string::npos)
      return Error(LoneSurrogateText(FText.Unit(lone), "the key name"));
    RegKeyLine key;
    key.line = FSource.Line();
    size_t from = 0;
    if (end > 0 && FText.At(0) == '-') {
      key.remove = true;
      from = 1;
    }
    bool first = true;
    std::string reason;
    size_t depth = 0;
    FText.ForEachPart(from, end, [&](std::string part, size_t units) {
      if (!reason.empty()) return;
      if (first) {
        first = false;
        if (part.empty()) {
          reason = "a key line without a root key";
        } else if (!ParseRootName(part, &key.root)) {
          reason = "unknown root key \"" + part + "\"";
        }
        return;
      }
      if (part.empty()) return;  // a doubled or trailing backslash is one separator
      static_cast<void>(units);
      // Judged as the registry will judge it, once converted to its text.
      if (std::string problem = NameLengthProblem(part, regapi::MaxKeyNameLength, "a key name");
          !problem.empty()) {
        reason = std::move(problem);
        return;
      }
      if (++depth > regapi::MaxKeyDepth) {
        reason = "a key path deeper than 512 levels";
        return;
      }
      if (!key.path.empty()) key.path += '\\';
      key.path += part;
    });
    if (!reason.empty()) return Error(reason);
    if (key.remove && key.path.empty()) return Error("a root key cannot be deleted");
    ++FResult.keys;
    FKey = key.remove ? KeyState::Deleted : KeyState::Open;
    if (key.remove) FDeletedKey = KeyName{key.root, key.path}.Display();
    if (FSink && !FSink->OnKey(key, &reason)) return Error(reason);
    FState = State::LineStart;
  }

  // --- "name" ---
  void OnValueName(int32_t c) {
    if (c == Eol || c == Eof) return Error("an unterminated value name (no closing \")");
    if (c == '\\') {
      FState = State::ValueNameEscape;
    } else if (c == '"') {
      FState = State::AfterName;
    } else {
      AddNameChar(c);
    }
  }

  void OnValueNameEscape(int32_t c) {
    if (c != '\\' && c != '"')
      return Error("a bad escape \\" + (c == Eol || c == Eof ? std::string() : Shown(c)) +
                   " in a value name (only \\\\ and \\\" are escapes)");
    AddNameChar(c);
    FState = State::ValueName;
  }

  void AddNameChar(int32_t c) {
    // A bound on memory: no character takes more than four units, so this many are surely too
    // many; the exact limit is judged once the name is complete.
    if (FName.Size() >= 4 * regapi::MaxValueNameLength)
      return Error("a value name longer than 16383 characters");
    FName.Add(c);
  }

  void OnAfterName(int32_t c) {
    if (IsBlank(c)) return;
    if (c != '=') return Error("expected = after the value name, found " + Shown(c));
    if (const size_t lone = FName.LoneSurrogate(); lone != std::u16string::npos)
      return Error(LoneSurrogateText(FName.Unit(lone), "the value name"));
    FName.StoreTextInto(&FValue.name);
    if (std::string problem =
            NameLengthProblem(FValue.name, regapi::MaxValueNameLength, "a value name");
        !problem.empty())
      return Error(std::move(problem));
    FState = State::AfterEquals;
  }

  // --- the data: "text", dword:, hex:, hex(N):, - ---
  void OnAfterEquals(int32_t c) {
    if (IsBlank(c)) return;
    if (c == '"') {
      FText.Clear();
      FState = State::StringData;
    } else if (c == '-') {
      FState = State::DeleteMark;
    } else if (c == Eol || c == Eof) {
      Error("no data after =");
    } else {
      FTypeWord.clear();
      FState = State::DataType;
      OnDataType(c);
    }
  }

  void OnStringData(int32_t c) {
    if (c == Eol || c == Eof) return Error("an unterminated string (no closing \")");
    if (c == '\\') {
      FState = State::StringEscape;
    } else if (c == '"') {
      if (const size_t lone = FText.LoneSurrogate(); lone != std::u16string::npos)
        return Error(LoneSurrogateText(FText.Unit(lone), "the string"));
      FText.StoreTextInto(&FValue.data);
      FText.Clear();
      FValue.type = regapi::REG_SZ;
      if (StringsEndInZero) FValue.data.push_back(0);  // as regedit stores it on Windows
      EmitValue();
    } else {
      FText.Add(c);
    }
  }

  void OnStringEscape(int32_t c) {
    if (c != '\\' && c != '"')
      return Error("a bad escape \\" + (c == Eol || c == Eof ? std::string() : Shown(c)) +
                   " in a string (only \\\\ and \\\" are escapes)");
    FText.Add(c);
    FState = State::StringData;
  }

  void OnDataType(int32_t c) {
    if (c != ':') {
      const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '(' || c == ')';
      if (!word || FTypeWord.size() >= MaxTypeWord)
        return Error("unknown data after = (expected \"text\", dword:, hex:, hex(N): or -)");
      FTypeWord += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      return;
    }
    if (FTypeWord == "dword") {
      FValue.type = regapi::REG_DWORD;
      FDword = 0;
      FDwordDigits = 0;
      FState = State::Dword;
      return;
    }
    FValue.data.clear();
    FState = State::HexByteStart;
    if (FTypeWord == "hex") {
      FValue.type = regapi::REG_BINARY;
      return;
    }
    const size_t n = FTypeWord.size();
    if (n >= 6 && FTypeWord.compare(0, 4, "hex(") == 0 && FTypeWord[n - 1] == ')' && n - 5 <= 8) {
      uint32_t type = 0;
      for (size_t i = 4; i + 1 < n; ++i) {
        const int d = HexValue(FTypeWord[i]);
        if (d < 0)
          return Error("a bad type number in " + FTypeWord + ": (expected 1 to 8 hex digits)");
        type = type * 16 + static_cast<uint32_t>(d);
      }
      FValue.type = type;
      return;
    }
    Error("unknown data type " + FTypeWord + ": (expected dword:, hex: or hex(N):)");
  }

  void OnDword(int32_t c) {
    if (IsBlank(c) && FDwordDigits == 0) return;  // dword:  00000008
    const int d = HexValue(c);
    if (d >= 0) {
      if (++FDwordDigits > 8) return Error("dword: takes at most 8 hex digits");
      FDword = FDword * 16 + static_cast<uint32_t>(d);
      return;
    }
    if (c != Eol && c != Eof && c != ';' && !IsBlank(c))
      return Error("a bad character " + Shown(c) + " in dword: data");
    if (FDwordDigits == 0) return Error("dword: needs 1 to 8 hex digits");
    FValue.data.clear();
    for (int k = 0; k < 4; ++k) FValue.data.push_back(static_cast<uint8_t>(FDword >> (8 * k)));
    EmitValue();
    AfterValue(c);
  }

  void OnHexByteStart(int32_t c) {
    if (IsBlank(c)) return;
    const int d = HexValue(c);
    if (d >= 0) {
      FHexHigh = d;
      FState = State::HexSecondDigit;
    } else if (c == '\\') {
      FState = State::HexContinuation;
    } else if (c == Eol || c == Eof || c == ';') {
      EmitHexValue(c);
    } else if (c == ',') {
      Error("an empty byte in hex data (two commas)");
    } else {
      Error("a bad character " + Shown(c) + " in hex data");
    }
  }

  // The two digits must be adjacent: a blank or a line end between them is an error.
  void OnHexSecondDigit(int32_t c) {
    const int d = HexValue(c);
    if (d < 0) return Error("a byte in hex data needs two hex digits");
    FValue.data.push_back(static_cast<uint8_t>(FHexHigh * 16 + d));
    FState = State::HexAfterByte;
  }

  void OnHexAfterByte(int32_t c) {
    if (IsBlank(c)) return;
    if (c == ',') {
      FState = State::HexByteStart;
    } else if (c == '\\') {
      Error("a \\ that continues hex data must follow a comma");
    } else if (c == Eol || c == Eof || c == ';') {
      EmitHexValue(c);
    } else if (HexValue(c) >= 0) {
      Error("a byte in hex data has more than two hex digits");
    } else {
      Error("a bad character " + Shown(c) + " in hex data");
    }
  }

  // After the backslash that continues hex data on the next line; a comment may follow it.
  void OnHexContinuation(int32_t c) {
    if (IsBlank(c)) return;
    if (c == Eol) {
      FState = State::HexContinuationLine;
    } else if (c == Eof) {
      EmitHexValue(c);  // the data read so far is the value
    } else if (c == ';') {
      FState = State::HexContinuationComment;
    } else {
      Error("text after the \\ that continues the line");
    }
  }

  void OnHexContinuationComment(int32_t c) {
    if (c == Eol) {
      FState = State::HexContinuationLine;
    } else if (c == Eof) {
      EmitHexValue(c);
    }
  }

  // The start of a line after a continuing backslash: blank lines and comment lines are
  // skipped, and the data goes on on the next line that holds some.
  void OnHexContinuationLine(int32_t c) {
    if (IsBlank(c) || c == Eol) return;
    if (c == Eof) return EmitHexValue(c);
    if (c == ';') {
      FState = State::HexContinuationComment;
      return;
    }
    if (c == '\\') return Error("a line holding only the \\ that continues hex data");
    FState = State::HexByteStart;
    OnHexByteStart(c);
  }

  void OnDeleteMark(int32_t c) {
    if (IsBlank(c)) return;
    if (c != Eol && c != Eof && c != ';') return Error("unexpected " + Shown(c) + " after =-");
    FValue.remove = true;
    EmitValue();
    AfterValue(c);
  }

  // After the data a ';' starts a comment; anything else but blanks is an error ('#' too: it
  // starts a comment only at the start of a line).
  void OnAfterData(int32_t c) {
    if (IsBlank(c)) return;
    if (c == ';') {
      FState = State::Comment;
      return;
    }
    if (c != Eol && c != Eof) return Error("unexpected " + Shown(c) + " after the value's data");
    FState = State::LineStart;
  }

  // Where the line goes on once a value was handed on: `c` is the character that ended its data.
  void AfterValue(int32_t c) {
    if (FStopped) return;
    if (c == Eol || c == Eof) {
      FState = State::LineStart;
    } else if (c == ';') {
      FState = State::Comment;
    }
  }

  void EmitHexValue(int32_t c) {
    const uint32_t t = FValue.type;
    // The header's version decides here, not the file's encoding. In a 5.00 file
    // hex(2):41,00,00,00 is the two units 0x0041 and 0; in a REGEDIT4 file the four bytes go to
    // the sink as read.
    if (FResult.version == RegFileVersion::Version5 &&
        (t == regapi::REG_SZ || t == regapi::REG_EXPAND_SZ || t == regapi::REG_MULTI_SZ)) {
      // A 5.00 file holds string data as UTF-16LE, as the registry keeps it on Windows.
      std::string tail;
      const std::u16string units =
          FromUtf16LeBytes(std::string_view(reinterpret_cast<const char*>(FValue.data.data()),
                                            FValue.data.size()),
                           &tail);
      if (const size_t lone = FindLoneSurrogate(units); lone != std::u16string::npos) {
        Error(LoneSurrogateText(units[lone], "the value's UTF-16 text"));
        // Error has set the line where the data ended; the value's first line is reported instead.
        FResult.line = FValue.line;
        return;
      }
      // What FromUtf16LeBytes left in tail is appended unconverted.
      const std::string text = Utf16ToStoreText(units) + tail;
      FValue.data.assign(text.begin(), text.end());
    }
    EmitValue();
    AfterValue(c);
  }

  void EmitValue() {
    ++FResult.values;
    std::string reason;
    if (FKey == KeyState::Deleted) {
      ++FResult.ineffective;
      if (FSink)
        FSink->OnIneffective(FValue, "the value line has no effect: it stands below [-" +
                                         FDeletedKey +
                                         "], and until the next [KEY] line value lines change "
                                         "nothing, as on Windows");
    } else if (FSink && !FSink->OnValue(FValue, &reason)) {
      return Error(reason);
    }
    FValue.data.clear();
    // The memory of a large value is not kept for the values after it.
    if (FValue.data.capacity() > KeptDataCapacity) FValue.data.shrink_to_fit();
    FState = State::AfterData;
  }

  // Whether a value line may follow: before the first key line and below a [-KEY] line it may not.
  enum class KeyState { None, Open, Deleted };

  RegReadResult& FResult;
  RegFileSink* FSink;
  bool FBigEndian = false;
  std::string_view FBody;  // the bytes after a byte order mark
  CharSource FSource;
  State FState = State::Header;
  bool FStopped = false;
  KeyState FKey = KeyState::None;
  std::string FDeletedKey;  // the key of the last [-KEY] line, as shown
  std::string FHeader;
  TextBuffer FText;  // a key line or a string's text
  TextBuffer FName;  // a value's name
  std::string FTypeWord;
  RegValueLine FValue;
  uint32_t FDword = 0;
  int FDwordDigits = 0;
  // The first digit of a byte, kept until OnHexSecondDigit completes it: 1 then f gives 1 * 16 +
  // 15 = 0x1f.
  int FHexHigh = 0;
};

}  // namespace

std::string RegReadResult::Message() const {
  return "line " + std::to_string(line) + ": " + reason;
}

// The encoding, the version and the counts are filled in as reading goes on, so after an error
// they describe the part read up to there.
RegReadResult ReadRegFile(std::string_view bytes, RegFileSink* sink) {
  RegReadResult result;
  Reader reader(bytes, sink, &result);
  reader.Run();
  return result;
}

}  // namespace vellumreg
