// A form's window placement from and to the real window: the record read back is the record
// set, the show state travels with it, and a frame that could not be seen or closed where it is
// is fitted onto the screen.
#include <climits>

#include <vcl/Placement.h>

#include <vcl/gui/FormPlacing.h>

#include "GuiFixture.h"
#include "support/Placements.h"

namespace {

using vcl::testing::Showing;
using vcl::testing::WaitUntil;

// A frame as left, top, width, height, for comparing.
struct TFrame {
  int left, top, width, height;
};

class PlacementTest : public gui_test::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    form = App().CreateForm<vcl::TForm>();
    form->SetBounds(388, 39, 560, 500);
  }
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
    bool Contains(const TFrame& f) const {
      return f.left >= left && f.top >= top && f.left + f.width - 1 <= right &&
             f.top + f.height - 1 <= bottom;
    }
  };
  static TArea Area() { return {0, 0, vcl::Screen->Width() - 1, vcl::Screen->Height() - 1}; }
  static TFrame FrameOf(const vcl::TRect& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  // The form's frame, from its placement record and from its bounds, which must agree.
  void ExpectFrame(const TFrame& want) {
    vcl::TWindowPlacement back;
    ASSERT_TRUE(form->GetWindowPlacement(back));
    const TFrame got = FrameOf(back.rcNormalPosition);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    if (form->WindowState() == vcl::wsNormal) {
      EXPECT_EQ(form->Left(), want.left);
      EXPECT_EQ(form->Top(), want.top);
      EXPECT_EQ(form->Width(), want.width);
      EXPECT_EQ(form->Height(), want.height);
    }
  }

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
  const vcl::TPoint least = form->MinTrackSize();
  for (const Row& row :
       {Row{"inside", 10, 20, 310, 420},
        Row{"the smallest that shows the caption", 100, 100, 100 + least.x, 100 + least.y},
        Row{"against the bottom right corner", area.right + 1 - 400, area.bottom + 1 - 300,
            area.right + 1, area.bottom + 1},
        Row{"the whole screen", 0, 0, area.right + 1, area.bottom + 1}}) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(form->SetWindowPlacement(
        Record(vcl::SW_SHOWNORMAL, row.left, row.top, row.right, row.bottom)));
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

// A window must show its caption and close box, on the screen: what a frame needs for that it
// gets, and it keeps whatever else it can, as Windows moves a placement from a screen that is
// gone.
TEST_F(PlacementTest, AFrameThatCouldNotBeSeenOrClosedIsFittedOntoTheScreen) {
  const TArea area = Area();
  const int w = area.right + 1, h = area.bottom + 1;
  const vcl::TPoint least = form->MinTrackSize();
  // The least is a caption with its buttons in it, within the screen.
  EXPECT_GE(least.y, vcl::TForm::CaptionHeight);
  EXPECT_GE(least.x, 3 * vcl::TForm::CaptionHeight);
  EXPECT_LE(least.x, w);
  EXPECT_LE(least.y, h);
  struct Row {
    const char* name;
    uint32_t showCmd;
    vcl::TRect stored;
    TFrame fitted;
  };
  const Row rows[] = {
      // Moved: the size kept.
      {"far right", vcl::SW_SHOWNORMAL, {w + 5000, 100, w + 5300, 300}, {w - 300, 100, 300, 200}},
      {"far left and up", vcl::SW_SHOWNORMAL, {-9000, -7000, -8700, -6800}, {0, 0, 300, 200}},
      {"below", vcl::SW_SHOWNORMAL, {100, h + 2000, 400, h + 2200}, {100, h - 200, 300, 200}},
      {"partly off the right, its close box with it",
       vcl::SW_SHOWNORMAL,
       {w - 50, 30, w + 350, 330},
       {w - 400, 30, 400, 300}},
      {"partly above, its caption with it",
       vcl::SW_SHOWNORMAL,
       {40, -100, 440, 200},
       {40, 0, 400, 300}},
      {"from a larger screen, partly on this one",
       vcl::SW_SHOWNORMAL,
       {w - 300, h - 400, w + 260, h + 100},
       {w - 560, h - 500, 560, 500}},
      // Grown to the least: the top-left corner kept where it can be.
      {"one pixel", vcl::SW_SHOWNORMAL, {100, 100, 101, 101}, {100, 100, least.x, least.y}},
      {"one pixel at the start of int32",
       vcl::SW_SHOWNORMAL,
       {INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1},
       {0, 0, least.x, least.y}},
      {"ten pixels at the end of int32",
       vcl::SW_SHOWNORMAL,
       {INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX},
       {w - least.x, h - least.y, least.x, least.y}},
      {"a line", vcl::SW_SHOWNORMAL, {200, 300, 700, 301}, {200, 300, 500, least.y}},
      // Shrunk to the screen.
      {"the whole int32 plane",
       vcl::SW_SHOWNORMAL,
       {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
       {0, 0, w, h}},
      {"wider than the screen, from the left edge of int32",
       vcl::SW_SHOWNORMAL,
       {INT_MIN, 10, INT_MAX, 310},
       {0, 10, w, 300}},
      {"larger than the screen around it",
       vcl::SW_SHOWNORMAL,
       {-50, -60, w + 100, h + 200},
       {0, 0, w, h}},
      // The state travels with the fitted frame.
      {"the whole int32 plane, maximised",
       vcl::SW_SHOWMAXIMIZED,
       {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
       {0, 0, w, h}},
      {"one pixel, minimised", vcl::SW_SHOWMINIMIZED, {30, 40, 31, 41}, {30, 40, least.x, least.y}},
  };
  for (bool shown : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(shown ? "shown, " : "hidden, ") + row.name);
      if (shown) form->Show();
      vcl::TWindowPlacement p =
          Record(row.showCmd, row.stored.left, row.stored.top, row.stored.right, row.stored.bottom);
      ASSERT_TRUE(form->SetWindowPlacement(p));
      if (!shown) form->Show();
      const vcl::TWindowState state = vcl::StateOfShowCmd(row.showCmd);
      ASSERT_TRUE(WaitUntil([&] { return form->WindowState() == state; }));
      ExpectFrame(row.fitted);
      EXPECT_TRUE(area.Contains(row.fitted));
      vcl::TWindowPlacement back;
      ASSERT_TRUE(form->GetWindowPlacement(back));
      EXPECT_EQ(back.showCmd, vcl::ShowCmdOfState(state));
      // Back to normal and hidden for the next row.
      ASSERT_TRUE(form->SetWindowPlacement(Record(vcl::SW_SHOWNORMAL, 388, 39, 948, 539)));
      ASSERT_TRUE(WaitUntil([&] { return form->WindowState() == vcl::wsNormal; }));
      if (!shown) form->Hide();
    }
  }
}

// A form opens on the screen however its designer or its code placed it, and no larger than
// the screen; the size it was given stands where it fits, however small.
TEST_F(PlacementTest, AFormShownOffTheScreenOpensOnIt) {
  const TArea area = Area();
  const int w = area.right + 1, h = area.bottom + 1;
  struct Row {
    const char* name;
    TFrame designed, shown;
  };
  const Row rows[] = {
      {"on the screen", {388, 39, 560, 500}, {388, 39, 560, 500}},
      {"tiny", {10, 20, 30, 40}, {10, 20, 30, 40}},
      {"partly off the bottom right", {w - 100, h - 50, 560, 500}, {w - 560, h - 500, 560, 500}},
      {"off the top left", {-900, -700, 300, 200}, {0, 0, 300, 200}},
      {"larger than the screen", {-10, -10, w + 300, h + 300}, {0, 0, w, h}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    form->SetBounds(row.designed.left, row.designed.top, row.designed.width, row.designed.height);
    form->Show();
    ExpectFrame(row.shown);
    form->Hide();
  }
}

TEST_F(PlacementTest, AnEmptyOrInvertedNormalFrameIsRefusedAndChangesNothing) {
  for (bool shown : {false, true}) {
    if (shown) form->Show();
    for (const auto& row : vellum_test::RectsWithoutRoom) {
      for (uint32_t showCmd : {vcl::SW_SHOWNORMAL, vcl::SW_SHOWMAXIMIZED, vcl::SW_SHOWMINIMIZED}) {
        SCOPED_TRACE(std::string(shown ? "shown, " : "hidden, ") + row.title + ", show command " +
                     std::to_string(showCmd));
        const vcl::TRect& r = row.rect;
        EXPECT_FALSE(form->SetWindowPlacement(Record(showCmd, r.left, r.top, r.right, r.bottom)));
        EXPECT_EQ(form->Left(), 388);
        EXPECT_EQ(form->Top(), 39);
        EXPECT_EQ(form->Width(), 560);
        EXPECT_EQ(form->Height(), 500);
        EXPECT_EQ(form->WindowState(), vcl::wsNormal);
        vcl::TWindowPlacement back;
        ASSERT_TRUE(form->GetWindowPlacement(back));
        EXPECT_EQ(back.showCmd, vcl::SW_SHOWNORMAL);
        EXPECT_EQ(back.rcNormalPosition.right, 388 + 560);
        EXPECT_EQ(back.rcNormalPosition.bottom, 39 + 500);
      }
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
