// Reading holder values: every accepted form, and every failure with its message.
#include <string>
#include <vector>

#include "HolderBytes.h"
#include "VellumTest.h"

namespace vellum_test {
namespace {

using namespace vcl::regapi;

// Feeds hand-built bytes to the holder reader by way of the registry. V and its holder live for a
// whole test, and loading changes only the attributes that have a record, so within one test an
// earlier Load or SetFont shapes what a later one leaves behind. Tests that need a known start set
// the holder first or use a new component.
class HolderRead : public ComponentTest {
 protected:
  vcl::TFont Def;
  // Stores Value as the binary value "H" and loads it through GetFont.
  vcl::TFont& Load(const std::string& value) {
    // A non-fatal check is needed here, since the ASSERT macros of GoogleTest return without a
    // value and so work only in functions that return void.
    EXPECT_TRUE(Seed("App", "H", REG_BINARY, value));
    return V.GetFont("H", Def);
  }
  // Turns the outcome of a load into a string to compare. A load that succeeds gives "<no error>",
  // which matches no expected message, while an exception other than EReadError passes through and
  // fails the test. The open key is checked after success and failure alike.
  std::string LoadError(const std::string& value) {
    std::string message;
    try {
      Load(value);
      message = "<no error>";
    } catch (const vcl::EReadError& e) {
      message = e.Message();
    }
    EXPECT_FALSE(V.KeyOpen());
    return message;
  }
};

TEST_F(HolderRead, TheWorkedExampleLoads) {
  // The expected name and height are also those of the default font. Moving the holder away from
  // them first proves that the records set them.
  V.Holder().Font().SetName("Other");
  V.Holder().Font().SetHeight(-20);
  vcl::TFont& font =
      Load(HolderValue(Record("Font.Color", Ident("clRed")) + Record("Font.Height", Int8(-11)) +
                       Record("Font.Name", Text("MS Sans Serif")) +
                       Record("Font.Style", Set({"fsBold"})) + Record("Color", Ident("clWindow"))));
  EXPECT_EQ(&font, &V.Holder().Font());
  EXPECT_EQ(font.Color(), vcl::clRed);
  EXPECT_EQ(font.Height(), -11);
  EXPECT_EQ(font.Name(), "MS Sans Serif");
  EXPECT_EQ(font.Style(), vcl::TFontStyles({vcl::fsBold}));
  EXPECT_EQ(V.Holder().Color(), vcl::clWindow);
  EXPECT_FALSE(V.KeyOpen());
}

// One stored value that must load, with the checks to run on the holder afterwards. Attributes
// without a record in Value still have the defaults of a fresh holder, as the row without records
// shows with clBlack.
struct AcceptRow {
  const char* Title;
  std::string Value;
  std::function<void(const vellum::TCompReg&)> Check;
};

// The byte after the signature is either the length of the class name, such as 0x08, or a flags
// byte. The rows show 0xF0 standing alone and 0xF2 followed by an integer for the child position,
// which must be consumed before the class name can be read.
TEST_F(HolderRead, AcceptedForms) {
  const AcceptRow rows[] = {
      {"record names in lower case",
       HolderValue(Record("font.color", Ident("clRed")) + Record("color", Ident("clLime")) +
                   Record("FONT.HEIGHT", Int8(-9))),
       [](const vellum::TCompReg& h) {
         EXPECT_EQ(h.Font().Color(), vcl::clRed);
         EXPECT_EQ(h.Color(), vcl::clLime);
         EXPECT_EQ(h.Font().Height(), -9);
       }},
      {"colour identifier in capitals", HolderValue(Record("Color", Ident("CLRED"))),
       [](const vellum::TCompReg& h) { EXPECT_EQ(h.Color(), vcl::clRed); }},
      {"colour as 16-bit integer 255 is clRed",
       HolderValue(Record("Color", Bytes({0x03, 0xFF, 0x00}))),
       [](const vellum::TCompReg& h) { EXPECT_EQ(h.Color(), vcl::clRed); }},
      {"colour as 8-bit, 32-bit integers",
       HolderValue(Record("Color", Int8(-1)) + Record("Font.Color", Int32(0x00123456))),
       [](const vellum::TCompReg& h) {
         // The 8-bit payload is signed: the byte 0xFF gives -1 here, whereas the 16-bit payload FF
         // 00 in the row before gives 255, which is clRed.
         EXPECT_EQ(h.Color(), -1);
         EXPECT_EQ(h.Font().Color(), 0x00123456);
       }},
      {"height as 32-bit integer", HolderValue(Record("Font.Height", Int32(-11))),
       [](const vellum::TCompReg& h) { EXPECT_EQ(h.Font().Height(), -11); }},
      {"another class name", HolderValue(Record("Color", Ident("clNavy")), "TSomethingElse"),
       [](const vellum::TCompReg& h) { EXPECT_EQ(h.Color(), vcl::clNavy); }},
      {"pitch and style names in any case",
       HolderValue(Record("Font.Pitch", Ident("FPFIXED")) +
                   Record("Font.Style", Set({"FSITALIC", "fsstrikeout"}))),
       [](const vellum::TCompReg& h) {
         EXPECT_EQ(h.Font().Pitch(), vcl::fpFixed);
         EXPECT_EQ(h.Font().Style(), vcl::TFontStyles({vcl::fsItalic, vcl::fsStrikeOut}));
       }},
      {"Font.Size sets the height", HolderValue(Record("Font.Size", Int8(10))),
       [](const vellum::TCompReg& h) {
         EXPECT_EQ(h.Font().Size(), 10);
         // The height follows from the size at 96 pixels per inch: 10 * 96 / 72 is 13.33, rounded
         // to 13 and stored as a negative number.
         EXPECT_EQ(h.Font().Height(), -13);
       }},
      {"font name as long text",
       HolderValue(Record("Font.Name", Bytes({0x0C, 5, 0, 0, 0}) + "Arial")),
       [](const vellum::TCompReg& h) { EXPECT_EQ(h.Font().Name(), "Arial"); }},
      {"Tag of the holder", HolderValue(Record("Tag", Int16(300))),
       [](const vellum::TCompReg& h) { EXPECT_EQ(h.Tag(), 300); }},
      {"flags byte is consumed",
       "TPF0" + Bytes({0xF0}) + ShortStr("TCompReg") + ShortStr("") +
           Record("Color", Ident("clTeal")) + Bytes({0, 0}),
       [](const vellum::TCompReg& h) { EXPECT_EQ(h.Color(), vcl::clTeal); }},
      {"flags byte with a child position",
       "TPF0" + Bytes({0xF2}) + Int16(1000) + ShortStr("TCompReg") + ShortStr("") +
           Record("Color", Ident("clOlive")) + Bytes({0, 0}),
       [](const vellum::TCompReg& h) { EXPECT_EQ(h.Color(), vcl::clOlive); }},
      {"bytes after the end are ignored", HolderValue(Record("Color", Ident("clGray"))) + "garbage",
       [](const vellum::TCompReg& h) { EXPECT_EQ(h.Color(), vcl::clGray); }},
      {"no records at all", HolderValue(""),
       [](const vellum::TCompReg& h) { EXPECT_EQ(h.Color(), vcl::clBlack); }},
  };
  for (const AcceptRow& r : rows) {
    SCOPED_TRACE(r.Title);
    // A new component for each row keeps rows apart. With a shared holder the height -9 from the
    // first row would still be there in the later rows that have no height record.
    TProbe v;
    v.SetSubKey("App");
    ASSERT_TRUE(Seed("App", "H", REG_BINARY, r.Value));
    vcl::TFont def;
    // A pointer, because a reference could not be declared outside the macro and bound inside it.
    // Comparing it with the holder's font also rules out that def came back.
    vcl::TFont* got = nullptr;
    ASSERT_NO_THROW(got = &v.GetFont("H", def));
    EXPECT_EQ(got, &v.Holder().Font());
    r.Check(v.Holder());
    EXPECT_FALSE(v.KeyOpen());
  }
}

// A stored value never renames the holder: neither a non-empty object name nor a "Name"
// record, and later saves keep writing the empty name.
TEST_F(HolderRead, StoredNamesNeverRenameTheHolder) {
  // The colour checks matter as much as the name checks: they show that the object name and the
  // Name record are read past correctly, so that the records after them are still found.
  Load(HolderValue(Record("Color", Ident("clMaroon")), "TCompReg", "Renamed"));
  EXPECT_EQ(V.Holder().Name(), "");
  EXPECT_EQ(V.Holder().Color(), vcl::clMaroon);
  Load(HolderValue(Record("Name", Text("AlsoRenamed")) + Record("Color", Ident("clPurple"))));
  EXPECT_EQ(V.Holder().Name(), "");
  EXPECT_EQ(V.Holder().Color(), vcl::clPurple);
  // The same rule for the long text form: tag 0x0C, then a four-byte length, here 2, then the
  // characters.
  Load(HolderValue(Record("Name", Bytes({0x0C, 2, 0, 0, 0}) + "Nm")));
  EXPECT_EQ(V.Holder().Name(), "");

  vcl::TFont font;
  V.SetFont("Saved", font);
  const auto saved = ReadRaw("App", "Saved");
  ASSERT_TRUE(saved);
  // The first 14 bytes are the header: 4 for the signature, 1 + 8 for the class name and 1 for the
  // empty object name.
  EXPECT_EQ(saved->Data.substr(0, 14), "TPF0" + ShortStr("TCompReg") + ShortStr(""));
  // Errors still name the holder by its class.
  EXPECT_EQ(LoadError(HolderValue(Record("Nope", Int8(1)), "TCompReg", "Renamed")),
            "Error reading TCompReg.Nope: Property does not exist");
}

TEST_F(HolderRead, NestedObjectsAreIgnored) {
  // The first zero byte ends the holder's own records, and a child object follows. Of the last
  // three zeros, one ends the child's records, one the child's own list of children and one the
  // holder's list. The child also has a Color record, so clWhite would show up if it were applied
  // to the holder.
  const std::string nested = "TPF0" + ShortStr("TCompReg") + ShortStr("") +
                             Record("Color", Ident("clFuchsia")) + Bytes({0x00}) +
                             ShortStr("TChild") + ShortStr("child") +
                             Record("Color", Ident("clWhite")) + Bytes({0x00, 0x00, 0x00});
  Load(nested);
  EXPECT_EQ(V.Holder().Color(), vcl::clFuchsia);
}

TEST_F(HolderRead, AttributesWithoutARecordKeepTheirValue) {
  vcl::TFont font;
  font.SetPitch(vcl::fpVariable);
  font.SetColor(vcl::clGreen);
  // Saving is what prepares the holder: SetFont copies the pitch and the green colour into it.
  // "WithPitch" itself is not read back in this test.
  V.SetFont("WithPitch", font);
  // A value without a pitch record and with a clScrollBar colour left out.
  vcl::TFont& got =
      Load(HolderValue(Record("Font.Height", Int8(-20)) + Record("Font.Style", Set({}))));
  EXPECT_EQ(got.Pitch(), vcl::fpVariable);
  EXPECT_EQ(got.Color(), vcl::clGreen);
  EXPECT_EQ(got.Height(), -20);
  // Neither SetFont nor the loaded value, which has no Color record, touches the holder's own
  // colour, so it is still that of a new holder.
  EXPECT_EQ(V.Holder().Color(), vcl::clBlack);
}

TEST_F(HolderRead, ScrollBarColourIsLeftOutSoLoadingKeepsThePrevious) {
  vcl::TFont font;
  font.SetColor(vcl::clScrollBar);
  V.SetFont("F", font);
  // After the save the holder has clScrollBar itself, so loading at once would prove nothing. With
  // clLime and clRed put in first, the font colour must survive for lack of a record, while clRed
  // must give way to the stored clBlack.
  V.Holder().Font().SetColor(vcl::clLime);
  V.Holder().SetColor(vcl::clRed);
  vcl::TFont& got = V.GetFont("F", Def);
  EXPECT_EQ(got.Color(), vcl::clLime);
  EXPECT_EQ(V.Holder().Color(), vcl::clBlack);  // the Color record was written (clBlack)
}

struct ErrorRow {
  const char* Title;
  std::string Value;
  // The expected text depends on where reading stops. A failure in the header or between records
  // gives the bare message. Once a record name has been read, the message is preceded by "Error
  // reading TCompReg." and the full record name, even when the payload is missing altogether.
  std::string Message;
};

// Two kinds of bad name are told apart. A part that is not found gives "Property does not exist",
// as in Font.Colour. A part that exists but is no object, followed by a further part, gives
// "Invalid property path", as in Color.Red.
TEST_F(HolderRead, ReadErrors) {
  const std::string good =
      HolderValue(Record("Color", Ident("clRed")) + Record("Font.Height", Int8(-11)));
  // Built without HolderValue because that adds the two end bytes. One zero ends the records and
  // the second ends the list of children, so adding a single zero still gives a read error.
  const std::string firstRecordOnly =
      "TPF0" + ShortStr("TCompReg") + ShortStr("") + Record("Color", Ident("clRed"));
  const ErrorRow rows[] = {
      {"wrong signature", "TPF1" + good.substr(4), "Invalid stream format"},
      {"signature cut short", "TP", "Stream read error"},
      {"signature only", "TPF0", "Stream read error"},
      {"class name cut short", "TPF0" + Bytes({8}) + "TComp", "Stream read error"},
      {"cut after the first record", firstRecordOnly, "Stream read error"},
      {"cut after the end of properties", firstRecordOnly + Bytes({0}), "Stream read error"},
      {"cut inside a payload",
       "TPF0" + ShortStr("TCompReg") + ShortStr("") + ShortStr("Font.Height") + Bytes({0x03, 0x01}),
       "Error reading TCompReg.Font.Height: Stream read error"},
      {"cut before a payload", "TPF0" + ShortStr("TCompReg") + ShortStr("") + ShortStr("Color"),
       "Error reading TCompReg.Color: Stream read error"},
      {"misspelt last part", HolderValue(Record("Font.Colour", Ident("clRed"))),
       "Error reading TCompReg.Font.Colour: Property does not exist"},
      {"unknown holder property", HolderValue(Record("Width", Int8(1))),
       "Error reading TCompReg.Width: Property does not exist"},
      {"Font.Size is no holder property", HolderValue(Record("Size", Int8(1))),
       "Error reading TCompReg.Size: Property does not exist"},
      {"unknown first part", HolderValue(Record("Brush.Color", Ident("clRed"))),
       "Error reading TCompReg.Brush.Color: Property does not exist"},
      {"empty record name part", HolderValue(Record("Font.", Int8(1))),
       "Error reading TCompReg.Font.: Property does not exist"},
      {"path through a colour", HolderValue(Record("Color.Red", Int8(1))),
       "Error reading TCompReg.Color.Red: Invalid property path"},
      {"path through a font attribute", HolderValue(Record("Font.Height.X", Int8(1))),
       "Error reading TCompReg.Font.Height.X: Invalid property path"},
      {"text for a colour", HolderValue(Record("Color", Text("clRed"))),
       "Error reading TCompReg.Color: Invalid property value"},
      {"unknown colour name", HolderValue(Record("Color", Ident("clPink"))),
       "Error reading TCompReg.Color: Invalid property value"},
      {"identifier for a height", HolderValue(Record("Font.Height", Ident("big"))),
       "Error reading TCompReg.Font.Height: Invalid property value"},
      {"integer for a font name", HolderValue(Record("Font.Name", Int8(3))),
       "Error reading TCompReg.Font.Name: Invalid property value"},
      {"identifier for a font name", HolderValue(Record("Font.Name", Ident("Arial"))),
       "Error reading TCompReg.Font.Name: Invalid property value"},
      {"unknown pitch", HolderValue(Record("Font.Pitch", Ident("fpWide"))),
       "Error reading TCompReg.Font.Pitch: Invalid property value"},
      {"text for a pitch", HolderValue(Record("Font.Pitch", Text("fpFixed"))),
       "Error reading TCompReg.Font.Pitch: Invalid property value"},
      {"unknown style member", HolderValue(Record("Font.Style", Set({"fsBold", "fsShadow"}))),
       "Error reading TCompReg.Font.Style: Invalid property value"},
      {"identifier for a style", HolderValue(Record("Font.Style", Ident("fsBold"))),
       "Error reading TCompReg.Font.Style: Invalid property value"},
      {"a Name record must carry a text", HolderValue(Record("Name", Int8(1))),
       "Error reading TCompReg.Name: Invalid property value"},
      {"a value for the font object itself", HolderValue(Record("Font", Int8(1))),
       "Error reading TCompReg.Font: Invalid property value"},
      {"an unknown tag", HolderValue(Record("Color", Bytes({0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))),
       "Error reading TCompReg.Color: Invalid property value"},
  };
  for (const ErrorRow& r : rows) {
    SCOPED_TRACE(r.Title);
    // The rows can share one holder, although some of them change its colour before they fail,
    // because only the messages are compared.
    EXPECT_EQ(LoadError(r.Value), r.Message);
  }
}

TEST_F(HolderRead, RecordsBeforeAFailureStayApplied) {
  // The bad record stands third of four. Loading does not roll back, so the colour and height
  // before it stay in the holder, and the name after it is not reached.
  const std::string value =
      HolderValue(Record("Color", Ident("clSilver")) + Record("Font.Height", Int8(-30)) +
                  Record("Font.Pitch", Ident("fpWide")) + Record("Font.Name", Text("Never")));
  EXPECT_EQ(LoadError(value), "Error reading TCompReg.Font.Pitch: Invalid property value");
  EXPECT_EQ(V.Holder().Color(), vcl::clSilver);
  EXPECT_EQ(V.Holder().Font().Height(), -30);
  EXPECT_EQ(V.Holder().Font().Name(), "MS Sans Serif");
}

TEST_F(HolderRead, ErrorsAreReadErrors) {
  // Four bytes are enough for a complete signature, so this value is refused for its content and
  // not for being cut short. EXPECT_THROW checks the exception class directly, without relying on
  // the catch in LoadError.
  ASSERT_TRUE(Seed("App", "H", REG_BINARY, "XXXX"));
  EXPECT_THROW(V.GetFont("H", Def), vcl::EReadError);
}

}  // namespace
}  // namespace vellum_test
