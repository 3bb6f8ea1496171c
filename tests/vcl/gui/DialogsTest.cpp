// The font dialog's colour choice, played through the test-support interface: it opens on the
// font's colour, offers the sixteen colours, and returns the one chosen in the font.
#include <string>
#include <vector>

#include <vcl/gui/Dialogs.h>

#include "GuiFixture.h"

namespace {

using namespace vcl;
using namespace vcl::testing;

using DialogsTest = gui_test::GuiFixture;

const TColor Sixteen[] = {clBlack, clMaroon,  clGreen,  clOlive, clNavy, clPurple,
                          clTeal,  clGray,    clSilver, clRed,   clLime, clYellow,
                          clBlue,  clFuchsia, clAqua,   clWhite};

TEST_F(DialogsTest, FontDialogOpensOnTheFontsColour) {
  for (TColor colour : {clWhite, clNavy, clRed, clWindowText}) {
    SCOPED_TRACE(colour);
    TFontDialog dialog(&App());
    dialog.Font().SetName("Courier New");
    dialog.Font().SetHeight(-13);
    dialog.Font().SetColor(colour);
    TColor shown = clNone;
    TFont shownFont;
    QueueModalAnswer([&](TModalWindow& modal) {
      shown = modal.SelectedColor();
      modal.GetSelectedFont(shownFont);
      modal.Reject();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(shown, ColorToRGB(colour));
    EXPECT_EQ(shownFont.Color(), ColorToRGB(colour));
    EXPECT_EQ(dialog.Font().Color(), colour);
  }
}

TEST_F(DialogsTest, FontDialogOffersTheSixteenColours) {
  TFontDialog dialog(&App());
  dialog.Font().SetColor(clBlack);
  std::vector<TColor> chosen;
  QueueModalAnswer([&](TModalWindow& modal) {
    for (TColor colour : Sixteen) {
      modal.SelectColor(colour);
      chosen.push_back(modal.SelectedColor());
    }
    // A colour the box does not list cannot be chosen: the box stays on the last one.
    modal.SelectColor(0x00123456);
    chosen.push_back(modal.SelectedColor());
    modal.Reject();
  });
  EXPECT_FALSE(dialog.Execute());
  std::vector<TColor> expected(std::begin(Sixteen), std::end(Sixteen));
  expected.push_back(clWhite);
  EXPECT_EQ(chosen, expected);
}

struct ChoiceRow {
  const char* name;
  TColor before;
  TColor picked;  // clNone: the user leaves the colour alone
  bool confirm;
  TColor after;
};

TEST_F(DialogsTest, FontDialogReturnsTheChosenColourInTheFont) {
  const ChoiceRow rows[] = {
      {"picked and confirmed", clWhite, clMaroon, true, clMaroon},
      {"picked and cancelled", clWhite, clMaroon, false, clWhite},
      // The colour shown for a system colour, kept, keeps the system colour.
      {"left alone", clWindowText, clNone, true, clWindowText},
      {"a system colour replaced", clWindowText, clTeal, true, clTeal},
  };
  for (const ChoiceRow& row : rows) {
    SCOPED_TRACE(row.name);
    TFontDialog dialog(&App());
    dialog.Font().SetName("Times New Roman");
    dialog.Font().SetHeight(-16);
    dialog.Font().SetColor(row.before);
    QueueModalAnswer([&](TModalWindow& modal) {
      if (row.picked != clNone) modal.SelectColor(row.picked);
      if (row.confirm)
        modal.Accept();
      else
        modal.Reject();
    });
    EXPECT_EQ(dialog.Execute(), row.confirm);
    EXPECT_EQ(dialog.Font().Color(), row.after);
    // The rest of the font is as it was.
    EXPECT_EQ(dialog.Font().Name(), "Times New Roman");
    EXPECT_EQ(dialog.Font().Height(), -16);
  }
}

TEST_F(DialogsTest, FontDialogWithoutEffectsHasNoColourChoice) {
  TFontDialog dialog(&App());
  dialog.SetOptions({});
  dialog.Font().SetColor(clBlue);
  TColor shown = clBlack;
  QueueModalAnswer([&](TModalWindow& modal) {
    shown = modal.SelectedColor();
    modal.SelectColor(clRed);
    modal.Accept();
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(shown, clNone);
  EXPECT_EQ(dialog.Font().Color(), clBlue);
}

}  // namespace
