// The smaller controls on Qt: Alt and a button's underlined letter, the glyph as the tool
// button's icon, hints as tool tips, the memo's redraw and scroll bars, a label's text.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "QtImpl.h"

#include "GuiTest.h"

namespace {

// Tests add controls to the form with Make and call ShowForm only when they send keys or clicks or
// need a live window; properties that reach the widget at once are checked without showing it.
class ControlsQtTest : public gui_test::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    form = App().CreateForm<vcl::TForm>();
    form->SetBounds(10, 10, 500, 400);
  }
  // Waits until the window is active, because Qt delivers shortcuts such as Alt+L only within the
  // active window.
  void ShowForm() {
    form->Show();
    QApplication::setActiveWindow(vcl::WidgetOf(form));
    ASSERT_TRUE(QTest::qWaitForWindowActive(vcl::WidgetOf(form)));
  }
  // T needs a constructor that takes the form as owner. Owner and parent are set separately: the
  // owner frees the control, the parent is the window it appears in.
  template <class T>
  T* Make() {
    T* control = new T(form);  // owned by the form
    control->SetParent(form);
    return control;
  }
  vcl::TForm* form = nullptr;
};

TEST_F(ControlsQtTest, AltAndTheUnderlinedLetterPressTheButton) {
  auto* start = Make<vcl::TButton>();
  auto* list = Make<vcl::TButton>();
  start->SetCaption("&Start");
  list->SetCaption("Show Traffic &List");
  list->SetTop(40);
  // The tags tell the buttons apart in pressed: 0 for start, 1 for list. Alt+L followed by Alt+S
  // must therefore give {1, 0}.
  start->SetTag(0);
  list->SetTag(1);
  std::vector<intptr_t> pressed;
  for (vcl::TButton* b : {start, list}) {
    // The handler finds its button through Sender rather than b, because b no longer exists when
    // the clicks arrive.
    b->SetOnClick([&](vcl::TObject* Sender) {
      pressed.push_back(dynamic_cast<vcl::TButton*>(Sender)->Tag());
    });
  }
  ShowForm();
  // Qt shows the press for a moment before the click, as Windows does.
  QTest::keyClick(vcl::WidgetOf(form), Qt::Key_L, Qt::AltModifier);
  // The click comes some time after keyClick returns, so the first press is awaited before the
  // second key is sent; this also keeps the order in pressed certain.
  ASSERT_TRUE(WaitFor([&] { return pressed.size() == 1; }));
  QTest::keyClick(vcl::WidgetOf(form), Qt::Key_S, Qt::AltModifier);
  ASSERT_TRUE(WaitFor([&] { return pressed.size() == 2; }));
  EXPECT_EQ(pressed, (std::vector<intptr_t>{1, 0}));
  start->SetCaption("&Stop");
  EXPECT_EQ(start->Caption(), "&Stop");
  // Click runs the handler before it returns, so no wait is needed here. The new caption leaves
  // the tag alone, hence 0 again.
  start->Click();
  EXPECT_EQ(pressed.back(), 0);
  EXPECT_EQ(pressed.size(), 3u);
}

TEST_F(ControlsQtTest, GlyphBottomLeftColourIsTransparent) {
  // The strip holds two images of 20 by 20 side by side. Column 28 is column 8 of the second image
  // (20 + 8), so both lines are found at x = 8 once the images are cut apart.
  vcl::TBitmap strip = vcl::GlyphCanvas(40, 20);
  for (int y = 5; y < 15; ++y) {
    strip.SetPixel(8, y, vcl::clWhite);  // normal image
    strip.SetPixel(28, y, vcl::clGray);  // greyed image
  }
  EXPECT_EQ(vcl::GlyphTransparentColor(strip), vcl::clOlive);
  const QImage normal = vcl::GlyphImage(strip, 2, 0).toImage();
  const QImage greyed = vcl::GlyphImage(strip, 2, 1).toImage();
  ASSERT_EQ(normal.size(), QSize(20, 20));
  // Pixel (0, 19) is the bottom left corner that names the transparent colour; (15, 3) is
  // background elsewhere, which must turn transparent as well.
  EXPECT_EQ(qAlpha(normal.pixel(0, 19)), 0);
  EXPECT_EQ(qAlpha(normal.pixel(15, 3)), 0);
  EXPECT_EQ(normal.pixelColor(8, 10), QColor(Qt::white));
  EXPECT_EQ(greyed.pixelColor(8, 10), QColor(128, 128, 128));
  // With two images the valid indexes are 0 and 1. An index past the end and an empty bitmap both
  // give a null picture.
  EXPECT_TRUE(vcl::GlyphImage(strip, 2, 2).isNull());
  EXPECT_TRUE(vcl::GlyphImage(vcl::TBitmap(), 1, 0).isNull());

  auto* button = Make<vcl::TSpeedButton>();
  button->SetBounds(488, 8, 30, 30);
  button->SetNumGlyphs(2);
  button->SetGlyph(strip);
  button->SetHint("About");
  form->SetShowHint(true);
  // The icon has the size of one image, neither the 40 by 20 strip nor the 30 by 30 button.
  EXPECT_EQ(vcl::ButtonWidget(button)->iconSize(), QSize(20, 20));
  EXPECT_FALSE(vcl::ButtonWidget(button)->icon().isNull());
  EXPECT_EQ(vcl::ButtonWidget(button)->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(vcl::WidgetOf(button)->toolTip(), "About");
  int clicks = 0;
  button->SetOnClick([&](vcl::TObject*) { ++clicks; });
  ShowForm();
  QTest::mouseClick(vcl::WidgetOf(button), Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsQtTest, HintsShowOnlyWhereShowHintHolds) {
  auto* edit = Make<vcl::TEdit>();
  edit->SetHint("Change tree font");
  EXPECT_EQ(vcl::WidgetOf(edit)->toolTip(), "");
  // The edit follows the form's setting until it gets one of its own: the stored hint appears as
  // soon as the form allows hints, and the edit's own false later wins although the form still
  // says true.
  form->SetShowHint(true);
  EXPECT_TRUE(edit->ShowHint());
  EXPECT_EQ(vcl::WidgetOf(edit)->toolTip(), "Change tree font");
  edit->SetShowHint(false);
  EXPECT_EQ(vcl::WidgetOf(edit)->toolTip(), "");
}

TEST_F(ControlsQtTest, MemoUpdatesBatchTheRedraw) {
  auto* memo = Make<vcl::TMemo>();
  ShowForm();
  memo->Lines().BeginUpdate();
  EXPECT_FALSE(vcl::MemoWidget(memo)->updatesEnabled());
  for (int i = 0; i < 100; ++i) memo->Lines().Add("0000  00 01 02 03");
  // The inner pair takes the nesting from 1 to 2 and back to 1, so the widget must stay frozen;
  // the last EndUpdate brings it to 0 and turns drawing on again.
  memo->Lines().BeginUpdate();
  memo->Lines().EndUpdate();
  EXPECT_FALSE(vcl::MemoWidget(memo)->updatesEnabled()) << "updates nest";
  memo->Lines().EndUpdate();
  EXPECT_TRUE(vcl::MemoWidget(memo)->updatesEnabled());
  EXPECT_EQ(memo->Lines().Count(), 100);
}

TEST_F(ControlsQtTest, MemoSettings) {
  auto* memo = Make<vcl::TMemo>();
  memo->SetScrollBars(vcl::ssVertical);
  memo->SetWordWrap(true);
  memo->SetColor(vcl::clNavy);
  EXPECT_EQ(vcl::MemoWidget(memo)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(vcl::MemoWidget(memo)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(vcl::MemoWidget(memo)->palette().color(QPalette::Base), QColor(0, 0, 128));
  // Nothing above sets these three, so they are a memo's defaults. With tabChangesFocus on, the
  // Tab key moves to the next control instead of typing a tab.
  EXPECT_FALSE(memo->ReadOnly());
  EXPECT_TRUE(memo->TabStop());
  EXPECT_TRUE(vcl::MemoWidget(memo)->tabChangesFocus());
}

TEST_F(ControlsQtTest, LabelShowsItsCaptionWithoutTheAmpersand) {
  auto* label = Make<vcl::TLabel>();
  label->SetCaption("MaxLevels:");
  EXPECT_EQ(vcl::LabelWidget(label)->text(), "MaxLevels:");
  // A single ampersand marks the underlined letter and is dropped, while a doubled one stands for
  // one real ampersand. Caption still returns the text as it was set.
  label->SetCaption("&Subkey && more");
  EXPECT_EQ(label->Caption(), "&Subkey && more");
  EXPECT_EQ(vcl::LabelWidget(label)->text(), "Subkey & more");
}

}  // namespace
