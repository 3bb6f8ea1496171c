// The smaller controls: buttons, the up-down with its edit, the edit's changes, the memo's
// lines, panels and shapes.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <vcl/gui/Buttons.h>
#include <vcl/gui/ComCtrls.h>
#include <vcl/gui/ExtCtrls.h>
#include <vcl/gui/StdCtrls.h>

#include "GuiFixture.h"

namespace {

using namespace vcl::testing;

// Checks the small controls against one form that the application creates anew for a test. A test
// makes its controls on that form, sets them up from code, and calls ShowForm before it sends
// clicks or keys or captures pixels. Tests that read only properties or layout leave the form
// hidden.
class ControlsTest : public gui_test::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    form = App().CreateForm<vcl::TForm>();
    form->SetBounds(10, 10, 500, 400);
  }
  void ShowForm() {
    form->Show();
    // ASSERT_TRUE needs a function returning void. On a timeout it leaves this helper alone, and
    // the calling test goes on.
    ASSERT_TRUE(WaitUntil([&] { return Showing(*form); }));
    Wait(50);  // the window is on the screen
  }
  template <class T>
  T* Make() {
    T* control = new T(form);  // owned by the form
    // Ownership settles who frees the control; it takes the parent to give it a place in the
    // window.
    control->SetParent(form);
    return control;
  }
  // One array lets a single EXPECT_EQ compare the four numbers and print them together on a
  // failure.
  static std::array<int, 4> Bounds(const vcl::TControl& c) {
    return {c.Left(), c.Top(), c.Width(), c.Height()};
  }
  vcl::TForm* form = nullptr;
};

TEST_F(ControlsTest, DisabledAndHiddenButtons) {
  auto* button = Make<vcl::TButton>();
  int clicks = 0;
  button->SetOnClick([&](vcl::TObject*) { ++clicks; });
  ShowForm();
  button->SetEnabled(false);
  Click(*button);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->Enabled());
  button->SetEnabled(true);
  // The same click as before, now counted, which shows that the earlier 0 came from disabling the
  // button and not from a click that missed.
  Click(*button);
  EXPECT_EQ(clicks, 1);
  button->SetVisible(false);
  EXPECT_FALSE(Showing(*button));
  EXPECT_FALSE(button->Visible());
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
  // A step starts from the number in the edit, not from the last position: after the row that ends
  // at 8, a typed 4 steps to 5. Text that is no number steps to 2, so it counts as 1, here both
  // the minimum and the position left by the row before.
  for (const Row& row :
       {Row{"up at the top stays", "9", 1, "9"}, Row{"down", "9", -1, "8"},
        Row{"from a typed number", "4", 1, "5"}, Row{"down at the bottom", "1", -1, "1"},
        Row{"from text that is no number", "x", 1, "2"}}) {
    SCOPED_TRACE(row.name);
    edit->SetText(row.before);
    updown->Step(row.direction);
    EXPECT_EQ(edit->Text(), row.after);
  }
  // With wrapping on, 9 plus 1 gives 1, and 1 minus 1 gives 9, where the rows above stopped at the
  // ends.
  updown->SetWrap(true);
  edit->SetText("9");
  updown->Step(1);
  EXPECT_EQ(edit->Text(), "1") << "wraps from the top to the bottom";
  updown->Step(-1);
  EXPECT_EQ(edit->Text(), "9");
  // The arrows and the keys in the edit.
  ShowForm();
  edit->SetText("5");
  Click(*updown, -1);
  EXPECT_EQ(edit->Text(), "4");
  // The key goes to the edit, yet it steps the associated up-down, whose position ends at 5 too.
  PressKey(*edit, TKey::Up);
  EXPECT_EQ(edit->Text(), "5");
  EXPECT_EQ(updown->Position(), 5);
}

TEST_F(ControlsTest, UpDownThousandsSeparators) {
  auto* edit = Make<vcl::TEdit>();
  auto* updown = Make<vcl::TUpDown>();
  updown->SetAssociate(edit);
  // The maximum is raised before the position is set, so that 12345 lies within the range.
  updown->SetMax(100000);
  EXPECT_TRUE(updown->Thousands());
  updown->SetPosition(12345);
  EXPECT_EQ(edit->Text(), "12,345");
  updown->Step(1);
  EXPECT_EQ(edit->Text(), "12,346");
  updown->SetThousands(false);
  // The step goes on from 12346 although the edit last showed it with a comma, and writes the
  // result without one.
  updown->Step(1);
  EXPECT_EQ(edit->Text(), "12347");
}

TEST_F(ControlsTest, UpDownForgetsAnAssociateFreedFirst) {
  auto* edit = Make<vcl::TEdit>();
  auto* other = Make<vcl::TEdit>();
  auto* updown = Make<vcl::TUpDown>();
  updown->SetAssociate(edit);
  vcl::FreeComponent(edit);
  EXPECT_EQ(updown->Associate(), nullptr);
  updown->SetPosition(7);
  updown->Step(1);
  EXPECT_EQ(updown->Position(), 8);
  // A new associate takes the arrows' steps and keys as the first did.
  updown->SetAssociate(other);
  ShowForm();
  other->SetText("3");
  PressKey(*other, TKey::Up);
  EXPECT_EQ(other->Text(), "4");
  // The up-down freed first gives the edit its keys back.
  vcl::FreeComponent(updown);
  PressKey(*other, TKey::Up);
  EXPECT_EQ(other->Text(), "4");
}

TEST_F(ControlsTest, EditTextAndChange) {
  auto* edit = Make<vcl::TEdit>();
  int changes = 0;
  // Unlike the combo box, an edit reports text set from code as well, provided that the text
  // differs from the old one.
  edit->SetOnChange([&](vcl::TObject*) { ++changes; });
  edit->SetText("software\\pelton\\tvellum");
  EXPECT_EQ(edit->Text(), "software\\pelton\\tvellum");
  EXPECT_EQ(changes, 1);
  edit->SetText("software\\pelton\\tvellum");
  EXPECT_EQ(changes, 1) << "the same text is no change";
  ShowForm();
  TypeText(*edit, "ab");
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(edit->Text(), "software\\pelton\\tvellumab");
}

TEST_F(ControlsTest, MemoLinesAreItsParagraphs) {
  auto* memo = Make<vcl::TMemo>();
  // The strings are a live view of the memo: a change through them shows in Text, and typed text
  // shows in their count.
  vcl::TStrings& lines = memo->Lines();
  EXPECT_EQ(lines.Count(), 0);
  lines.Add("first");
  lines.Add("");
  lines.Add("third");
  EXPECT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines.Strings(1), "");
  // A line added from code ends in its own line break, the last one included, so the empty line
  // appears as two breaks in a row.
  EXPECT_EQ(memo->Text(), "first\r\n\r\nthird\r\n");
  lines.Insert(1, "inserted");
  lines.SetStrings(0, "FIRST");
  // After the insert the lines are FIRST, inserted, an empty one and third, so index 2 is the
  // empty line.
  lines.Delete(2);
  EXPECT_EQ(memo->Text(), "FIRST\r\ninserted\r\nthird\r\n");
  // A line the user types without a line break still counts, and adding goes after it.
  lines.Clear();
  ShowForm();
  TypeText(*memo, "typed");
  EXPECT_EQ(lines.Count(), 1);
  lines.Add("added");
  EXPECT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.Strings(0), "typed");
  EXPECT_EQ(lines.Strings(1), "added");
  // Deleting from the end keeps index 0 valid for the second call.
  lines.Delete(1);
  lines.Delete(0);
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_THROW(lines.Strings(0), vcl::EStringListError);
  // The final break ends line b and opens no third line, so the count is 2.
  memo->SetText("a\r\nb\r\n");
  EXPECT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.Strings(1), "b");
}

// The lines a memo holds on the screen, line breaks as CR LF, LF or lone CR alike.
std::vector<std::string> SplitShown(const std::string& Text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\r' || Text[i] == '\n') {
      if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(Text[i]);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> MemoLines(vcl::TMemo& Memo) {
  std::vector<std::string> lines;
  for (int i = 0; i < Memo.Lines().Count(); ++i) lines.push_back(Memo.Lines().Strings(i));
  return lines;
}

// A refill in one update reaches the screen at its end, whether the edit control or, for very
// many lines, the view of the lines on the screen shows it; either way every line is there and
// scrolling reaches the last.
TEST_F(ControlsTest, MemoRefilledInAnUpdateShowsEveryLineUpToTheLast) {
  struct Row {
    const char* name;
    int lines;
  };
  const Row rows[] = {{"a few lines", 3}, {"lines enough to scroll", 150}, {"many lines", 20000}};
  auto* memo = Make<vcl::TMemo>();
  memo->SetBounds(0, 0, 300, 100);
  memo->SetScrollBars(vcl::ssVertical);
  int changes = 0;
  memo->SetOnChange([&](vcl::TObject*) { ++changes; });
  ShowForm();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vcl::TStrings& lines = memo->Lines();
    lines.Clear();
    lines.Add("before");
    std::vector<std::string> expected;
    for (int i = 0; i < row.lines; ++i) expected.push_back("line " + std::to_string(i));
    changes = 0;
    lines.BeginUpdate();
    lines.Clear();
    for (const std::string& line : expected) lines.Add(line);
    EXPECT_EQ(lines.Count(), row.lines);  // already, before the end of the update
    lines.EndUpdate();
    EXPECT_GE(changes, 1);
    EXPECT_EQ(MemoLines(*memo), expected);
    EXPECT_EQ(SplitShown(ShownText(*memo)), expected);
    ScrollToEnd(*memo);
    const std::vector<std::string> shown = ShownLines(*memo);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), expected.back());
    EXPECT_EQ(shown.front() == expected.front(), row.lines <= 3);
  }
}

TEST_F(ControlsTest, MemoOfManyLinesTakesChangesAndIsReadOnlyUntilCleared) {
  auto* memo = Make<vcl::TMemo>();
  memo->SetBounds(0, 0, 300, 100);
  vcl::TStrings& lines = memo->Lines();
  ShowForm();
  lines.BeginUpdate();
  lines.Clear();
  for (int i = 0; i < 20000; ++i) lines.Add(std::to_string(i));
  lines.EndUpdate();
  // Changes from code, each on the screen at once.
  lines.SetStrings(0, "zero");
  lines.Insert(1, "inserted");
  lines.Delete(2);  // "1"
  lines.Add("last");
  EXPECT_EQ(lines.Count(), 20001);
  EXPECT_EQ(lines.Strings(0), "zero");
  EXPECT_EQ(lines.Strings(1), "inserted");
  EXPECT_EQ(lines.Strings(2), "2");
  EXPECT_EQ(lines.Strings(20000), "last");
  EXPECT_EQ(ShownLines(*memo).front(), "zero");
  EXPECT_THROW(lines.Strings(20001), vcl::EStringListError);
  EXPECT_THROW(lines.Delete(-1), vcl::EStringListError);
  // Lines replaced again and again keep their texts while the room of the old ones is given
  // back.
  lines.BeginUpdate();
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < lines.Count(); ++i)
      lines.SetStrings(i, std::string(100, static_cast<char>('a' + round)) + std::to_string(i));
  lines.EndUpdate();
  EXPECT_EQ(lines.Strings(0), std::string(100, 'c') + "0");
  EXPECT_EQ(lines.Strings(20000), std::string(100, 'c') + "20000");
  ScrollToEnd(*memo);
  EXPECT_EQ(ShownLines(*memo).back(), std::string(100, 'c') + "20000");
  // The user cannot type into so many lines; once cleared, the memo is an edit again.
  TypeText(*memo, "typed");
  EXPECT_EQ(lines.Count(), 20001);
  lines.Clear();
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_EQ(ShownText(*memo), "");
  TypeText(*memo, "typed");
  EXPECT_EQ(MemoLines(*memo), (std::vector<std::string>{"typed"}));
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
  // The shape is 40 by 40, so pixel 20, 20 lies in its middle. A call takes a new capture, which
  // lets the same lambda see the colour before and after the change.
  auto centre = [&] { return Capture(*lamp).Pixel(20, 20); };
  EXPECT_EQ(centre(), vcl::clGray);
  const int paints = lamp->PaintCount();
  lamp->Brush().SetColor(vcl::clLime);
  EXPECT_EQ(centre(), vcl::clLime);
  EXPECT_GT(lamp->PaintCount(), paints);
  // Outside the circle the panel shows.
  EXPECT_NE(Capture(*lamp).Pixel(1, 1), vcl::clLime);
}

TEST_F(ControlsTest, SpeedButtonShowsTheImageOfItsStateBesideItsCaption) {
  // Two 10 x 10 images on olive: red for the normal state, blue for the disabled one.
  vcl::TBitmap strip = vcl::GlyphCanvas(20, 10);
  for (int y = 2; y < 8; ++y)
    for (int x = 2; x < 8; ++x) {
      strip.SetPixel(x, y, vcl::clRed);
      strip.SetPixel(10 + x, y, vcl::clBlue);
    }
  auto* button = Make<vcl::TSpeedButton>();
  button->SetBounds(20, 20, 30, 30);
  button->SetNumGlyphs(2);
  button->SetGlyph(strip);
  ShowForm();
  // The image is centred: its middle pixels at the button's middle.
  EXPECT_EQ(Capture(*button).Pixel(15, 15), vcl::clRed);
  EXPECT_NE(Capture(*button).Pixel(10, 10), vcl::clOlive) << "the transparent colour left out";
  button->SetEnabled(false);
  Wait(50);
  EXPECT_EQ(Capture(*button).Pixel(15, 15), vcl::clBlue);
  // With a caption the image and the text are centred together: the image moves left.
  button->SetEnabled(true);
  button->SetBounds(20, 20, 120, 30);
  button->SetCaption("Caption");
  Wait(50);
  const vcl::TBitmap shot = Capture(*button);
  int redLeft = shot.Width(), redRight = -1;
  for (int x = 0; x < shot.Width(); ++x)
    if (shot.Pixel(x, 15) == vcl::clRed) {
      redLeft = std::min(redLeft, x);
      redRight = std::max(redRight, x);
    }
  ASSERT_GE(redRight, 0) << "the image is shown";
  EXPECT_LT(redRight, 60);
  EXPECT_GT(redLeft, 10);
}

TEST_F(ControlsTest, PanelAlignsItsChildrenInsideItsBevel) {
  auto* panel = Make<vcl::TPanel>();
  panel->SetBounds(0, 0, 200, 100);
  auto* inner = new vcl::TMemo(form);  // owned by the form
  inner->SetParent(panel);
  inner->SetAlign(vcl::alClient);
  EXPECT_EQ(panel->BevelOuter(), vcl::bvRaised);
  // The raised outer bevel takes one pixel on each side: 200 - 2 = 198 across and 100 - 2 = 98
  // down.
  EXPECT_EQ(Bounds(*inner), (std::array<int, 4>{1, 1, 198, 98}));
  panel->SetBevelOuter(vcl::bvNone);
  panel->SetBevelWidth(2);
  // With no outer bevel drawn, the bevel width of 2 takes no room and the child fills the panel.
  // The child is aligned again without a call from the test.
  EXPECT_EQ(Bounds(*inner), (std::array<int, 4>{0, 0, 200, 100}));
}

}  // namespace
