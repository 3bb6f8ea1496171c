// TCompReg, the font-and-colour holder, and its stored form: a component stream of one object
// of class "TCompReg" with the records Font.Color, Font.Height, Font.Name, Font.Pitch,
// Font.Style and Color. The bytes are fixed because they lie in users' registries.
#include <array>
#include <string>
#include <vector>

#include <vcl/Filer.h>
#include <vcl/SysUtils.h>
#include <vellum/Tvellum.h>

namespace vellum {

namespace {

// A property without a declared storage default is compared against this marker when writing,
// so a value equal to it (clScrollBar, for a colour) is never written.
constexpr int32_t NoDefaultMarker = static_cast<int32_t>(0x80000000u);

constexpr std::array<const char*, 3> PitchNames = {"fpDefault", "fpVariable", "fpFixed"};
constexpr std::array<const char*, 4> StyleNames = {"fsBold", "fsItalic", "fsUnderline",
                                                   "fsStrikeOut"};

void WriteColor(vcl::TWriter& Writer, vcl::TColor Color) {
  std::string ident;
  if (vcl::ColorToIdent(Color, ident))
    Writer.WriteIdent(ident);
  else
    Writer.WriteInteger(Color);
}

[[noreturn]] void InvalidValue() { throw vcl::EReadError(vcl::SInvalidPropertyValue); }

vcl::TColor ReadColor(vcl::TReader& Reader) {
  if (Reader.NextValue() != vcl::vaIdent) return Reader.ReadInteger();
  vcl::TColor color = 0;
  if (!vcl::IdentToColor(Reader.ReadIdent(), color)) InvalidValue();
  return color;
}

vcl::TFontPitch ReadPitch(vcl::TReader& Reader) {
  const std::string ident = Reader.ReadIdent();
  for (size_t i = 0; i < PitchNames.size(); ++i)
    if (vcl::SameText(ident, PitchNames[i])) return static_cast<vcl::TFontPitch>(i);
  InvalidValue();
}

vcl::TFontStyles ReadStyle(vcl::TReader& Reader) {
  vcl::TFontStyles style;
  for (const std::string& member : Reader.ReadSet()) {
    size_t i = 0;
    while (i < StyleNames.size() && !vcl::SameText(member, StyleNames[i])) ++i;
    if (i == StyleNames.size()) InvalidValue();
    style.Include(static_cast<vcl::TFontStyle>(i));
  }
  return style;
}

// The record name split at its dots: the parts before the last lead to an object, the last
// names the property to set.
std::vector<std::string> SplitPath(const std::string& Path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = Path.find('.', start);
    parts.push_back(Path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

}  // namespace

TCompReg::TCompReg(vcl::TComponent* AOwner)
    : vcl::TComponent(AOwner), FFont(std::make_unique<vcl::TFont>()) {}

TCompReg::~TCompReg() = default;

void TCompReg::SaveTo(vcl::TMemoryStream& Stream) const {
  vcl::TWriter writer(Stream);
  writer.WriteSignature();
  writer.WriteStr(ClassName());
  // The holder is never renamed by a loaded value, so its stored name is always empty.
  writer.WriteStr("");

  const vcl::TFont& font = *FFont;
  if (font.Color() != NoDefaultMarker) {
    writer.WriteStr("Font.Color");
    WriteColor(writer, font.Color());
  }
  if (font.Height() != NoDefaultMarker) {
    writer.WriteStr("Font.Height");
    writer.WriteInteger(font.Height());
  }
  if (!font.Name().empty()) {
    writer.WriteStr("Font.Name");
    writer.WriteString(font.Name());
  }
  if (font.Pitch() != vcl::fpDefault) {
    writer.WriteStr("Font.Pitch");
    writer.WriteIdent(PitchNames.at(font.Pitch()));
  }
  writer.WriteStr("Font.Style");
  std::vector<std::string> members;
  for (size_t i = 0; i < StyleNames.size(); ++i)
    if (font.Style().Contains(static_cast<vcl::TFontStyle>(i))) members.emplace_back(StyleNames[i]);
  writer.WriteSet(members);
  if (FColor != NoDefaultMarker) {
    writer.WriteStr("Color");
    WriteColor(writer, FColor);
  }
  writer.WriteListEnd();  // end of properties
  writer.WriteListEnd();  // end of nested objects: the holder has none
}

// Applies one record whose name has been read; the payload follows in the stream.
void TCompReg::ReadProperty(vcl::TReader& Reader, const std::string& RecordName) {
  enum class Target { Holder, Font };
  const std::vector<std::string> parts = SplitPath(RecordName);
  Target target = Target::Holder;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (target == Target::Holder && vcl::SameText(part, "Font")) {
      target = Target::Font;
      continue;
    }
    const bool known = target == Target::Holder
                           ? vcl::SameText(part, "Color") || vcl::SameText(part, "Name") ||
                                 vcl::SameText(part, "Tag")
                           : vcl::SameText(part, "Color") || vcl::SameText(part, "Height") ||
                                 vcl::SameText(part, "Name") || vcl::SameText(part, "Pitch") ||
                                 vcl::SameText(part, "Size") || vcl::SameText(part, "Style");
    throw vcl::EReadError(known ? vcl::SInvalidPropertyPath : vcl::SUnknownProperty);
  }

  const std::string& name = parts.back();
  if (target == Target::Holder) {
    if (vcl::SameText(name, "Color")) {
      FColor = ReadColor(Reader);
    } else if (vcl::SameText(name, "Tag")) {
      SetTag(Reader.ReadInteger());
    } else if (vcl::SameText(name, "Name")) {
      // The payload must be a text, but a stored value never renames the holder.
      Reader.ReadString();
    } else if (vcl::SameText(name, "Font")) {
      InvalidValue();  // an object property takes no value of its own here
    } else {
      throw vcl::EReadError(vcl::SUnknownProperty);
    }
    return;
  }

  vcl::TFont& font = *FFont;
  if (vcl::SameText(name, "Color"))
    font.SetColor(ReadColor(Reader));
  else if (vcl::SameText(name, "Height"))
    font.SetHeight(Reader.ReadInteger());
  else if (vcl::SameText(name, "Name"))
    font.SetName(Reader.ReadString());
  else if (vcl::SameText(name, "Pitch"))
    font.SetPitch(ReadPitch(Reader));
  else if (vcl::SameText(name, "Size"))
    font.SetSize(Reader.ReadInteger());
  else if (vcl::SameText(name, "Style"))
    font.SetStyle(ReadStyle(Reader));
  else
    throw vcl::EReadError(vcl::SUnknownProperty);
}

void TCompReg::LoadFrom(vcl::TMemoryStream& Stream) {
  vcl::TReader reader(Stream);
  reader.ReadSignature();
  reader.ReadPrefix();
  reader.ReadStr();  // any class name is accepted
  reader.ReadStr();  // the object name: read, but a stored value never renames the holder

  while (!reader.EndOfList()) {
    const std::string recordName = reader.ReadStr();
    try {
      ReadProperty(reader, recordName);
    } catch (const vcl::Exception& e) {
      const std::string owner = Name().empty() ? std::string(ClassName()) : Name();
      throw vcl::EReadError(vcl::Format(vcl::SPropertyException, owner.c_str(), recordName.c_str(),
                                        e.Message().c_str()));
    }
  }
  reader.ReadListEnd();
  // The end of nested objects. The holder has none; anything else found here (nested object
  // records) is ignored, as is everything after it.
  reader.ReadByte();
}

}  // namespace vellum
