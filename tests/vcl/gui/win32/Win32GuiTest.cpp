// The class library's rules that the forms rely on, over the real Win32 windows: what the
// window system reports as the user's action raises events and what code sets raises none,
// updates nest, timers tick in modal loops, exceptions end in the error box, and the placement
// is Windows' own 44-byte record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Win32Gui.h"

namespace {

using namespace vcl;
using namespace vcl::testing;

// Every test starts from its own application object and a form that is still hidden, so a test
// that needs real painting or input calls Show itself. The application owns the form and the form
// owns what Make creates. FForm and the pointers from Make are therefore only borrowed and end
// with FApplication.
class Win32GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FApplication = std::make_unique<TApplication>();
    FForm = new TForm(FApplication.get());
    FForm->SetBounds(100, 80, 400, 300);
    FForm->SetCaption("Win32 test form");
    // Queued answers and the fallback are held outside the fixture, so they are set afresh here
    // and dropped again in TearDown.
    ClearModalAnswers();
    // A modal window nobody answers must not hang the run.
    SetModalFallback(
        [](TModalWindow& Window) {
          ADD_FAILURE() << "unanswered modal window: " << Window.Caption();
          Window.Reject();
        },
        3000);
  }
  void TearDown() override {
    SetModalFallback(nullptr);
    ClearModalAnswers();
    FApplication.reset();
  }
  // The owner is FForm whatever Parent is, so a control nested in another one is still freed with
  // the form. Left and Top count from Parent's client area.
  template <class T>
  T* Make(TWinControl* Parent, int Left, int Top, int Width, int Height) {
    auto* control = new T(FForm);
    control->SetParent(Parent);
    control->SetBounds(Left, Top, Width, Height);
    return control;
  }

  std::unique_ptr<TApplication> FApplication;
  TForm* FForm = nullptr;
};

TEST_F(Win32GuiTest, SelectionsSetFromCodeFireNoClickTheUsersDo) {
  auto* list = Make<TListBox>(FForm, 8, 8, 150, 120);
  auto* tree = Make<TTreeView>(FForm, 170, 8, 200, 200);
  int listClicks = 0, treeClicks = 0;
  // The handlers are in place before the lists are filled and the form is shown. The zero counts
  // further down therefore cover adding lines, showing and selecting from code alike.
  list->SetOnClick([&](TObject*) { ++listClicks; });
  tree->SetOnClick([&](TObject*) { ++treeClicks; });
  for (const char* line : {"one", "two", "three"}) list->Items().Add(line);
  TTreeNode* top = tree->Items().AddChild(nullptr, "top");
  TTreeNode* child = tree->Items().AddChild(top, "child");
  FForm->Show();
  Wait(50);

  list->SetItemIndex(2);
  tree->SetSelected(child);
  // A notification that comes late through the message queue gets time to arrive before the counts
  // are read.
  Wait(50);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(tree->Selected(), child);
  EXPECT_EQ(listClicks, 0);
  EXPECT_EQ(treeClicks, 0);

  // SelectItem plays the user's part: index 1 is "two", so the selection moves up from "three" and
  // one click is counted.
  SelectItem(*list, 1);
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(listClicks, 1);
  // The user's click on the line already selected is a click too, as the list box notifies.
  SelectItem(*list, 1);
  EXPECT_EQ(listClicks, 2);
  // The click handler sees the selection that the click made.
  TTreeNode* seen = nullptr;
  // This handler replaces the first one but counts in the same treeClicks, so the final 1 also
  // says that nothing fired earlier. The node clicked is "top" while "child" is selected, so a
  // handler called before the change would see the wrong node.
  tree->SetOnClick([&](TObject*) {
    ++treeClicks;
    seen = tree->Selected();
  });
  ClickNode(*tree, *top);
  EXPECT_EQ(treeClicks, 1);
  EXPECT_EQ(seen, top);
}

TEST_F(Win32GuiTest, NestedUpdatesRedrawTheTreeOnceAtTheEnd) {
  auto* tree = Make<TTreeView>(FForm, 8, 8, 300, 250);
  FForm->Show();
  Wait(50);
  // Showing the form may already have refreshed the tree, so the checks compare with this starting
  // value and not with zero.
  const int refreshes = tree->RefreshCount();
  tree->Items().BeginUpdate();
  tree->Items().BeginUpdate();
  for (int i = 0; i < 50; ++i) tree->Items().AddChild(nullptr, "node " + std::to_string(i));
  const int paintsBefore = tree->PaintCount();
  tree->Invalidate();
  // This closes the inner of two levels: the depth goes 2 to 1, and the tree must still neither
  // refresh nor paint, although Invalidate asks for it on both sides of this call.
  tree->Items().EndUpdate();
  tree->Invalidate();
  Wait(50);
  EXPECT_EQ(tree->PaintCount(), paintsBefore) << "painted while an update was open";
  EXPECT_EQ(tree->RefreshCount(), refreshes);
  // The depth reaches 0 here, and the fifty added nodes cost a single refresh. Paints are only
  // required to have grown, because Windows decides how many paint messages it sends.
  tree->Items().EndUpdate();
  Wait(50);
  EXPECT_EQ(tree->RefreshCount(), refreshes + 1);
  EXPECT_GT(tree->PaintCount(), paintsBefore);
  EXPECT_EQ(tree->Items().Count(), 50);
  // An EndUpdate too many changes nothing.
  tree->Items().EndUpdate();
  EXPECT_EQ(tree->RefreshCount(), refreshes + 1);
}

TEST_F(Win32GuiTest, TimerOfIntervalZeroStaysEnabledAndDoesNotTick) {
  TTimer timer(nullptr);
  // An empty handler is enough to count ticks, and it leaves the interval of zero as the only
  // thing that holds the timer back.
  timer.SetOnTimer([](TObject*) {});
  timer.SetInterval(0);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_FALSE(timer.Ticking());
  EXPECT_EQ(timer.RemainingTime(), -1);
  Wait(150);
  EXPECT_EQ(timer.TickCount(), 0);
  timer.SetInterval(20);
  EXPECT_TRUE(timer.Ticking());
  // Setting a real interval starts the timer without another SetEnabled. Three ticks at 20 ms take
  // about 60 ms, so the limit leaves ample room on a busy machine.
  EXPECT_TRUE(WaitUntil([&] { return timer.TickCount() >= 3; }, 2000));
}

TEST_F(Win32GuiTest, TimersTickInTheModalLoopsOfFormsAndOfTheErrorBox) {
  TTimer timer(nullptr);
  timer.SetInterval(15);
  timer.SetOnTimer([](TObject*) {});
  FForm->Show();
  auto* modal = new TForm(FApplication.get());
  modal->SetBounds(150, 150, 200, 120);
  modal->SetCaption("Modal");
  // The value -1 means that the answer never ran; an answer that ran without a tick would leave 0.
  int ticksInside = -1;
  bool blocked = false;
  // The answer has to be queued before ShowModal, which returns only after the window has closed.
  // It runs inside that call, so the locals it captures by reference are still alive.
  QueueModalAnswer([&](TModalWindow& Window) {
    EXPECT_EQ(Window.Kind(), TModalKind::Form);
    EXPECT_EQ(Window.Form(), modal);
    // Blocking can only be seen while the window is open, so the result is kept for the check
    // after ShowModal.
    blocked = Window.BlocksOtherWindows();
    const int start = timer.TickCount();
    // At an interval of 15 about 13 ticks fit into this wait. Asking for 3 allows for coarse
    // system timers and a slow machine.
    Wait(200);
    ticksInside = timer.TickCount() - start;
    Window.Reject();
  });
  EXPECT_EQ(modal->ShowModal(), mrCancel);
  EXPECT_TRUE(blocked);
  EXPECT_GE(ticksInside, 3);
  // The main form takes input again.
  EXPECT_TRUE(IsWindowEnabled(HandleOf(FForm)));

  int ticksInBox = -1;
  QueueModalAnswer([&](TModalWindow& Window) {
    EXPECT_EQ(Window.Kind(), TModalKind::MessageBox);
    const int start = timer.TickCount();
    Wait(200);
    ticksInBox = timer.TickCount() - start;
    Window.Accept();
  });
  // ShowException is called directly, with no handler involved, and comes back only when the
  // answer has accepted the box. By then ticksInBox is filled.
  FApplication->ShowException(Exception("Tick"));
  EXPECT_GE(ticksInBox, 3);
}

TEST_F(Win32GuiTest, ExceptionLeavingAHandlerIsShownInTheErrorBoxAndTheProgramGoesOn) {
  auto* button = Make<TButton>(FForm, 8, 8, 100, 30);
  button->SetCaption("Fail");
  int clicks = 0;
  button->SetOnClick([&](TObject*) {
    ++clicks;
    // The count goes up before the throw, and only the first click throws. The second click can
    // then show that the button and its handler still work.
    if (clicks == 1) throw EConvertError("'abc' is not a valid integer value");
  });
  FForm->Show();
  std::string caption, text;
  QueueModalAnswer([&](TModalWindow& Window) {
    EXPECT_EQ(Window.Kind(), TModalKind::MessageBox);
    EXPECT_TRUE(Window.BlocksOtherWindows());
    caption = Window.Caption();
    text = Window.Text();
    Window.Accept();
  });
  // Click returns normally although the handler throws: the exception is caught on the way and
  // shown in the box that the queued answer closes.
  Click(*button);
  // The box adds a full stop to the message, which was thrown without one.
  EXPECT_EQ(text, "'abc' is not a valid integer value.");
  EXPECT_EQ(caption, FApplication->Title());
  EXPECT_EQ(FApplication->ExceptionCount(), 1);
  // The next click runs as usual.
  Click(*button);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(FApplication->ExceptionCount(), 1);
  EXPECT_TRUE(Showing(*FForm));
}

TEST_F(Win32GuiTest, PlacementIsWindowsOwnRecord) {
  FForm->SetBounds(388, 39, 560, 500);
  FForm->Show();
  Wait(50);
  // The form's outer rectangle is the window rectangle, frame and all.
  RECT window;
  GetWindowRect(HandleOf(FForm), &window);
  EXPECT_EQ(FForm->Left(), window.left);
  EXPECT_EQ(FForm->Top(), window.top);
  EXPECT_EQ(FForm->Width(), 560);
  EXPECT_EQ(FForm->Height(), 500);
  RECT client;
  GetClientRect(HandleOf(FForm), &client);
  // A client rectangle starts at 0, 0, so its right edge is the width.
  EXPECT_EQ(FForm->ClientWidth(), client.right);
  EXPECT_LT(FForm->ClientHeight(), 500);

  TWindowPlacement placement;
  ASSERT_TRUE(FForm->GetWindowPlacement(placement));
  WINDOWPLACEMENT real{};
  // Windows requires the caller to fill in length before the call.
  real.length = sizeof real;
  ASSERT_TRUE(::GetWindowPlacement(HandleOf(FForm), &real));
  static_assert(sizeof(TWindowPlacement) == 44 && sizeof(WINDOWPLACEMENT) == 44);
  // Comparing all 44 bytes also covers the flags and the minimised and maximised positions, which
  // the single checks below leave out.
  EXPECT_EQ(std::memcmp(&placement, &real, 44), 0);
  EXPECT_EQ(placement.length, 44u);
  EXPECT_EQ(placement.showCmd, 1u);  // SW_SHOWNORMAL
  EXPECT_EQ(placement.rcNormalPosition.left, 388);
  EXPECT_EQ(placement.rcNormalPosition.top, 39);
  // The record holds edges, not sizes: 388 + 560 = 948, and below 39 + 500 = 539.
  EXPECT_EQ(placement.rcNormalPosition.right, 948);
  EXPECT_EQ(placement.rcNormalPosition.bottom, 539);

  // Maximised: the record keeps the normal frame; set back, the window is where it was.
  TWindowPlacement maximised = placement;
  maximised.showCmd = 3;  // SW_SHOWMAXIMIZED
  maximised.rcNormalPosition = {50, 60, 450, 360};
  ASSERT_TRUE(FForm->SetWindowPlacement(maximised));
  Wait(50);
  EXPECT_EQ(FForm->WindowState(), wsMaximized);
  TWindowPlacement read;
  ASSERT_TRUE(FForm->GetWindowPlacement(read));
  EXPECT_EQ(read.showCmd, 3u);
  EXPECT_EQ(read.rcNormalPosition.left, 50);
  EXPECT_EQ(read.rcNormalPosition.bottom, 360);
  ASSERT_TRUE(FForm->SetWindowPlacement(placement));
  Wait(50);
  EXPECT_EQ(FForm->WindowState(), wsNormal);
  EXPECT_EQ(FForm->Left(), 388);
  EXPECT_EQ(FForm->Width(), 560);

  // A frame off every screen comes back onto the nearest one.
  TWindowPlacement away = placement;
  // The frame is 400 wide (-4600 less -5000) and lies wholly to the left. It must be moved without
  // being resized; the exact landing place is left open because it depends on the screen.
  away.rcNormalPosition = {-5000, 40, -4600, 340};
  ASSERT_TRUE(FForm->SetWindowPlacement(away));
  Wait(50);
  EXPECT_GE(FForm->Left(), 0);
  EXPECT_EQ(FForm->Width(), 400);
}

TEST_F(Win32GuiTest, HiddenFormTakesTheStateWhenShown) {
  TWindowPlacement placement;
  placement.showCmd = 3;  // SW_SHOWMAXIMIZED
  placement.rcNormalPosition = {120, 90, 520, 390};
  // The form has not been shown yet, and setting a maximised placement must not show it.
  // WindowState reports the new state at once, while the window takes it on in Show.
  ASSERT_TRUE(FForm->SetWindowPlacement(placement));
  EXPECT_FALSE(Showing(*FForm));
  EXPECT_EQ(FForm->WindowState(), wsMaximized);
  FForm->Show();
  Wait(50);
  EXPECT_TRUE(IsZoomed(HandleOf(FForm)));
  TWindowPlacement read;
  ASSERT_TRUE(FForm->GetWindowPlacement(read));
  EXPECT_EQ(read.rcNormalPosition.left, 120);
  EXPECT_EQ(read.rcNormalPosition.right, 520);
}

TEST_F(Win32GuiTest, ScreenCursorOverridesTheWindowsCursors) {
  FForm->Show();
  Wait(50);
  HWND window = HandleOf(FForm);
  Screen->SetCursor(crHourGlass);
  // Windows asks for the cursor with this message when the mouse moves. Sending it directly makes
  // the test independent of where the real mouse is, and HTCLIENT names the client area, since
  // borders have sizing cursors of their own.
  SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  // System cursors are shared, so loading one again gives the same handle and the two can be
  // compared.
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
  Screen->SetCursor(crDefault);
  SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(Win32GuiTest, FontsByNameAtTheirPixelHeight) {
  struct Row {
    const char* name;
    // A negative height is the character height in pixels, without the internal leading: -11 asks
    // for 11 pixels, and 10 to 12 pass.
    int32_t height;
  } rows[] = {{"MS Sans Serif", -11},
              {"Times New Roman", -16},
              {"Arial", -13},
              {"Courier New", -13}};
  auto* label = Make<TLabel>(FForm, 8, 8, 200, 30);
  label->SetCaption("Text");
  FForm->Show();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    label->Font().SetName(row.name);
    label->Font().SetHeight(row.height);
    // Windows resolves the name to an installed face; the character height is the one asked,
    // to the pixel that the rasterizer rounds to.
    EXPECT_FALSE(ShownFontFamily(*label).empty());
    EXPECT_NEAR(ShownFontPixels(*label), -row.height, 1);
    // Name keeps what was asked for, even where Windows shows a substitute face.
    EXPECT_EQ(label->Font().Name(), row.name);
  }
}

}  // namespace
