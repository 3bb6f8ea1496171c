// GetFont and GetFontAndColor as programs use them: defaults, the holder's own object, the
// state that carries over from call to call.
#include <string>

#include "HolderBytes.h"
#include "VellumTest.h"
#include "support/FontColorControl.h"

namespace vellum_test {
namespace {

using namespace vcl::regapi;

using TControl = vellum_test::TFontColorControl;

// The checks compare addresses, not attributes. For a missing key, a missing value or a value of
// zero bytes GetFont returns the reference it was given, so a caller who changes the result
// changes def itself.
TEST_F(ComponentTest, GetFontOfNothingGivesTheDefaultItself) {
  vcl::TFont def;
  def.SetName("Default");
  EXPECT_EQ(&V.GetFont("Missing\\F", def), &def);
  EXPECT_EQ(&V.GetFont("F", def), &def);
  ASSERT_TRUE(Seed("App", "Empty", REG_BINARY, ""));
  EXPECT_EQ(&V.GetFont("Empty", def), &def);
  ASSERT_TRUE(Seed("App", "EmptyText", REG_SZ, ""));  // empty, whatever its type
  EXPECT_EQ(&V.GetFont("EmptyText", def), &def);
  EXPECT_EQ(def.Name(), "Default");
  EXPECT_FALSE(V.KeyOpen());
}

// The stored text begins with the holder signature, yet the error is about the type: a string
// value is refused for what it is, not for what its data holds. The last check shows that the key
// is closed on the way out of an exception as well.
TEST_F(ComponentTest, GetFontOfAStringValueRaises) {
  ASSERT_TRUE(Seed("App", "S", REG_SZ, "TPF0"));
  vcl::TFont def;
  EXPECT_EQ(MessageOf([&] { V.GetFont("S", def); }), "Invalid data type for 'S'");
  EXPECT_THROW(V.GetFont("S", def), vcl::ERegistryException);
  EXPECT_FALSE(V.KeyOpen());
}

TEST_F(ComponentTest, GetFontReturnsTheSameObjectHoldingTheLatestFont) {
  vcl::TFont a, b, def;
  a.SetName("First");
  b.SetName("Second");
  b.SetStyle({vcl::fsUnderline});
  V.SetFont("A", a);
  V.SetFont("B", b);
  TProbe reader;  // a component of its own, so that only loading fills its holder
  reader.SetSubKey("App");
  vcl::TFont& first = reader.GetFont("A", def);
  // This has to be checked before the next GetFont call. The reference points at the font inside
  // the reader's holder, so loading "B" replaces what it shows.
  EXPECT_EQ(first.Name(), "First");
  vcl::TFont& second = reader.GetFont("B", def);
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.Name(), "Second");
  EXPECT_EQ(second.Style(), vcl::TFontStyles({vcl::fsUnderline}));
}

// The reader's holder starts with the default font, so the name, height, pitch, colour and style
// can match only if they went through the stored value.
TEST_F(ComponentTest, FontRoundTripThroughAnotherComponent) {
  vcl::TFont font;
  font.SetName("Courier New");
  font.SetHeight(-16);
  font.SetPitch(vcl::fpFixed);
  font.SetColor(vcl::clNavy);
  font.SetStyle({vcl::fsBold, vcl::fsStrikeOut});
  V.SetFont("Tree\\Font", font);
  TProbe reader;
  reader.SetSubKey("App");
  vcl::TFont def;
  EXPECT_TRUE(reader.GetFont("Tree\\Font", def).SameAttributes(font));
}

TEST_F(ComponentTest, FontAndColorRoundTrip) {
  TControl saved;
  saved.Font().SetName("Arial");
  saved.Font().SetColor(vcl::clMaroon);
  saved.SetColor(vcl::clInfoBk);
  V.SetFontAndColor("MEMO_FAC", saved);

  TProbe reader;
  reader.SetSubKey("App");
  TControl loaded;
  reader.GetFontAndColor("MEMO_FAC", loaded);
  EXPECT_TRUE(loaded.Font().SameAttributes(saved.Font()));
  EXPECT_EQ(loaded.Color(), vcl::clInfoBk);
  EXPECT_NE(&loaded.Font(), &reader.Holder().Font());  // copied, not shared
  EXPECT_FALSE(reader.KeyOpen());
}

TEST_F(ComponentTest, GetFontAndColorOfNothingLeavesTheControl) {
  TControl control;
  control.Font().SetName("Mine");
  control.SetColor(vcl::clLime);
  // A fresh holder's colour is clBlack, so a copy made from the holder despite the missing value
  // would show up below as a lost clLime.
  V.GetFontAndColor("Missing", control);
  ASSERT_TRUE(Seed("App", "Empty", REG_BINARY, ""));
  V.GetFontAndColor("Empty", control);
  EXPECT_EQ(control.Font().Name(), "Mine");
  EXPECT_EQ(control.Color(), vcl::clLime);
}

TEST_F(ComponentTest, AMalformedValueLeavesTheControlUnchanged) {
  TControl control;
  control.SetColor(vcl::clLime);
  // Records are applied to the holder in stored order, and the control gets its copy only after
  // the whole value has loaded. Here Color sets the holder to clRed, then Oops raises, so the
  // control still has clLime.
  ASSERT_TRUE(Seed("App", "Bad", REG_BINARY,
                   HolderValue(Record("Color", Ident("clRed")) + Record("Oops", Int8(1)))));
  EXPECT_EQ(MessageOf([&] { V.GetFontAndColor("Bad", control); }),
            "Error reading TCompReg.Oops: Property does not exist");
  EXPECT_EQ(control.Color(), vcl::clLime);
  EXPECT_EQ(V.Holder().Color(), vcl::clRed);  // applied before the failure
  ASSERT_TRUE(Seed("App", "Str", REG_SZ, "x"));
  EXPECT_EQ(MessageOf([&] { V.GetFontAndColor("Str", control); }), "Invalid data type for 'Str'");
  EXPECT_FALSE(V.KeyOpen());
}

// A descendant's GetBinary and SetBinary serve the font methods too.
class TRecording : public TProbe {
 public:
  int Gets = 0;
  int Sets = 0;
  int32_t GetBinary(const std::string& AName, void* Buffer, int32_t BufSize) override {
    ++Gets;
    // Forwarding to the base keeps real storage behind the counters, so GetFont below finds the
    // value that SetFont wrote.
    return TProbe::GetBinary(AName, Buffer, BufSize);
  }
  void SetBinary(const std::string& AName, const void* Buffer, int32_t BufSize) override {
    ++Sets;
    TProbe::SetBinary(AName, Buffer, BufSize);
  }
};

TEST_F(StoreTest, FontMethodsGoThroughTheVirtualBinaryMethods) {
  TRecording v;
  vcl::TFont font, def;
  v.SetFont("F", font);
  // The whole holder value goes out in a single SetBinary call. The count would stay 0 if SetFont
  // wrote to the registry without the virtual method.
  EXPECT_EQ(v.Sets, 1);
  v.GetFont("F", def);
  EXPECT_EQ(v.Gets, 1);
  v.GetFont("Missing", def);
  EXPECT_EQ(v.Gets, 1);  // sized first: a missing value is never read
}

}  // namespace
}  // namespace vellum_test
