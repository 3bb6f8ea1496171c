// The About box through the class library alone: the caller's caption, shown modally at a fixed
// size, centred, blocking the main window, with its seven read-only lines in white on blue.
#include <string>
#include <vector>

#include <vcl/gui/StdCtrls.h>

#include "AboutPelton.h"
#include "GuiFixture.h"

namespace {

using namespace vcl::testing;
using AboutTest = gui_test::GuiFixture;

TEST_F(AboutTest, CreatedOwnedByTheApplicationAndHidden) {
  TfrmAboutPelton* box = TfrmAboutPelton::CreateWithCaption("About KeyScope");
  // The application owns the form, but this pointer frees it when the test ends, ahead of its
  // owner.
  vcl::TOwnedPtr<TfrmAboutPelton> free(box);
  EXPECT_EQ(box->Owner(), vcl::ApplicationOwner());
  EXPECT_EQ(box->Owner(), &App());
  EXPECT_FALSE(Showing(*box));
  EXPECT_EQ(box->Name(), "frmAboutPelton");
  EXPECT_EQ(box->FindComponent("HelpMemo"), box->HelpMemo);
  // Asked for in another case than the member's name: the lookup of components ignores case.
  EXPECT_EQ(box->FindComponent("panel1"), box->Panel1);
}

TEST_F(AboutTest, CaptionIsExactlyTheCallersText) {
  // The empty caption is a case of its own: it must stay empty and not give way to a default text.
  for (const char* caption : {"About KeyScope", "About Traffic (TVellum demo)", ""}) {
    SCOPED_TRACE(caption);
    vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption(caption));
    EXPECT_EQ(box->Caption(), caption);
    EXPECT_EQ(ShownText(*box), caption);
  }
}

TEST_F(AboutTest, ShowsModallyCentredAtAFixedSize) {
  auto* main = new vcl::TForm(&App());  // owned by the application
  main->SetBounds(20, 20, 300, 200);
  main->Show();
  vcl::TOwnedPtr<TfrmAboutPelton> box(
      TfrmAboutPelton::CreateWithCaption("About Traffic (TVellum demo)"));
  // Shows that the callback ran; without it the checks inside could be skipped unnoticed.
  bool checked = false;
  // Queued before ShowModal, since that call returns only after the box has closed. The callback
  // runs while the box is open and has to close it, or the test would hang there.
  QueueModalAnswer([&](TModalWindow& modal) {
    checked = true;
    EXPECT_EQ(modal.Kind(), TModalKind::Form);
    EXPECT_EQ(modal.Form(), box.get());
    EXPECT_TRUE(Showing(*box));
    EXPECT_TRUE(modal.BlocksOtherWindows());
    EXPECT_TRUE(box->Modal());
    // Fixed client size inside a single border.
    EXPECT_EQ(box->BorderStyle(), vcl::bsSingle);
    EXPECT_EQ(box->ClientWidth(), 342);
    EXPECT_EQ(box->ClientHeight(), 153);
    // Gives an outer size of 348 by 178, the numbers the centring below subtracts from the screen.
    EXPECT_EQ(box->Width(), 342 + 2 * 3);
    EXPECT_EQ(box->Height(), 153 + 2 * 3 + 19);
    // Centred on the screen, not at the design's place.
    const vcl::TRect shown = ScreenRect(*box);
    // The division drops a half pixel. On a screen 1024 wide the left edge is (1024 - 348) / 2 =
    // 338.
    EXPECT_EQ(shown.left, (vcl::Screen->Width() - 348) / 2);
    EXPECT_EQ(shown.top, (vcl::Screen->Height() - 178) / 2);
    modal.Reject();  // the close box
  });
  // Reject in the callback is what makes the result mrCancel.
  EXPECT_EQ(box->ShowModal(), vcl::mrCancel);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(Showing(*box));
  EXPECT_FALSE(box->Modal());
}

TEST_F(AboutTest, TheMainWindowTakesNoInputWhileTheBoxIsOpen) {
  auto* main = App().CreateForm<vcl::TForm>();
  main->SetBounds(20, 20, 300, 200);
  auto* button = new vcl::TButton(main);  // owned by the form
  button->SetParent(main);
  button->SetBounds(10, 10, 100, 30);
  int clicks = 0;
  button->SetOnClick([&](vcl::TObject*) { ++clicks; });
  main->Show();
  ASSERT_TRUE(WaitUntil([&] { return Showing(*button); }));
  Wait(50);  // the window is on the screen
  // A first click proves that the button reacts at all; otherwise a count that stays the same
  // under the box would prove nothing.
  Click(*button);
  ASSERT_EQ(clicks, 1) << "the button works before the box opens";
  vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption("About KeyScope"));
  QueueModalAnswer([&](TModalWindow& modal) {
    // Aimed at the main window while the box is modal, so the count must still be 1 after
    // ShowModal.
    Click(*button);
    modal.Reject();
  });
  box->ShowModal();
  EXPECT_EQ(clicks, 1);
  Click(*button);
  EXPECT_EQ(clicks, 2) << "and again once it has closed";
}

TEST_F(AboutTest, TwoClicksShowTwoSeparateBoxes) {
  const int before = App().ComponentCount();
  std::vector<vcl::TForm*> seen;
  for (int click = 0; click < 2; ++click) {
    vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption("About KeyScope"));
    // Holds in the second pass too, because the first box left the application's list when its
    // pointer went out of scope at the end of the loop body.
    EXPECT_EQ(App().ComponentCount(), before + 1);
    QueueModalAnswer([&](TModalWindow& modal) {
      // The pointers outlive their forms, so they are compared with null below and must not be
      // dereferenced. They aren't compared with each other either: the second box may get the
      // address the first one gave back.
      seen.push_back(modal.Form());
      modal.Reject();
    });
    box->ShowModal();
  }
  EXPECT_EQ(App().ComponentCount(), before) << "each box freed after it closed";
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0], nullptr);
  EXPECT_NE(seen[1], nullptr);
}

TEST_F(AboutTest, MemoFillsThePanelReadOnlyAndNoTabStop) {
  vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption("About KeyScope"));
  vcl::TMemo& memo = *box->HelpMemo;
  vcl::TPanel& panel = *box->Panel1;
  EXPECT_EQ(memo.Parent(), &panel);
  EXPECT_EQ(panel.Parent(), box.get());
  struct Row {
    const char* name;
    vcl::TControl* control;
  } rows[] = {{"panel", &panel}, {"memo", &memo}};
  // Positions are relative to the parent, so 0, 0 and 342 by 153 for both means that the panel
  // fills the form's client area and the memo fills the panel.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.control->Left(), 0);
    EXPECT_EQ(row.control->Top(), 0);
    EXPECT_EQ(row.control->Width(), 342);
    EXPECT_EQ(row.control->Height(), 153);
  }
  EXPECT_EQ(panel.BevelOuter(), vcl::bvNone);
  EXPECT_EQ(panel.BevelWidth(), 2);
  EXPECT_EQ(panel.Caption(), "Panel1");
  EXPECT_TRUE(memo.ReadOnly());
  EXPECT_FALSE(memo.TabStop());
  EXPECT_TRUE(memo.WordWrap());
  EXPECT_EQ(memo.BorderStyle(), vcl::bsNone);
  EXPECT_EQ(memo.Color(), vcl::clBlue);
  EXPECT_EQ(memo.Font().Name(), "Arial");
  // A negative height measures the characters without the internal leading, where a positive one
  // would measure the whole cell. The 16 pixels checked below are this value without its sign.
  EXPECT_EQ(memo.Font().Height(), -16);
  EXPECT_EQ(memo.Font().Color(), vcl::clWhite);
  EXPECT_TRUE(memo.Font().Style().Contains(vcl::fsBold));
  EXPECT_EQ(box->Font().Name(), "System");
  EXPECT_EQ(box->Font().Height(), -13);
  // What the window system paints: white on blue, 16 pixels high.
  EXPECT_EQ(ShownColor(memo), vcl::clBlue);
  EXPECT_EQ(ShownFontColor(memo), vcl::clWhite);
  // To the pixel that the rasterizer rounds to (Wine may give one pixel less).
  EXPECT_NEAR(ShownFontPixels(memo), 16, 1);
}

TEST_F(AboutTest, SevenLines) {
  vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption("About KeyScope"));
  vcl::TStrings& lines = box->HelpMemo->Lines();
  // Stops the test on a wrong count, because the reads below would go past the end of a shorter
  // list.
  ASSERT_EQ(lines.Count(), 7);
  EXPECT_EQ(lines.Strings(0), "");
  EXPECT_EQ(lines.Strings(1), "    This freeware demo application is from:");
  EXPECT_EQ(lines.Strings(2), "");
  EXPECT_EQ(lines.Strings(3).substr(0, 5), "    J");
  EXPECT_EQ(lines.Strings(4), "");
  EXPECT_EQ(lines.Strings(5).substr(0, 11), "  E-mail:  ");
  EXPECT_EQ(lines.Strings(6).substr(0, 10), "  Phone:  ");
}

TEST_F(AboutTest, TheUserCannotChangeTheText) {
  vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption("About KeyScope"));
  const std::string before = ShownText(*box->HelpMemo);
  QueueModalAnswer([&](TModalWindow& modal) {
    // Tries three kinds of edit: inserting characters, deleting one and breaking a line.
    TypeText(*box->HelpMemo, "typed");
    PressKey(*box->HelpMemo, TKey::Backspace);
    PressKey(*box->HelpMemo, TKey::Enter);
    modal.Reject();
  });
  box->ShowModal();
  // Compares the text on the window; the checks after it read the same memo through Lines, so a
  // change in either one is noticed.
  EXPECT_EQ(ShownText(*box->HelpMemo), before);
  EXPECT_EQ(box->HelpMemo->Lines().Count(), 7);
  EXPECT_EQ(box->HelpMemo->Lines().Strings(0), "");
  EXPECT_EQ(box->HelpMemo->Lines().Strings(1), "    This freeware demo application is from:");
}

TEST_F(AboutTest, PaintsWhiteTextOnBlue) {
  vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption("About KeyScope"));
  vcl::TBitmap picture;
  QueueModalAnswer([&](TModalWindow& modal) {
    // Taken while the box is open, and kept in a bitmap outside the callback so that it can be
    // examined after the box has closed.
    picture = Capture(*box);
    modal.Reject();
  });
  box->ShowModal();
  // The picture has the client size, without the border, and the pixel positions below count from
  // there.
  ASSERT_EQ(picture.Width(), 342);
  ASSERT_EQ(picture.Height(), 153);
  // The memo's blue fills the box; the white text shows on it.
  EXPECT_EQ(picture.Pixel(340, 150), vcl::clBlue);
  int white = 0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) white += picture.Pixel(x, y) == vcl::clWhite;
  // A lower bound, as the exact number depends on how the font is drawn. Pixels blended at the
  // letters' edges aren't pure white and don't count.
  EXPECT_GT(white, 200);
}

}  // namespace
