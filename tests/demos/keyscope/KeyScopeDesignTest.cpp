// The window as designed: place, size, caption, every control's parent, bounds, font, colour
// and tab order, the components' settings, and the three glyphs.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>


#include <vcl/gui/Buttons.h>

#include "KeyScopeFixture.h"
#include "KeyScopeGlyphs.h"

namespace keyscope_test {
namespace {

using namespace vcl;

// The fixture has already made and shown the form over an empty store, so these are values no
// stored setting has changed. The client area is 8 pixels narrower and 27 shorter than the window
// (560 to 552, 500 to 473), and the bounds in the next test build on it.
TEST_F(KeyScopeTest, WindowHasItsDesignPlaceSizeAndCaption) {
  TfrmKeyScopeMain& f = Form();
  EXPECT_EQ(f.Name(), "frmKeyScopeMain");
  EXPECT_EQ(f.Caption(), "KeyScope (demo using TVellum)");
  EXPECT_EQ(f.Left(), 388);
  EXPECT_EQ(f.Top(), 39);
  EXPECT_EQ(f.Width(), 560);
  EXPECT_EQ(f.Height(), 500);
  EXPECT_EQ(f.ClientWidth(), 552);
  EXPECT_EQ(f.ClientHeight(), 473);
  EXPECT_EQ(f.Font().Name(), "MS Sans Serif");
  EXPECT_EQ(f.Font().Height(), -11);
  EXPECT_EQ(f.Font().Color(), clWindowText);
  EXPECT_TRUE(f.ShowHint());
  EXPECT_EQ(Application->MainForm(), &f);
}

// Left and top are relative to the parent: btnDisplay at 16, 16 is measured from Panel1's corner.
// Tab orders count separately within each parent, so 0 to 2 occur on the form and 0 to 4 on
// Panel1.
struct ControlRow {
  const char* name;
  const char* parent;  // "form" or "Panel1"
  int32_t left, top, width, height;
  int32_t tabOrder;  // -1: the control takes no part in the Tab order
};

TEST_F(KeyScopeTest, ControlsSitWhereTheDesignPutsThem) {
  // The first three rows fill the client area without a gap: 81 for the panel, 287 for the tree
  // and 105 for the memo add up to 473, each top being the sum of the heights above it.
  const ControlRow rows[] = {
      {"Panel1", "form", 0, 0, 552, 81, 2},
      {"Tree", "form", 0, 81, 552, 287, 0},
      {"Memo1", "form", 0, 368, 552, 105, 1},
      {"btnDisplay", "Panel1", 16, 16, 145, 41, 0},
      {"Label1", "Panel1", 176, 18, 68, 16, -1},
      {"edLevels", "Panel1", 247, 16, 17, 30, 4},
      {"udLevels", "Panel1", 264, 16, 15, 30, 3},
      {"cbHKEY", "Panel1", 288, 16, 217, 21, 2},
      {"btnTreeFont", "Panel1", 168, 40, 30, 30, -1},
      {"btnMemoFont", "Panel1", 199, 40, 30, 30, -1},
      {"Label2", "Panel1", 234, 50, 49, 16, -1},
      {"edSubKey", "Panel1", 288, 48, 217, 21, 1},
      {"SpeedButton1", "Panel1", 512, 24, 30, 30, -1},
  };
  for (const ControlRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The cast gives null both for a missing name and for a component that is no control; the
    // assertion then ends the test before the null is used.
    auto* control = dynamic_cast<TControl*>(Form().FindComponent(row.name));
    ASSERT_NE(control, nullptr);
    // The cast to TWinControl gives both branches of the conditional a common pointer type.
    const TWinControl* expectedParent =
        std::string(row.parent) == "form" ? static_cast<TWinControl*>(&Form()) : Form().Panel1;
    EXPECT_EQ(control->Parent(), expectedParent);
    EXPECT_EQ(control->Left(), row.left);
    EXPECT_EQ(control->Top(), row.top);
    EXPECT_EQ(control->Width(), row.width);
    EXPECT_EQ(control->Height(), row.height);
    if (row.tabOrder >= 0) {
      EXPECT_EQ(control->TabOrder(), row.tabOrder);
    }
  }
  // With the panel at the top and the memo at the bottom, the tree takes what is left, so a
  // changed panel or memo height also changes the tree's row above.
  EXPECT_EQ(Form().Panel1->Align(), alTop);
  EXPECT_EQ(Form().Memo1->Align(), alBottom);
  EXPECT_EQ(Form().Tree->Align(), alClient);
}

// Heights are written here as positive pixels and negated in the comparison, because a negative
// Height in the VCL means character height without internal leading: 16 is checked as -16.
struct FontRow {
  const char* name;
  const char* font;
  int32_t height;  // character height in pixels
  TColor colour;
  bool bold;
};

TEST_F(KeyScopeTest, ControlsCarryTheirDesignFonts) {
  const FontRow rows[] = {
      {"Tree", "Times New Roman", 16, clBlack, false},
      {"Memo1", "Courier New", 13, clWhite, false},
      {"btnDisplay", "MS Sans Serif", 16, clBlue, true},
      {"Label1", "MS Sans Serif", 13, clBlack, false},
      {"edLevels", "Times New Roman", 19, clBlack, true},
      {"Label2", "MS Sans Serif", 13, clBlack, false},
      // Without a font of their own they show the window's.
      {"edSubKey", "MS Sans Serif", 11, clWindowText, false},
      {"cbHKEY", "MS Sans Serif", 11, clWindowText, false},
  };
  for (const FontRow& row : rows) {
    SCOPED_TRACE(row.name);
    auto* control = dynamic_cast<TControl*>(Form().FindComponent(row.name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Font().Name(), row.font);
    EXPECT_EQ(control->Font().Height(), -row.height);
    EXPECT_EQ(control->Font().Color(), row.colour);
    EXPECT_EQ(control->Font().Style().Contains(fsBold), row.bold);
  }
  EXPECT_EQ(Form().Memo1->Color(), clNavy);
}

TEST_F(KeyScopeTest, ControlSettingsFollowTheDesign) {
  TfrmKeyScopeMain& f = Form();
  EXPECT_EQ(f.Panel1->Caption(), " ");
  EXPECT_EQ(f.btnDisplay->Caption(), "Display Registry");
  EXPECT_EQ(f.Label1->Caption(), "MaxLevels:");
  EXPECT_EQ(f.Label2->Caption(), "Subkey:");
  EXPECT_EQ(f.edLevels->Text(), "9");
  EXPECT_EQ(f.edSubKey->Text(), "software\\pelton\\tvellum");

  EXPECT_TRUE(f.Tree->ReadOnly());
  EXPECT_TRUE(f.Tree->ShowButtons());
  EXPECT_TRUE(f.Tree->ShowLines());
  EXPECT_TRUE(f.Tree->ShowRoot());
  EXPECT_FALSE(f.Tree->HideSelection());
  EXPECT_EQ(f.Tree->Indent(), 19);
  EXPECT_FALSE(f.Tree->ShowHint());

  EXPECT_EQ(f.Memo1->ScrollBars(), ssVertical);
  EXPECT_TRUE(f.Memo1->WordWrap());
  EXPECT_FALSE(f.Memo1->ReadOnly());

  EXPECT_EQ(f.udLevels->Associate(), f.edLevels);
  EXPECT_EQ(f.udLevels->Min(), 1);
  EXPECT_EQ(f.udLevels->Max(), 9);
  EXPECT_EQ(f.udLevels->Position(), 9);
  EXPECT_FALSE(f.udLevels->Thousands());
  EXPECT_FALSE(f.udLevels->Wrap());

  EXPECT_EQ(f.cbHKEY->Style(), csDropDown);
  ASSERT_EQ(f.cbHKEY->Items().Count(), 5);
  const char* roots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                         "HKEY_USERS", "HKEY_CURRENT_CONFIG"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.cbHKEY->Items().Strings(i), roots[i]);
  EXPECT_EQ(f.cbHKEY->ItemHeight(), 13);

  EXPECT_EQ(f.btnTreeFont->Hint(), "Change tree font");
  EXPECT_EQ(f.btnMemoFont->Hint(), "Change memo font");
  EXPECT_EQ(f.SpeedButton1->Hint(), "About KeyScope");
  // The labels name the edits they stand by.
  EXPECT_EQ(f.Label1->FocusControl(), f.edLevels);
  EXPECT_EQ(f.Label2->FocusControl(), f.edSubKey);

  EXPECT_EQ(f.dlgFont->MinFontSize(), 0);
  EXPECT_EQ(f.dlgFont->MaxFontSize(), 0);
  EXPECT_TRUE(f.dlgColor->Options().Contains(cdAnyColor));

  EXPECT_EQ(f.Vellum1->RootKey(), vellum::RKEY_CURRENT_USER);
  EXPECT_EQ(f.Vellum1->SubKey(), SettingsKey);
  EXPECT_FALSE(f.Vellum1->OnGetAll());
  EXPECT_EQ(f.Vellum2->SubKey(), "");
  EXPECT_EQ(f.Vellum2->StringsRevision(), vellum::srEarlier);
  EXPECT_TRUE(f.Vellum2->OnBeforeGetAll() && f.Vellum2->OnGetAll() &&
              f.Vellum2->OnGetAllNewLevel() && f.Vellum2->OnAfterGetAll());
}

// The name of the form's control that has the keyboard focus; "(none)" where none has it.
std::string FocusedName(TfrmKeyScopeMain& f) {
  for (int i = 0; i < f.ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(f.Components(i));
    if (control && vcl::testing::HasFocus(*control)) return control->Name();
  }
  return vcl::testing::HasFocus(f) ? f.Name() : "(none)";
}

TEST_F(KeyScopeTest, TabWalksTheControlsAUserCanUseInTheDesignOrder) {
  TfrmKeyScopeMain& f = Form();
  // The up-down's arrows and the speed buttons work with the mouse; the edit beside the
  // up-down takes its arrow keys. Panels and labels are no stops.
  const std::vector<std::string> expected = {"Memo1",    "btnDisplay", "edSubKey", "cbHKEY",
                                             "edLevels", "Tree",       "Memo1"};
  ASSERT_TRUE(vcl::testing::WaitUntil([&] { return FocusedName(f) == "Tree"; }))
      << "the focus starts on " << FocusedName(f);
  std::vector<std::string> walked;
  for (size_t i = 0; i < expected.size(); ++i) {
    auto* focused = dynamic_cast<TWinControl*>(f.FindComponent(FocusedName(f)));
    if (!focused) break;
    vcl::testing::PressKey(*focused, vcl::testing::TKey::Tab);
    walked.push_back(FocusedName(f));
  }
  EXPECT_EQ(walked, expected);
}

TEST_F(KeyScopeTest, TheFocusComesBackWhereItWasWhenADialogCloses) {
  TfrmKeyScopeMain& f = Form();
  struct Row {
    const char* name;
    TControl* button;
  } rows[] = {{"the About box", f.SpeedButton1},
              {"the tree's font dialog", f.btnTreeFont},
              {"the memo's colour dialog", f.btnMemoFont}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    f.cbHKEY->SetFocus();
    ASSERT_EQ(FocusedName(f), "cbHKEY");
    vcl::testing::QueueModalAnswer([](vcl::testing::TModalWindow& modal) { modal.Reject(); });
    vcl::testing::Click(*row.button);
    EXPECT_TRUE(vcl::testing::WaitUntil([&] { return FocusedName(f) == "cbHKEY"; }, 1000))
        << "the focus is on " << FocusedName(f);
  }
}

// Where two pictures of one size differ: the count of pixels and the rectangle around them.
std::string Differences(const TBitmap& a, const TBitmap& b) {
  int count = 0, left = a.Width(), top = a.Height(), right = -1, bottom = -1;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      if (a.Pixel(x, y) == b.Pixel(x, y)) continue;
      ++count;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  if (count == 0) return "none";
  return std::to_string(count) + " pixels in " + std::to_string(left) + "," + std::to_string(top) +
         " to " + std::to_string(right) + "," + std::to_string(bottom);
}

struct SizeRow {
  const char* name;
  int32_t width, height;
};

TEST_F(KeyScopeTest, AResizedWindowShowsWhatAFreshOneOfThatSizeShows) {
  const SizeRow rows[] = {{"wider and taller", 700, 560}, {"narrower and shorter", 470, 430}};
  for (const SizeRow& row : rows) {
    SCOPED_TRACE(row.name);
    Stop();
    DeleteValue(Root::CurrentUser, SettingsKey, "FORMPLACE");
    Start();
    vcl::testing::Wait(50);
    Form().SetBounds(Form().Left(), Form().Top(), row.width, row.height);
    vcl::testing::Wait(50);
    const TBitmap resized = vcl::testing::Capture(Form());
    // The close keeps the size; the next start opens at it.
    Restart();
    vcl::testing::Wait(50);
    ASSERT_EQ(Form().Width(), row.width);
    ASSERT_EQ(Form().Height(), row.height);
    const TBitmap fresh = vcl::testing::Capture(Form());
    ASSERT_EQ(resized.Width(), fresh.Width());
    ASSERT_EQ(resized.Height(), fresh.Height());
    EXPECT_EQ(Differences(resized, fresh), "none");
  }
}

// The position starts at its maximum of 9, so the first step up must leave the text alone. Each
// expectation depends on the steps before it.
TEST_F(KeyScopeTest, UpDownArrowsWriteTheLevelIntoTheEditWithinOneToNine) {
  TfrmKeyScopeMain& f = Form();
  f.udLevels->Step(+1);  // no wrap from 9 to 1
  EXPECT_EQ(f.edLevels->Text(), "9");
  f.udLevels->Step(-1);
  EXPECT_EQ(f.edLevels->Text(), "8");
  // From 8, ten steps down would reach -2; the minimum holds the text at "1".
  for (int i = 0; i < 10; ++i) f.udLevels->Step(-1);
  EXPECT_EQ(f.edLevels->Text(), "1");
}

// The order is compared index by index, so a component added, removed or moved in the form needs
// the same change in this list and in the count.
TEST_F(KeyScopeTest, ComponentsAreOwnedByTheFormInTheirDeclaredOrder) {
  const char* names[] = {"Vellum1",  "Tree",        "Memo1",       "Panel1",   "btnDisplay",
                         "edSubKey", "cbHKEY",      "udLevels",    "edLevels", "Label1",
                         "Label2",   "btnMemoFont", "btnTreeFont", "dlgFont",  "dlgColor",
                         "Vellum2",  "SpeedButton1"};
  // Guards the loop, which reads exactly 17 components.
  ASSERT_EQ(Form().ComponentCount(), 17);
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(Form().Components(i)->Name(), names[i]) << "component " << i;
}

// The colours that occur in an image, apart from the background.
std::vector<TColor> Colours(const TBitmap& image, int x0, int width) {
  // Each colour is listed once, in the order a row-by-row scan from the top meets it. Olive is
  // left out, so an empty result means nothing is drawn in those columns. The range x0 to x0 +
  // width - 1 must lie inside the image.
  std::vector<TColor> seen;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = x0; x < x0 + width; ++x) {
      const TColor c = image.Pixel(x, y);
      if (c != clOlive && std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
  return seen;
}

bool Has(const std::vector<TColor>& colours, TColor c) {
  return std::find(colours.begin(), colours.end(), c) != colours.end();
}

// Drawing letters needs the window system (its fonts), not the window.
class KeyScopeGlyphs : public ::testing::Test {
 protected:
  // A new application object for each test, without a form or a store; the glyph functions are
  // called only after it exists.
  void SetUp() override { FApplication = std::make_unique<TApplication>(); }
  std::unique_ptr<TApplication> FApplication;
};

TEST_F(KeyScopeGlyphs, AreTwentyFourBitStripsOnOliveWithOliveBottomRow) {
  // A strip holds count square cells side by side, each size pixels on a side: the tree font glyph
  // is 2 times 16, so 32 wide and 16 high.
  struct Row {
    const char* name;
    TBitmap image;
    int size, count;
  } rows[] = {{"tree font", keyscope::TreeFontGlyph(), 16, 2},
              {"memo font", keyscope::MemoFontGlyph(), 24, 1},
              {"about", keyscope::InfoGlyph(), 20, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.image.Width(), row.size * row.count);
    EXPECT_EQ(row.image.Height(), row.size);
    // The bottom-left pixel gives the transparent colour, and it must be the background.
    EXPECT_EQ(GlyphTransparentColor(row.image), clOlive);
    // Cell i starts at column i * size, so the second "about" cell covers columns 20 to 39. Each
    // cell is checked alone, so one blank cell cannot hide behind a drawn one.
    for (int i = 0; i < row.count; ++i)
      EXPECT_FALSE(Colours(row.image, i * row.size, row.size).empty());
  }
}

// In a strip of two cells the second is the greyed picture. For the tree font that is columns 16
// to 31, where the black of the first cell must be gone and grey present.
TEST_F(KeyScopeGlyphs, ShowTheirLettersInTheirColours) {
  const TBitmap tree = keyscope::TreeFontGlyph();
  EXPECT_TRUE(Has(Colours(tree, 0, 16), clBlack));
  const auto greyed = Colours(tree, 16, 16);
  EXPECT_FALSE(Has(greyed, clBlack));
  EXPECT_TRUE(Has(greyed, clGray));

  const auto memo = Colours(keyscope::MemoFontGlyph(), 0, 24);
  EXPECT_TRUE(Has(memo, clRed));
  EXPECT_TRUE(Has(memo, clBlue));
  EXPECT_TRUE(Has(memo, clGray));

  // The greyed cell is tested here only for the absence of blue; the previous test already
  // requires that it is not blank.
  const TBitmap info = keyscope::InfoGlyph();
  EXPECT_TRUE(Has(Colours(info, 0, 20), clBlue));
  EXPECT_TRUE(Has(Colours(info, 0, 20), clWhite));
  EXPECT_FALSE(Has(Colours(info, 20, 20), clBlue));
}

// NumGlyphs must match the strip's cell count, or the button would cut the bitmap in the wrong
// places: 2 for the 32 and 40 pixel strips, 1 for the 24 pixel one.
TEST_F(KeyScopeTest, SpeedButtonsCarryTheGlyphs) {
  EXPECT_EQ(Form().btnTreeFont->NumGlyphs(), 2);
  EXPECT_EQ(Form().btnTreeFont->Glyph(), keyscope::TreeFontGlyph());
  EXPECT_EQ(Form().btnMemoFont->NumGlyphs(), 1);
  EXPECT_EQ(Form().btnMemoFont->Glyph(), keyscope::MemoFontGlyph());
  EXPECT_EQ(Form().SpeedButton1->NumGlyphs(), 2);
  EXPECT_EQ(Form().SpeedButton1->Glyph(), keyscope::InfoGlyph());
}

}  // namespace
}  // namespace keyscope_test
