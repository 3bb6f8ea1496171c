// The holder value as SetFont and SetFontAndColor write it, byte for byte.
#include <string>
#include <vector>

#include "HolderBytes.h"
#include "VellumTest.h"
#include "support/FontColorControl.h"

namespace vellum_test {
namespace {

using namespace vcl::regapi;

using TControl = vellum_test::TFontColorControl;

// Returns the raw bytes of a value under App. The text for a missing value cannot equal a holder
// value, which starts with "TPF0", so a save that wrote nothing fails the comparison in the
// caller.
std::string Stored(const std::string& name) {
  auto raw = ReadRaw("App", name);
  if (!raw) return "<missing>";
  EXPECT_EQ(raw->Type, REG_BINARY);
  return raw->Data;
}

TEST_F(ComponentTest, DefaultFontAndWindowColourGiveTheWorkedExample) {
  TControl control;
  V.SetFontAndColor("FAC", control);
  // After the header each record is a name with its length in front, a tag byte and the payload.
  // The height -11 is tag 02 and the byte F5, since 256 - 11 is 245. The empty style is tag 0B
  // followed at once by the zero that ends the set. The default pitch has no record.
  const std::string expected = Bytes({
      0x54, 0x50, 0x46, 0x30,                                            // TPF0
      0x08, 0x54, 0x43, 0x6F, 0x6D, 0x70, 0x52, 0x65, 0x67,              // TCompReg
      0x00,                                                              // object name
      0x0A, 0x46, 0x6F, 0x6E, 0x74, 0x2E, 0x43, 0x6F, 0x6C, 0x6F, 0x72,  // Font.Color
      0x07, 0x0C, 0x63, 0x6C, 0x57, 0x69, 0x6E, 0x64, 0x6F, 0x77, 0x54, 0x65, 0x78,
      0x74, 0x0B, 0x46, 0x6F, 0x6E, 0x74, 0x2E, 0x48, 0x65, 0x69, 0x67, 0x68, 0x74,  // Font.Height
      0x02, 0xF5, 0x09, 0x46, 0x6F, 0x6E, 0x74, 0x2E, 0x4E, 0x61, 0x6D, 0x65,        // Font.Name
      0x06, 0x0D, 0x4D, 0x53, 0x20, 0x53, 0x61, 0x6E, 0x73, 0x20, 0x53, 0x65, 0x72,
      0x69, 0x66, 0x0A, 0x46, 0x6F, 0x6E, 0x74, 0x2E, 0x53, 0x74, 0x79, 0x6C, 0x65,  // Font.Style
      0x0B, 0x00, 0x05, 0x43, 0x6F, 0x6C, 0x6F, 0x72,                                // Color
      0x07, 0x08, 0x63, 0x6C, 0x57, 0x69, 0x6E, 0x64, 0x6F, 0x77, 0x00, 0x00,
  });
  // The sum is 14 header bytes, then 25, 14, 25, 13 and 16 for the five records, then 2 end bytes.
  // Checking it first separates a slip in the typed table from a wrong stored value.
  ASSERT_EQ(expected.size(), 109u);
  EXPECT_EQ(Stored("FAC"), expected);
  EXPECT_FALSE(V.KeyOpen());
}

// Setup changes a default font and a colour that starts as clWindow. Records holds only the
// expected records, since the loop adds the header and the end bytes through HolderValue.
struct EncodingRow {
  const char* Title;
  std::function<void(vcl::TFont&, vcl::TColor&)> Setup;
  std::string Records;
};

TEST_F(ComponentTest, HolderValueEncodings) {
  // These are the records of an unchanged control. A row replaces, drops or adds just what its
  // Setup affects, and the order stays Font.Color, Font.Height, Font.Name, Font.Pitch, Font.Style,
  // Color.
  const std::string name = Record("Font.Name", Text("MS Sans Serif"));
  const std::string height = Record("Font.Height", Int8(-11));
  const std::string fontColor = Record("Font.Color", Ident("clWindowText"));
  const std::string noStyle = Record("Font.Style", Set({}));
  const std::string window = Record("Color", Ident("clWindow"));
  // Integers take the shortest signed form that fits: 127 needs 8 bits, 200 and -129 need 16,
  // -32768 still fits in 16, and 40000 needs 32. The same holds for colours without a name, so
  // 0xC0, which is 192, takes 16 bits. The value 0x80000000 gets no record, be it a height or the
  // colour clScrollBar, which is the same number.
  const EncodingRow rows[] = {
      {"height 200: 16-bit", [](vcl::TFont& f, vcl::TColor&) { f.SetHeight(200); },
       fontColor + Record("Font.Height", Bytes({0x03, 0xC8, 0x00})) + name + noStyle + window},
      {"height -129: 16-bit", [](vcl::TFont& f, vcl::TColor&) { f.SetHeight(-129); },
       fontColor + Record("Font.Height", Int16(-129)) + name + noStyle + window},
      {"height 127: 8-bit", [](vcl::TFont& f, vcl::TColor&) { f.SetHeight(127); },
       fontColor + Record("Font.Height", Int8(127)) + name + noStyle + window},
      {"height 40000: 32-bit", [](vcl::TFont& f, vcl::TColor&) { f.SetHeight(40000); },
       fontColor + Record("Font.Height", Int32(40000)) + name + noStyle + window},
      {"height -32768: 16-bit", [](vcl::TFont& f, vcl::TColor&) { f.SetHeight(-32768); },
       fontColor + Record("Font.Height", Int16(-32768)) + name + noStyle + window},
      {"height of the marker is left out",
       [](vcl::TFont& f, vcl::TColor&) { f.SetHeight(static_cast<int32_t>(0x80000000u)); },
       fontColor + name + noStyle + window},
      {"colour 0x00C08000: 32-bit", [](vcl::TFont&, vcl::TColor& c) { c = 0x00C08000; },
       fontColor + height + name + noStyle + Record("Color", Bytes({0x04, 0x00, 0x80, 0xC0, 0x00}))},
      {"colour 0x00000005: 8-bit", [](vcl::TFont&, vcl::TColor& c) { c = 5; },
       fontColor + height + name + noStyle + Record("Color", Bytes({0x02, 0x05}))},
      {"colour 0x000000C0: 16-bit", [](vcl::TFont&, vcl::TColor& c) { c = 0xC0; },
       fontColor + height + name + noStyle + Record("Color", Bytes({0x03, 0xC0, 0x00}))},
      {"colour clRed by name", [](vcl::TFont&, vcl::TColor& c) { c = vcl::clRed; },
       fontColor + height + name + noStyle + Record("Color", Ident("clRed"))},
      {"colour clBlack by name", [](vcl::TFont&, vcl::TColor& c) { c = vcl::clBlack; },
       fontColor + height + name + noStyle + Record("Color", Ident("clBlack"))},
      {"colour clNone by name", [](vcl::TFont&, vcl::TColor& c) { c = vcl::clNone; },
       fontColor + height + name + noStyle + Record("Color", Ident("clNone"))},
      {"colour 0x80000001 as clBackground", [](vcl::TFont&, vcl::TColor& c) { c = vcl::clBackground; },
       fontColor + height + name + noStyle + Record("Color", Ident("clBackground"))},
      {"unnamed system colour 0x80000019: 32-bit",
       [](vcl::TFont&, vcl::TColor& c) { c = static_cast<vcl::TColor>(0x80000019u); },
       fontColor + height + name + noStyle + Record("Color", Bytes({0x04, 0x19, 0, 0, 0x80}))},
      {"control colour clScrollBar is left out", [](vcl::TFont&, vcl::TColor& c) { c = vcl::clScrollBar; },
       fontColor + height + name + noStyle},
      {"font colour clScrollBar is left out", [](vcl::TFont& f, vcl::TColor&) { f.SetColor(vcl::clScrollBar); },
       height + name + noStyle + window},
      {"font colour clInfoBk", [](vcl::TFont& f, vcl::TColor&) { f.SetColor(vcl::clInfoBk); },
       Record("Font.Color", Ident("clInfoBk")) + height + name + noStyle + window},
      {"empty font name is left out", [](vcl::TFont& f, vcl::TColor&) { f.SetName(""); },
       fontColor + height + noStyle + window},
      {"pitch fpVariable", [](vcl::TFont& f, vcl::TColor&) { f.SetPitch(vcl::fpVariable); },
       fontColor + height + name + Record("Font.Pitch", Ident("fpVariable")) + noStyle + window},
      {"bold italic fixed pitch",
       [](vcl::TFont& f, vcl::TColor&) {
         // The expected bytes of this row are spelled out without Record and Ident: 0x0A is the
         // length of "Font.Pitch", then come tag 0x07 and the length 7 of "fpFixed". The pitch
         // record goes between the name and the style.
         f.SetPitch(vcl::fpFixed);
         f.SetStyle({vcl::fsBold, vcl::fsItalic});
       },
       fontColor + height + name + Bytes({0x0A}) + "Font.Pitch" + Bytes({0x07, 0x07}) + "fpFixed" +
           Bytes({0x0A}) + "Font.Style" + Bytes({0x0B, 0x06}) + "fsBold" + Bytes({0x08}) + "fsItalic" +
           Bytes({0x00}) + window},
      {"set members ascending", [](vcl::TFont& f, vcl::TColor&) { f.SetStyle({vcl::fsUnderline, vcl::fsBold}); },
       fontColor + height + name + Record("Font.Style", Set({"fsBold", "fsUnderline"})) + window},
      {"all four styles",
       [](vcl::TFont& f, vcl::TColor&) {
         // The styles are given in reverse on purpose. The record must list them in the order of
         // the enumeration, whatever order they were set in.
         f.SetStyle({vcl::fsStrikeOut, vcl::fsUnderline, vcl::fsItalic, vcl::fsBold});
       },
       fontColor + height + name +
           Record("Font.Style", Set({"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"})) + window},
      {"another font name", [](vcl::TFont& f, vcl::TColor&) { f.SetName("Courier New"); },
       fontColor + height + Record("Font.Name", Text("Courier New")) + noStyle + window},
  };
  for (const EncodingRow& r : rows) {
    SCOPED_TRACE(r.Title);
    // The control is new for each row, but V and its holder are shared. Saving must therefore
    // replace the holder's whole font: the fixed pitch of one row would otherwise appear in the
    // next, which expects no pitch record.
    TControl control;
    vcl::TColor color = vcl::clWindow;
    r.Setup(control.Font(), color);
    // The colour can be assigned only now, because Setup works on the local variable and not on
    // the control.
    control.SetColor(color);
    V.SetFontAndColor("FAC", control);
    EXPECT_EQ(Stored("FAC"), HolderValue(r.Records));
  }
}

TEST_F(ComponentTest, SetFontKeepsTheHolderColour) {
  vcl::TFont font;
  V.SetFont("F", font);  // a fresh holder's colour is clBlack
  EXPECT_EQ(Stored("F"), HolderValue(DefaultFontRecords() + Record("Color", Ident("clBlack"))));

  TControl control;
  control.SetColor(vcl::clYellow);
  // This save leaves clYellow in the holder. SetFont is given no colour, so it writes the one the
  // holder has at that moment.
  V.SetFontAndColor("FAC", control);
  // A new height makes the second value differ from the first in a font record too, which shows
  // that the font is taken afresh while the colour stays.
  font.SetHeight(-13);
  V.SetFont("F", font);  // the colour of the last save stays
  EXPECT_EQ(Stored("F"),
            HolderValue(Record("Font.Color", Ident("clWindowText")) +
                        Record("Font.Height", Int8(-13)) +
                        Record("Font.Name", Text("MS Sans Serif")) + Record("Font.Style", Set({})) +
                        Record("Color", Ident("clYellow"))));
  EXPECT_FALSE(V.KeyOpen());
}

TEST_F(ComponentTest, SavingCopiesTheFontIntoTheHolder) {
  TControl control;
  control.Font().SetName("Arial");
  control.SetColor(vcl::clAqua);
  V.SetFontAndColor("FAC", control);
  EXPECT_EQ(V.Holder().Font().Name(), "Arial");
  EXPECT_EQ(V.Holder().Color(), vcl::clAqua);
  EXPECT_NE(&V.Holder().Font(), &control.Font());
  // Changing the control after the save shows that the holder has a copy of the attributes.
  // Different addresses alone would not rule out shared data behind the two fonts.
  control.Font().SetName("Changed");
  EXPECT_EQ(V.Holder().Font().Name(), "Arial");
}

}  // namespace
}  // namespace vellum_test
