// TVellum's string lists and value rendering: SetStrings stores a list as its comma text;
// GetStrings renders any value as lines (text split as comma text, an integer in decimal, a
// binary value as a hexadecimal dump of 16 bytes a line).
//
// Two renderings live side by side, chosen per instance by StringsRevision():
//   srCurrent  gives back exactly every list that SetStrings wrote: a one-byte value is
//              rendered, a text that is one quoted item comes back unquoted, nothing is cut.
//   srEarlier  the viewer's display rendering: every existing value is rendered whatever its
//              size ("<unknown>" even when empty), a text without a comma is one line, cut to
//              DisplayTextLimit (252) characters and "..." when longer.
#include <vector>

#include <vcl/SysUtils.h>
#include <vellum/Tvellum.h>

namespace vellum {

namespace {
constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr int32_t BytesPerLine = 16;
constexpr int HexColumnWidth = 38;

// A text that is exactly one quoted item as comma text writes it: a double quote, the item
// with each inner double quote doubled, a closing double quote as the last character.
bool UnquoteSingleItem(const std::string& Text, std::string& Item) {
  if (Text.size() < 2 || Text.front() != '"' || Text.back() != '"') return false;
  std::string item;
  size_t i = 1;
  const size_t last = Text.size() - 1;
  while (i < last) {
    if (Text[i] == '"') {
      if (i + 1 >= last || Text[i + 1] != '"') return false;  // a quote that is no doubled one
      item += '"';
      i += 2;
    } else {
      item += Text[i++];
    }
  }
  Item = std::move(item);
  return true;
}
}  // namespace

void TVellum::SetStrings(const std::string& AName, const vcl::TStrings& AValue) {
  TOpenedValue value(*FRegistry);
  OpenValue(value, AName, TLookUp::None);
  if (!value) return;
  FRegistry->WriteString(value.Ident, AValue.CommaText());
}

// AValue in one update while it is refilled: a list shown on the screen (a memo's lines) is
// redrawn once, at the end, and not after every line of a dump of millions.
class TVellum::TRefill {
 public:
  explicit TRefill(vcl::TStrings& AValue) : FValue(AValue) {
    FValue.BeginUpdate();
    FValue.Clear();
  }
  ~TRefill() { FValue.EndUpdate(); }
  TRefill(const TRefill&) = delete;
  TRefill& operator=(const TRefill&) = delete;

 private:
  vcl::TStrings& FValue;
};

void TVellum::GetStrings(const std::string& AName, vcl::TStrings& AValue) {
  const TRefill refill(AValue);
  TOpenedValue value(*FRegistry);
  OpenValue(value, AName, TLookUp::Size);
  if (value) LinesOf(value, AValue);
}

void TVellum::GetStrings(const std::string& AKey, const std::string& AIdent,
                         vcl::TStrings& AValue) {
  const TRefill refill(AValue);
  TOpenedValue value(*FRegistry);
  OpenKeyValue(value, AKey, AIdent, TLookUp::Size);
  if (value) LinesOf(value, AValue);
}

void TVellum::LinesOf(const TOpenedValue& Value, vcl::TStrings& AValue) {
  // The current rendering skips only empty values; the earlier one renders every value.
  if (FStringsRevision == srCurrent && Value.Info.DataSize <= 0) return;
  switch (Value.Info.RegData) {
    case vcl::rdString:
    case vcl::rdExpandString: AddText(Value, AValue); break;
    case vcl::rdInteger: AValue.Add(vcl::IntToStr(FRegistry->ReadInteger(Value.Ident))); break;
    case vcl::rdBinary: DumpBinary(Value, AValue); break;
    default: AValue.Add("<unknown>"); break;
  }
}

void TVellum::AddText(const TOpenedValue& Value, vcl::TStrings& AValue) {
  std::string text = FRegistry->ReadString(Value.Ident);
  if (text.find(',') != std::string::npos) {
    AValue.SetCommaText(text);
    return;
  }
  if (FStringsRevision == srCurrent) {
    // A one-item list whose item needed quoting was written as that one quoted item.
    std::string item;
    AValue.Add(UnquoteSingleItem(text, item) ? item : text);
    return;
  }
  CutForDisplay(text);  // as GetString cuts
  AValue.Add(text);
}

void TVellum::DumpBinary(const TOpenedValue& Value, vcl::TStrings& AValue) {
  const int32_t size = Value.Info.DataSize;
  if (size <= 0) return;
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  // The count read is what there is to dump; 0 when the value went away since it was sized.
  int32_t remaining = FRegistry->ReadBinaryData(Value.Ident, buffer.data(), size);
  if (remaining <= 0) return;
  int32_t offset = 0;
  while (remaining > BytesPerLine) {
    DumpLine(AValue, buffer.data(), offset, BytesPerLine);
    offset += BytesPerLine;
    remaining -= BytesPerLine;
  }
  DumpLine(AValue, buffer.data(), offset, remaining);
}

// One line for Count bytes at Offset of Bytes: four hex digits of the offset (modulo 65536),
// the bytes in groups of four padded to 38 characters, then the bytes as characters between
// two asterisks (20 to 127 as themselves, everything else as ".").
void TVellum::DumpLine(vcl::TStrings& AValue, const uint8_t* Bytes, int32_t Offset, int32_t Count) {
  // Put together in place: a 64 MiB value is four million lines.
  const uint8_t* line = Bytes + Offset;
  char text[4 + HexColumnWidth + 2 + BytesPerLine];
  char* out = text;
  for (int shift = 12; shift >= 0; shift -= 4) *out++ = HexDigits[(Offset >> shift) & 0x0F];
  char* const hexEnd = out + HexColumnWidth;
  for (int32_t i = 0; i < Count; ++i) {
    if (i % 4 == 0) *out++ = ' ';
    *out++ = HexDigits[line[i] >> 4];
    *out++ = HexDigits[line[i] & 0x0F];
  }
  while (out < hexEnd) *out++ = ' ';
  *out++ = '*';
  for (int32_t i = 0; i < Count; ++i)
    *out++ = (line[i] >= 20 && line[i] <= 127) ? static_cast<char>(line[i]) : '.';
  *out++ = '*';
  AValue.Add(std::string(text, static_cast<size_t>(out - text)));
}

std::string TVellum::ByteToHex(uint8_t Value) {
  return std::string{HexDigits[Value >> 4], HexDigits[Value & 0x0F]};
}

std::string TVellum::WordToHex(uint32_t Value) {
  return ByteToHex(static_cast<uint8_t>(Value >> 8)) + ByteToHex(static_cast<uint8_t>(Value));
}

std::string TVellum::LongToHex(uint32_t Value) { return WordToHex(Value >> 16) + WordToHex(Value); }

std::string TVellum::PadRight(const std::string& S, int N) {
  if (N <= static_cast<int>(S.size())) return S;
  return S + std::string(static_cast<size_t>(N) - S.size(), ' ');
}

}  // namespace vellum
