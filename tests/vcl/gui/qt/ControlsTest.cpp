// The smaller controls: buttons and their accelerators, speed-button glyphs, the up-down with
// its edit, the memo's lines, panels and shapes.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "QtImpl.h"

#include "GuiTest.h"

namespace {

class ControlsTest : public gui_test::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    form = App().CreateForm<vcl::TForm>();
    form->SetBounds(10, 10, 500, 400);
  }
  void ShowForm() {
    form->Show();
    QApplication::setActiveWindow(vcl::WidgetOf(form));
    ASSERT_TRUE(QTest::qWaitForWindowActive(vcl::WidgetOf(form)));
  }
  template <class T>
  T* Make() {
    T* control = new T(form);  // owned by the form
    control->SetParent(form);
    return control;
  }
  vcl::TForm* form = nullptr;
};

TEST_F(ControlsTest, AltAndTheUnderlinedLetterPressTheButton) {
  auto* start = Make<vcl::TButton>();
  auto* list = Make<vcl::TButton>();
  start->SetCaption("&Start");
  list->SetCaption("Show Traffic &List");
  list->SetTop(40);
  start->SetTag(0);
  list->SetTag(1);
  std::vector<intptr_t> pressed;
  for (vcl::TButton* b : {start, list}) {
    b->SetOnClick([&](vcl::TObject* Sender) { pressed.push_back(dynamic_cast<vcl::TButton*>(Sender)->Tag()); });
  }
  ShowForm();
  // Qt shows the press for a moment before the click, as Windows does.
  QTest::keyClick(vcl::WidgetOf(form), Qt::Key_L, Qt::AltModifier);
  ASSERT_TRUE(WaitFor([&] { return pressed.size() == 1; }));
  QTest::keyClick(vcl::WidgetOf(form), Qt::Key_S, Qt::AltModifier);
  ASSERT_TRUE(WaitFor([&] { return pressed.size() == 2; }));
  EXPECT_EQ(pressed, (std::vector<intptr_t>{1, 0}));
  start->SetCaption("&Stop");
  EXPECT_EQ(start->Caption(), "&Stop");
  start->Click();
  EXPECT_EQ(pressed.back(), 0);
  EXPECT_EQ(pressed.size(), 3u);
}

TEST_F(ControlsTest, DisabledAndHiddenButtons) {
  auto* button = Make<vcl::TButton>();
  int clicks = 0;
  button->SetOnClick([&](vcl::TObject*) { ++clicks; });
  ShowForm();
  button->SetEnabled(false);
  QTest::mouseClick(vcl::WidgetOf(button), Qt::LeftButton);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->Enabled());
  button->SetEnabled(true);
  QTest::mouseClick(vcl::WidgetOf(button), Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  button->SetVisible(false);
  EXPECT_FALSE(vcl::WidgetOf(button)->isVisible());
  EXPECT_FALSE(button->Visible());
}

TEST_F(ControlsTest, GlyphBottomLeftColourIsTransparent) {
  vcl::TBitmap strip = vcl::GlyphCanvas(40, 20);
  for (int y = 5; y < 15; ++y) {
    strip.SetPixel(8, y, vcl::clWhite);   // normal image
    strip.SetPixel(28, y, vcl::clGray);   // greyed image
  }
  EXPECT_EQ(vcl::GlyphTransparentColor(strip), vcl::clOlive);
  const QImage normal = vcl::GlyphImage(strip, 2, 0).toImage();
  const QImage greyed = vcl::GlyphImage(strip, 2, 1).toImage();
  ASSERT_EQ(normal.size(), QSize(20, 20));
  EXPECT_EQ(qAlpha(normal.pixel(0, 19)), 0);
  EXPECT_EQ(qAlpha(normal.pixel(15, 3)), 0);
  EXPECT_EQ(normal.pixelColor(8, 10), QColor(Qt::white));
  EXPECT_EQ(greyed.pixelColor(8, 10), QColor(128, 128, 128));
  EXPECT_TRUE(vcl::GlyphImage(strip, 2, 2).isNull());
  EXPECT_TRUE(vcl::GlyphImage(vcl::TBitmap(), 1, 0).isNull());

  auto* button = Make<vcl::TSpeedButton>();
  button->SetBounds(488, 8, 30, 30);
  button->SetNumGlyphs(2);
  button->SetGlyph(strip);
  button->SetHint("About");
  form->SetShowHint(true);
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

TEST_F(ControlsTest, HintsShowOnlyWhereShowHintHolds) {
  auto* edit = Make<vcl::TEdit>();
  edit->SetHint("Change tree font");
  EXPECT_EQ(vcl::WidgetOf(edit)->toolTip(), "");
  form->SetShowHint(true);
  EXPECT_TRUE(edit->ShowHint());
  EXPECT_EQ(vcl::WidgetOf(edit)->toolTip(), "Change tree font");
  edit->SetShowHint(false);
  EXPECT_EQ(vcl::WidgetOf(edit)->toolTip(), "");
}

TEST_F(ControlsTest, UpDownStepsTheNumberInItsEdit) {
  auto* edit = Make<vcl::TEdit>();
  auto* updown = Make<vcl::TUpDown>();
  edit->SetText("9");
  updown->SetMin(1);
  updown->SetMax(9);
  updown->SetPosition(9);
  updown->SetThousands(false);
  updown->SetWrap(false);
  updown->SetAssociate(edit);
  EXPECT_EQ(updown->Associate(), edit);
  struct Row {
    const char* name;
    const char* before;
    int direction;
    const char* after;
  };
  for (const Row& row : {Row{"up at the top stays", "9", 1, "9"}, Row{"down", "9", -1, "8"},
                         Row{"from a typed number", "4", 1, "5"}, Row{"down at the bottom", "1", -1, "1"},
                         Row{"from text that is no number", "x", 1, "2"}}) {
    SCOPED_TRACE(row.name);
    edit->SetText(row.before);
    updown->Step(row.direction);
    EXPECT_EQ(edit->Text(), row.after);
  }
  updown->SetWrap(true);
  edit->SetText("9");
  updown->Step(1);
  EXPECT_EQ(edit->Text(), "1") << "wraps from the top to the bottom";
  updown->Step(-1);
  EXPECT_EQ(edit->Text(), "9");
  // The arrows and the keys in the edit.
  ShowForm();
  edit->SetText("5");
  QTest::mouseClick(vcl::DownButton(updown), Qt::LeftButton);
  EXPECT_EQ(edit->Text(), "4");
  vcl::EditWidget(edit)->setFocus();
  QTest::keyClick(vcl::EditWidget(edit), Qt::Key_Up);
  EXPECT_EQ(edit->Text(), "5");
  EXPECT_EQ(updown->Position(), 5);
}

TEST_F(ControlsTest, UpDownThousandsSeparators) {
  auto* edit = Make<vcl::TEdit>();
  auto* updown = Make<vcl::TUpDown>();
  updown->SetAssociate(edit);
  updown->SetMax(100000);
  EXPECT_TRUE(updown->Thousands());
  updown->SetPosition(12345);
  EXPECT_EQ(edit->Text(), "12,345");
  updown->Step(1);
  EXPECT_EQ(edit->Text(), "12,346");
  updown->SetThousands(false);
  updown->Step(1);
  EXPECT_EQ(edit->Text(), "12347");
}

TEST_F(ControlsTest, EditTextAndChange) {
  auto* edit = Make<vcl::TEdit>();
  int changes = 0;
  edit->SetOnChange([&](vcl::TObject*) { ++changes; });
  edit->SetText("software\\pelton\\tvellum");
  EXPECT_EQ(edit->Text(), "software\\pelton\\tvellum");
  EXPECT_EQ(changes, 1);
  edit->SetText("software\\pelton\\tvellum");
  EXPECT_EQ(changes, 1) << "the same text is no change";
  ShowForm();
  vcl::EditWidget(edit)->setFocus();
  QTest::keyClicks(vcl::EditWidget(edit), "ab");
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(edit->Text(), "software\\pelton\\tvellumab");
}

TEST_F(ControlsTest, MemoLinesAreTheWidgetsParagraphs) {
  auto* memo = Make<vcl::TMemo>();
  vcl::TStrings& lines = memo->Lines();
  EXPECT_EQ(lines.Count(), 0);
  lines.Add("first");
  lines.Add("");
  lines.Add("third");
  EXPECT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines.Strings(1), "");
  EXPECT_EQ(memo->Text(), "first\r\n\r\nthird\r\n");
  lines.Insert(1, "inserted");
  lines.SetStrings(0, "FIRST");
  lines.Delete(2);
  EXPECT_EQ(memo->Text(), "FIRST\r\ninserted\r\nthird\r\n");
  // A line the user types without a line break still counts, and adding goes after it.
  lines.Clear();
  vcl::MemoWidget(memo)->setPlainText("typed");
  EXPECT_EQ(lines.Count(), 1);
  lines.Add("added");
  EXPECT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.Strings(0), "typed");
  EXPECT_EQ(lines.Strings(1), "added");
  lines.Delete(1);
  lines.Delete(0);
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_THROW(lines.Strings(0), vcl::EStringListError);
  memo->SetText("a\r\nb\r\n");
  EXPECT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.Strings(1), "b");
}

TEST_F(ControlsTest, MemoUpdatesBatchTheRedraw) {
  auto* memo = Make<vcl::TMemo>();
  ShowForm();
  memo->Lines().BeginUpdate();
  EXPECT_FALSE(vcl::MemoWidget(memo)->updatesEnabled());
  for (int i = 0; i < 100; ++i) memo->Lines().Add("0000  00 01 02 03");
  memo->Lines().BeginUpdate();
  memo->Lines().EndUpdate();
  EXPECT_FALSE(vcl::MemoWidget(memo)->updatesEnabled()) << "updates nest";
  memo->Lines().EndUpdate();
  EXPECT_TRUE(vcl::MemoWidget(memo)->updatesEnabled());
  EXPECT_EQ(memo->Lines().Count(), 100);
}

TEST_F(ControlsTest, MemoSettings) {
  auto* memo = Make<vcl::TMemo>();
  memo->SetScrollBars(vcl::ssVertical);
  memo->SetWordWrap(true);
  memo->SetColor(vcl::clNavy);
  EXPECT_EQ(vcl::MemoWidget(memo)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(vcl::MemoWidget(memo)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(vcl::MemoWidget(memo)->palette().color(QPalette::Base), QColor(0, 0, 128));
  EXPECT_FALSE(memo->ReadOnly());
  EXPECT_TRUE(memo->TabStop());
  EXPECT_TRUE(vcl::MemoWidget(memo)->tabChangesFocus());
}

TEST_F(ControlsTest, ShapePaintsItsBrushColour) {
  auto* panel = Make<vcl::TPanel>();
  panel->SetBounds(384, 48, 65, 240);
  panel->SetCaption(" ");
  auto* lamp = new vcl::TShape(form);  // owned by the form
  lamp->SetParent(panel);
  lamp->SetBounds(12, 16, 40, 40);
  lamp->SetShape(vcl::stCircle);
  lamp->Brush().SetColor(vcl::clGray);
  lamp->Pen().SetColor(vcl::clBlack);
  ShowForm();
  auto centre = [&] { return vcl::WidgetOf(lamp)->grab().toImage().pixelColor(20, 20); };
  EXPECT_EQ(centre(), QColor(128, 128, 128));
  const int paints = lamp->PaintCount();
  lamp->Brush().SetColor(vcl::clLime);
  EXPECT_EQ(centre(), QColor(0, 255, 0));
  EXPECT_GT(lamp->PaintCount(), paints);
  // Outside the circle the panel shows.
  EXPECT_NE(vcl::WidgetOf(lamp)->grab().toImage().pixelColor(1, 1), QColor(0, 255, 0));
}

TEST_F(ControlsTest, PanelAlignsItsChildrenInsideItsBevel) {
  auto* panel = Make<vcl::TPanel>();
  panel->SetBounds(0, 0, 200, 100);
  auto* inner = new vcl::TMemo(form);  // owned by the form
  inner->SetParent(panel);
  inner->SetAlign(vcl::alClient);
  EXPECT_EQ(panel->BevelOuter(), vcl::bvRaised);
  EXPECT_EQ(QRect(inner->Left(), inner->Top(), inner->Width(), inner->Height()), QRect(1, 1, 198, 98));
  panel->SetBevelOuter(vcl::bvNone);
  panel->SetBevelWidth(2);
  EXPECT_EQ(QRect(inner->Left(), inner->Top(), inner->Width(), inner->Height()), QRect(0, 0, 200, 100));
}

TEST_F(ControlsTest, LabelShowsItsCaptionWithoutTheAmpersand) {
  auto* label = Make<vcl::TLabel>();
  label->SetCaption("MaxLevels:");
  EXPECT_EQ(vcl::LabelWidget(label)->text(), "MaxLevels:");
  label->SetCaption("&Subkey && more");
  EXPECT_EQ(label->Caption(), "&Subkey && more");
  EXPECT_EQ(vcl::LabelWidget(label)->text(), "Subkey & more");
}

}  // namespace
