// The two font buttons with their dialogs, answered by the test, the About box, and an
// exception from a handler reaching the error box while the program goes on.
#include <string>
#include <vector>

#include <AboutPelton.h>

#include "KeyScopeFixture.h"

namespace keyscope_test {
namespace {

using namespace vcl;

using namespace vcl::testing;

void SetDialogFont(TModalWindow& dialog) {
  TFont font;
  font.SetName("Courier New");
  font.SetHeight(-21);
  font.SetStyle({fsItalic});
  dialog.SelectFont(font);
}

void SetDialogColour(TModalWindow& dialog) { dialog.SelectColor(0x00800080); }

TEST_F(KeyScopeTest, TreeFontButtonStoresAConfirmedFontAtOnce) {
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
    TFont designed;
    designed.Assign(Form().Tree->Font());
    const int modals = ModalCount();
    Answer(confirm, SetDialogFont);
    Click(*Form().btnTreeFont);
    EXPECT_EQ(ModalCount(), modals + 1);
    // The dialog opened on the tree's font.
    EXPECT_TRUE(Form().dlgFont->Font().SameAttributes(confirm ? Form().Tree->Font() : designed));
    if (!confirm) {
      EXPECT_TRUE(Form().Tree->Font().SameAttributes(designed));
      EXPECT_FALSE(Setting("TREE_FONT"));
      continue;
    }
    EXPECT_TRUE(Form().Tree->Font().Style().Contains(fsItalic));
    EXPECT_FALSE(Form().Tree->Font().SameAttributes(designed));
    // Written before any close, and shown again by the next start.
    ASSERT_TRUE(Setting("TREE_FONT"));
    EXPECT_EQ(Setting("TREE_FONT")->type, vcl::regapi::REG_BINARY);
    TFont chosen;
    chosen.Assign(Form().Tree->Font());
    Stop();
    Start();
    EXPECT_TRUE(Form().Tree->Font().SameAttributes(chosen));
  }
}

struct MemoRow {
  const char* name;
  bool colour;  // the colour dialog confirmed
  bool font;    // the font dialog confirmed (asked only after a confirmed colour)
};

TEST_F(KeyScopeTest, MemoFontButtonAsksColourThenFont) {
  const MemoRow rows[] = {
      {"colour cancelled", false, false},
      // The font dialog is not asked at all: its answer stays in the queue.
      {"colour cancelled, font would be confirmed", false, true},
      {"colour confirmed, font cancelled", true, false},
      {"both confirmed", true, true},
  };
  for (const MemoRow& row : rows) {
    SCOPED_TRACE(row.name);
    Stop();
    DeleteValue(Root::CurrentUser, SettingsKey, "MEMO_FAC");
    Start();
    TFont designedFont;
    designedFont.Assign(Form().Memo1->Font());
    const int modals = ModalCount();
    Answer(row.colour, SetDialogColour);
    Answer(row.font, SetDialogFont);
    Click(*Form().btnMemoFont);
    EXPECT_EQ(ModalCount(), modals + (row.colour ? 2 : 1));
    EXPECT_EQ(QueuedModalAnswers(), row.colour ? 0 : 1);
    ClearModalAnswers();
    if (!row.colour) {
      EXPECT_EQ(Form().Memo1->Color(), clNavy);
      EXPECT_TRUE(Form().Memo1->Font().SameAttributes(designedFont));
      EXPECT_FALSE(Setting("MEMO_FAC"));
      continue;
    }
    const TColor purple = 0x00800080;
    EXPECT_EQ(Form().Memo1->Color(), purple);
    EXPECT_EQ(Form().Memo1->Font().SameAttributes(designedFont), !row.font);
    EXPECT_EQ(Form().Memo1->Font().Style().Contains(fsItalic), row.font);
    ASSERT_TRUE(Setting("MEMO_FAC"));
    // The next start shows what was written: the colour, and the font as it then was.
    TFont shownFont;
    shownFont.Assign(Form().Memo1->Font());
    Stop();
    Start();
    EXPECT_EQ(Form().Memo1->Color(), purple);
    EXPECT_TRUE(Form().Memo1->Font().SameAttributes(shownFont));
  }
  // The colour dialog opens on the memo's colour.
  std::vector<TColor> opened;
  QueueModalAnswer([&](TModalWindow& dialog) {
    opened.push_back(dialog.SelectedColor());
    dialog.Reject();
  });
  Click(*Form().btnMemoFont);
  EXPECT_EQ(opened, (std::vector<TColor>{0x00800080}));
}

TEST_F(KeyScopeTest, MemoFontDialogChangesTheTextColour) {
  // The font dialog opens on the memo's white text; the user picks yellow.
  TColor opened = clNone;
  Answer(true);  // the background colour as it is
  Answer(true, [&](TModalWindow& dialog) {
    opened = dialog.SelectedColor();
    dialog.SelectColor(clYellow);
  });
  Click(*Form().btnMemoFont);
  EXPECT_EQ(opened, clWhite);
  EXPECT_EQ(Form().Memo1->Font().Color(), clYellow);
  EXPECT_EQ(ShownFontColor(*Form().Memo1), clYellow);
  // Kept with the background colour, and shown again by the next start.
  Stop();
  Start();
  EXPECT_EQ(Form().Memo1->Font().Color(), clYellow);
  EXPECT_EQ(Form().Memo1->Color(), clNavy);
}

int AboutBoxes() {
  int count = 0;
  for (int i = 0; i < Application->ComponentCount(); ++i)
    if (dynamic_cast<TfrmAboutPelton*>(Application->Components(i))) ++count;
  return count;
}

TEST_F(KeyScopeTest, AboutButtonShowsANewModalBoxEachTimeAndFreesIt) {
  EXPECT_EQ(AboutBoxes(), 0);  // never made at start
  for (int click = 1; click <= 2; ++click) {
    SCOPED_TRACE("click " + std::to_string(click));
    std::string caption;
    bool modal = false, isAboutBox = false;
    int boxesWhileShown = 0;
    QueueModalAnswer([&](TModalWindow& box) {
      caption = box.Caption();
      modal = box.BlocksOtherWindows();
      isAboutBox = dynamic_cast<TfrmAboutPelton*>(box.Form()) != nullptr;
      boxesWhileShown = AboutBoxes();
      box.Reject();
    });
    Click(*Form().SpeedButton1);
    EXPECT_EQ(caption, "About KeyScope");
    EXPECT_TRUE(modal);
    EXPECT_TRUE(isAboutBox);
    EXPECT_EQ(boxesWhileShown, 1);
    // Freed as soon as it closed.
    EXPECT_EQ(AboutBoxes(), 0);
  }
}

TEST_F(KeyScopeTest, ExceptionFromAHandlerIsShownAndTheProgramGoesOn) {
  WriteSz(Root::CurrentUser, "Probe", "Where", "here");
  Display("Probe", "0");
  const std::vector<std::string> tree = TreeLines();
  std::string shown;
  AnswerErrorBox(&shown);
  Display("Probe", "abc");
  EXPECT_EQ(shown, "'abc' is not a valid integer value.");
  EXPECT_EQ(Application->LastException().Message, "'abc' is not a valid integer value.");
  EXPECT_EQ(TreeLines(), tree);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_TRUE(Showing(Form()));
  // The next press works as usual.
  Display("Probe", "0");
  EXPECT_EQ(TreeLines(), tree);
  ClickNode(FindText("Where = here"));
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{"here"}));
}

}  // namespace
}  // namespace keyscope_test
