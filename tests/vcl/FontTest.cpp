/*
 * Pins down the font object's attributes: defaults, conversion between pixel height and point
 * size, name length, change notification, copying and comparison. Setters and Assign share one
 * rule, checked with a counting callback: a call signals when it really alters something and stays
 * silent otherwise. The style set is tested by itself at the end.
 */
#include <vcl/Graphics.h>

#include <string>

#include <gtest/gtest.h>

namespace {

using vcl::TFont;

// Size is derived from the height: 11 * 72 / 96 = 8.25, which rounds to 8.
TEST(TFont, Defaults) {
  TFont f;
  EXPECT_EQ(f.Name(), "MS Sans Serif");
  EXPECT_EQ(f.Height(), -11);
  EXPECT_EQ(f.Size(), 8);
  EXPECT_EQ(f.Pitch(), vcl::fpDefault);
  EXPECT_TRUE(f.Style().Empty());
  EXPECT_EQ(f.Color(), vcl::clWindowText);
}

// The two directions have separate tables because rounding keeps them from being exact inverses.
// Height -2 reads as size 1.5, rounded to 2, but setting size 2 gives 2.67 and so height -3.
// Halves go away from zero on both sides: height -14 is 10.5 and reads as 11, height 2 is -1.5 and
// reads as -2.
TEST(TFont, SizeAndHeightConvertWithRounding) {
  struct Row {
    int32_t height;
    int32_t size;  // the size that height reads as
  };
  // Size = -Height * 72 / 96, rounded half away from zero.
  const Row heights[] = {{-11, 8}, {-13, 10}, {-16, 12}, {-12, 9}, {-2, 2},  {-1, 1},
                         {0, 0},   {-3, 2},   {11, -8},  {2, -2},  {-10, 8}, {-14, 11}};
  for (const Row& row : heights) {
    SCOPED_TRACE("height " + std::to_string(row.height));
    TFont f;
    f.SetHeight(row.height);
    EXPECT_EQ(f.Size(), row.size);
  }
  // Height = -Size * 96 / 72, rounded half away from zero.
  const Row sizes[] = {{-11, 8}, {-13, 10}, {-16, 12}, {-12, 9}, {-1, 1},
                       {-3, 2},  {-15, 11}, {0, 0},    {11, -8}, {-96, 72}};
  for (const Row& row : sizes) {
    SCOPED_TRACE("size " + std::to_string(row.size));
    TFont f;
    f.SetSize(row.size);
    EXPECT_EQ(f.Height(), row.height);
  }
}

TEST(TFont, NameIsCutTo31Characters) {
  TFont f;
  const std::string name31(31, 'n');
  // 34 characters go in and the last three are dropped without an error.
  f.SetName(name31 + "xyz");
  EXPECT_EQ(f.Name(), name31);
  f.SetName("");
  EXPECT_EQ(f.Name(), "");
  f.SetName("Liberation Sans");
  EXPECT_EQ(f.Name(), "Liberation Sans");
}

TEST(TFont, OnChangeFollowsEveryRealChange) {
  TFont f;
  int changes = 0;
  f.SetOnChange([&] { ++changes; });
  f.SetColor(vcl::clRed);
  f.SetHeight(-20);
  f.SetName("Courier New");
  f.SetPitch(vcl::fpFixed);
  f.SetStyle({vcl::fsBold});
  // Size 12 means height -16, which differs from the -20 set above, so this counts as the sixth
  // change. Repeating it later yields -16 again and no signal.
  f.SetSize(12);
  EXPECT_EQ(changes, 6);
  f.SetColor(vcl::clRed);  // the same values again change nothing
  f.SetSize(12);
  f.SetName("Courier New");
  EXPECT_EQ(changes, 6);
}

TEST(TFont, AssignCopiesEveryAttributeAndSignalsOnce) {
  TFont source;
  source.SetColor(vcl::clNavy);
  source.SetHeight(-27);
  source.SetName("Liberation Mono");
  source.SetPitch(vcl::fpVariable);
  source.SetStyle({vcl::fsItalic, vcl::fsStrikeOut});
  TFont target;
  EXPECT_FALSE(target.SameAttributes(source));
  int changes = 0;
  target.SetOnChange([&] { ++changes; });
  // Five attributes differ, yet the callback runs once for the whole copy; a second Assign finds
  // nothing to alter and does not run it.
  target.Assign(source);
  EXPECT_TRUE(target.SameAttributes(source));
  EXPECT_EQ(target.Color(), vcl::clNavy);
  EXPECT_EQ(target.Height(), -27);
  EXPECT_EQ(target.Name(), "Liberation Mono");
  EXPECT_EQ(target.Pitch(), vcl::fpVariable);
  // The set is written in the other order here, as order plays no part in equality.
  EXPECT_EQ(target.Style(), (vcl::TFontStyles{vcl::fsStrikeOut, vcl::fsItalic}));
  EXPECT_EQ(changes, 1);
  target.Assign(source);
  EXPECT_EQ(changes, 1);
}

TEST(TFont, SameAttributesLooksAtEachAttribute) {
  TFont a;
  TFont b;
  EXPECT_TRUE(a.SameAttributes(b));
  b.SetStyle({vcl::fsUnderline});
  EXPECT_FALSE(a.SameAttributes(b));
  // Each difference is undone before the next is made, so that one attribute alone accounts for
  // each false result.
  b.SetStyle({});
  b.SetPitch(vcl::fpFixed);
  EXPECT_FALSE(a.SameAttributes(b));
  b.SetPitch(vcl::fpDefault);
  b.SetColor(vcl::clBlack);
  EXPECT_FALSE(a.SameAttributes(b));
}

TEST(TFont, AssignFromAnotherClassRaises) {
  TFont f;
  vcl::TStringList list;
  // A string list is accepted as an argument by type, so the mismatch shows at run time as an
  // exception.
  EXPECT_THROW(f.Assign(list), vcl::EConvertError);
}

TEST(TFontStyles, SetOperations) {
  vcl::TFontStyles s;
  EXPECT_TRUE(s.Empty());
  s.Include(vcl::fsUnderline).Include(vcl::fsBold);
  EXPECT_TRUE(s.Contains(vcl::fsBold));
  EXPECT_FALSE(s.Contains(vcl::fsItalic));
  // Two members make two set bits, 4 + 1 = 5, whatever the order of inclusion.
  EXPECT_EQ(s.Bits(), 0b0101);
  s.Exclude(vcl::fsBold);
  EXPECT_EQ(s, vcl::TFontStyles{vcl::fsUnderline});
}

}  // namespace
