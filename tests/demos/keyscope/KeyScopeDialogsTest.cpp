// The two font buttons with their dialogs, answered by the test, the About box, and an
// exception from a handler reaching the error box while the program goes on.
#include <string>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTest>

#include <AboutPelton.h>

#include "KeyScopeFixture.h"

namespace keyscope_test {
namespace {

using namespace vcl;

std::optional<StoredValue> Setting(const std::string& name) {
  return ReadValue(Root::CurrentUser, kSettingsKey, name);
}

void SetDialogFont(QWidget* dialog) {
  QFont font(QStringLiteral("Liberation Mono"));
  font.setPixelSize(21);
  font.setItalic(true);
  dialog->setProperty("currentFont", font);
}

void SetDialogColour(QWidget* dialog) { dialog->setProperty("currentColor", QColor(0x80, 0, 0x80)); }

TEST_F(KeyScopeTest, TreeFontButtonStoresAConfirmedFontAtOnce) {
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
    TFont designed;
    designed.Assign(Form().Tree->Font());
    const int modals = ModalCount();
    Answer(confirm, SetDialogFont);
    QTest::mouseClick(Form().btnTreeFont->ButtonWidget(), Qt::LeftButton);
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
    DeleteValue(Root::CurrentUser, kSettingsKey, "MEMO_FAC");
    Start();
    TFont designedFont;
    designedFont.Assign(Form().Memo1->Font());
    const int modals = ModalCount();
    Answer(row.colour, SetDialogColour);
    Answer(row.font, SetDialogFont);
    QTest::mouseClick(Form().btnMemoFont->ButtonWidget(), Qt::LeftButton);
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
  std::vector<QRgb> opened;
  vcl::QueueModalAnswer([&](QWidget* dialog) {
    opened.push_back(dialog->property("currentColor").value<QColor>().rgb() & 0xFFFFFF);
    qobject_cast<QDialog*>(dialog)->reject();
  });
  QTest::mouseClick(Form().btnMemoFont->ButtonWidget(), Qt::LeftButton);
  EXPECT_EQ(opened, (std::vector<QRgb>{0x800080u}));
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
    bool modal = false, blocksMain = false;
    int boxesWhileShown = 0;
    QPointer<QWidget> shown;
    QWidget* main = Form().Widget();
    vcl::QueueModalAnswer([&](QWidget* box) {
      caption = vcl::FromQString(box->windowTitle());
      modal = QApplication::activeModalWidget() == box;
      blocksMain = QApplication::activeModalWidget() != nullptr && QApplication::activeModalWidget() != main;
      boxesWhileShown = AboutBoxes();
      shown = box;
      box->close();
    });
    QTest::mouseClick(Form().SpeedButton1->ButtonWidget(), Qt::LeftButton);
    EXPECT_EQ(caption, "About KeyScope");
    EXPECT_TRUE(modal);
    EXPECT_TRUE(blocksMain);
    EXPECT_EQ(boxesWhileShown, 1);
    // Freed as soon as it closed.
    EXPECT_EQ(AboutBoxes(), 0);
    EXPECT_TRUE(shown.isNull());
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
  EXPECT_TRUE(Form().Widget()->isVisible());
  // The next press works as usual.
  Display("Probe", "0");
  EXPECT_EQ(TreeLines(), tree);
  ClickNode(FindText("Where = here"));
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{"here"}));
}

}  // namespace
}  // namespace keyscope_test
