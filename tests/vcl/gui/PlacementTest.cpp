// A form's window placement from and to the real window: the record read back is the record
// set, the show state travels with it, and a frame off every screen is brought back on.
#include <vcl/Placement.h>

#include "GuiFixture.h"

namespace {

using vcl::testing::Showing;
using vcl::testing::WaitUntil;

// A frame as left, top, width, height, for comparing.
struct TFrame {
  int left, top, width, height;
};

// Sends placement records to a form and reads them back, both while it is hidden and while it is
// shown. The form starts at a design frame of 388, 39 with size 560 by 500, and the refusal test
// expects exactly that frame to survive. Changes of window state can arrive late from the window
// system, so the tests wait for the state before they read the record.
class PlacementTest : public gui_test::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    form = App().CreateForm<vcl::TForm>();
    form->SetBounds(388, 39, 560, 500);
  }
  // Builds a record from the edges of the normal frame, not from a size: right is left plus width.
  // Both positions are -1, -1, which stands for not set.
  static vcl::TWindowPlacement Record(uint32_t showCmd, int left, int top, int right, int bottom) {
    vcl::TWindowPlacement p;
    p.showCmd = showCmd;
    p.ptMinPosition = {-1, -1};
    p.ptMaxPosition = {-1, -1};
    p.rcNormalPosition = {left, top, right, bottom};
    return p;
  }
  // The screen: right and bottom the last pixel's column and row.
  struct TArea {
    int left, top, right, bottom;
    // The area's right and bottom are the last pixels inside it, hence the - 1: a frame at 0 with
    // width 300 covers columns 0 to 299.
    bool Contains(const TFrame& f) const {
      return f.left >= left && f.top >= top && f.left + f.width - 1 <= right &&
             f.top + f.height - 1 <= bottom;
    }
  };
  static TArea Area() { return {0, 0, vcl::Screen->Width() - 1, vcl::Screen->Height() - 1}; }

  vcl::TForm* form = nullptr;
};

TEST_F(PlacementTest, ReadsTheDesignFrameOfAHiddenAndOfAShownForm) {
  // The second pass shows the same form, so the hidden and the shown window must give the same
  // record.
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    if (shown) form->Show();
    vcl::TWindowPlacement p;
    // Cleared so that the check below proves the call fills it in. The 44 bytes are three 32-bit
    // fields, two points of 8 bytes and a rectangle of 16.
    p.length = 0;
    ASSERT_TRUE(form->GetWindowPlacement(p));
    EXPECT_EQ(p.length, 44u);
    EXPECT_EQ(p.showCmd, vcl::SW_SHOWNORMAL);
    EXPECT_EQ(p.rcNormalPosition.left, 388);
    EXPECT_EQ(p.rcNormalPosition.top, 39);
    // The right edge is one past the last column: 388 + 560 = 948.
    EXPECT_EQ(p.rcNormalPosition.right, 388 + 560);
    EXPECT_EQ(p.rcNormalPosition.bottom, 39 + 500);
    EXPECT_EQ(p.ptMinPosition.x, -1);
    EXPECT_EQ(p.ptMaxPosition.y, -1);
  }
}

TEST_F(PlacementTest, RoundTripOfNormalFrames) {
  struct Row {
    const char* name;
    int left, top, right, bottom;
  };
  const TArea area = Area();
  // The last two rows lie partly off the screen and must come back unchanged. The one on the right
  // keeps 51 columns visible, from area.right - 50 to area.right; the one above starts 100 rows
  // over the top.
  for (const Row& row : {Row{"inside", 10, 20, 310, 420}, Row{"small", 100, 100, 160, 140},
                         Row{"partly off the right", area.right - 50, 30, area.right + 350, 330},
                         Row{"partly above", 40, -100, 440, 200}}) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(form->SetWindowPlacement(
        Record(vcl::SW_SHOWNORMAL, row.left, row.top, row.right, row.bottom)));
    // The record is read first from the hidden form and then from the shown one, so showing the
    // window must not move the frame.
    for (bool shown : {false, true}) {
      if (shown) form->Show();
      vcl::TWindowPlacement back;
      ASSERT_TRUE(form->GetWindowPlacement(back));
      EXPECT_EQ(back.showCmd, vcl::SW_SHOWNORMAL);
      EXPECT_EQ(back.rcNormalPosition.left, row.left);
      EXPECT_EQ(back.rcNormalPosition.top, row.top);
      EXPECT_EQ(back.rcNormalPosition.right, row.right);
      EXPECT_EQ(back.rcNormalPosition.bottom, row.bottom);
      EXPECT_EQ(form->Left(), row.left);
      EXPECT_EQ(form->Width(), row.right - row.left);
    }
    // Hidden again, so that the next row is also set on a hidden form.
    form->Hide();
  }
}

TEST_F(PlacementTest, MaximisedStateTravelsWithTheNormalFrame) {
  // Set on the hidden form, as a program's show handler does: the window opens maximised.
  ASSERT_TRUE(form->SetWindowPlacement(Record(vcl::SW_SHOWMAXIMIZED, 50, 60, 450, 360)));
  form->Show();
  // The window system may apply the state after Show has returned, so the record is read once the
  // form reports it.
  ASSERT_TRUE(WaitUntil([&] { return form->WindowState() == vcl::wsMaximized; }));
  EXPECT_EQ(form->WindowState(), vcl::wsMaximized);
  vcl::TWindowPlacement back;
  ASSERT_TRUE(form->GetWindowPlacement(back));
  EXPECT_EQ(back.showCmd, vcl::SW_SHOWMAXIMIZED);
  // While maximised, the record still gives the frame to return to, not the size of the screen.
  EXPECT_EQ(back.rcNormalPosition.left, 50);
  EXPECT_EQ(back.rcNormalPosition.top, 60);
  EXPECT_EQ(back.rcNormalPosition.right, 450);
  EXPECT_EQ(back.rcNormalPosition.bottom, 360);
  // Back to normal on the shown window: the normal frame returns.
  ASSERT_TRUE(form->SetWindowPlacement(Record(vcl::SW_SHOWNORMAL, 70, 80, 370, 280)));
  // Waits for the state to leave maximised before the frame is read; until then the record could
  // still describe the old state.
  ASSERT_TRUE(WaitUntil([&] { return form->WindowState() != vcl::wsMaximized; }));
  ASSERT_TRUE(form->GetWindowPlacement(back));
  EXPECT_EQ(back.showCmd, vcl::SW_SHOWNORMAL);
  EXPECT_EQ(back.rcNormalPosition.left, 70);
  EXPECT_EQ(back.rcNormalPosition.bottom, 280);
}

TEST_F(PlacementTest, MinimisedStateIsReported) {
  form->Show();
  // Set on a form already shown, unlike the maximised case. The record must report the minimised
  // state and still carry the normal frame.
  ASSERT_TRUE(form->SetWindowPlacement(Record(vcl::SW_SHOWMINIMIZED, 30, 40, 330, 240)));
  ASSERT_TRUE(WaitUntil([&] { return form->WindowState() == vcl::wsMinimized; }));
  vcl::TWindowPlacement back;
  ASSERT_TRUE(form->GetWindowPlacement(back));
  EXPECT_EQ(back.showCmd, vcl::SW_SHOWMINIMIZED);
  EXPECT_EQ(back.rcNormalPosition.left, 30);
  EXPECT_EQ(back.rcNormalPosition.right, 330);
}

TEST_F(PlacementTest, AFrameOffEveryScreenIsMovedOntoOne) {
  const TArea area = Area();
  struct Row {
    const char* name;
    int left, top;
  };
  // In these rows the whole 300 by 200 frame is off the screen: -9000 plus 300 still ends at
  // -8700. Such a frame is moved, where one partly visible is left alone.
  for (const Row& row :
       {Row{"far right", area.right + 5000, 100}, Row{"far left and up", -9000, -7000},
        Row{"below", 100, area.bottom + 2000}}) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(form->SetWindowPlacement(
        Record(vcl::SW_SHOWNORMAL, row.left, row.top, row.left + 300, row.top + 200)));
    vcl::TWindowPlacement back;
    ASSERT_TRUE(form->GetWindowPlacement(back));
    // Turns the edges back into a size, so that the move and the kept size can be checked apart.
    const TFrame frame{back.rcNormalPosition.left, back.rcNormalPosition.top,
                       back.rcNormalPosition.right - back.rcNormalPosition.left,
                       back.rcNormalPosition.bottom - back.rcNormalPosition.top};
    EXPECT_EQ(frame.width, 300) << "the size is kept";
    EXPECT_EQ(frame.height, 200) << "the size is kept";
    EXPECT_TRUE(area.Contains(frame)) << "the whole frame is on the screen";
  }
}

TEST_F(PlacementTest, AnEmptyOrInvertedNormalFrameIsRefusedAndChangesNothing) {
  struct Row {
    const char* name;
    uint32_t showCmd;
    int left, top, right, bottom;
  };
  // A frame is refused if its right is not greater than its left or its bottom not greater than
  // its top. The last two rows carry another show state, which must be refused along with the
  // frame.
  const Row rows[] = {{"all zero", vcl::SW_SHOWNORMAL, 0, 0, 0, 0},
                      {"no width", vcl::SW_SHOWNORMAL, 100, 100, 100, 400},
                      {"no height", vcl::SW_SHOWNORMAL, 100, 100, 400, 100},
                      {"inverted across", vcl::SW_SHOWNORMAL, 400, 100, 100, 400},
                      {"inverted down", vcl::SW_SHOWNORMAL, 100, 400, 400, 100},
                      {"inverted, maximised", vcl::SW_SHOWMAXIMIZED, 400, 400, 100, 100},
                      {"inverted, minimised", vcl::SW_SHOWMINIMIZED, 10, 10, -300, -300}};
  // The rows share one form without a reset. Since none is accepted, the design frame must still
  // stand after each row, first hidden and then shown.
  for (bool shown : {false, true}) {
    if (shown) form->Show();
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(shown ? "shown, " : "hidden, ") + row.name);
      const auto placement = Record(row.showCmd, row.left, row.top, row.right, row.bottom);
      EXPECT_FALSE(form->SetWindowPlacement(placement));
      EXPECT_EQ(form->Left(), 388);
      EXPECT_EQ(form->Top(), 39);
      EXPECT_EQ(form->Width(), 560);
      EXPECT_EQ(form->Height(), 500);
      // Still normal after the maximised and minimised rows, so a refused record is not applied in
      // part.
      EXPECT_EQ(form->WindowState(), vcl::wsNormal);
      vcl::TWindowPlacement back;
      ASSERT_TRUE(form->GetWindowPlacement(back));
      EXPECT_EQ(back.showCmd, vcl::SW_SHOWNORMAL);
      EXPECT_EQ(back.rcNormalPosition.right, 388 + 560);
      EXPECT_EQ(back.rcNormalPosition.bottom, 39 + 500);
    }
  }
  // The form shows as designed, not as a window of one pixel.
  EXPECT_TRUE(Showing(*form));
}

TEST_F(PlacementTest, AStoredHideCommandDoesNotHideTheWindow) {
  form->Show();
  // The frame in the record is taken, as the left edge of 30 shows, while its hide command is not:
  // the form stays on the screen.
  ASSERT_TRUE(form->SetWindowPlacement(Record(vcl::SW_HIDE, 30, 40, 330, 240)));
  EXPECT_TRUE(Showing(*form));
  EXPECT_EQ(form->Left(), 30);
}

}  // namespace
