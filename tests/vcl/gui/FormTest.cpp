// Forms: outer frame against client area, alignment, the show and close sequence, modal
// display and the main form's end of the message loop.
#include <vcl/gui/ComCtrls.h>
#include <vcl/gui/ExtCtrls.h>
#include <vcl/gui/StdCtrls.h>

#include "GuiFixture.h"

namespace {

using namespace vcl::testing;
using FormTest = gui_test::GuiFixture;

// A control's place and size.
struct TBounds {
  int left, top, width, height;
  bool operator==(const TBounds&) const = default;
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of
// TBounds. A failure then prints 0,81 552x287 and not raw bytes.
void PrintTo(const TBounds& b, std::ostream* out) {
  *out << b.left << "," << b.top << " " << b.width << "x" << b.height;
}

// The outer size is 560 by 500 in each row, and the style decides how much the frame takes.
// Sizeable takes 8 across and 27 down, leaving 552 by 473; single and dialog take 6 and 25; none
// takes nothing.
TEST_F(FormTest, ClientAreaFollowsTheClassicFrameMetrics) {
  struct Row {
    const char* name;
    vcl::TFormBorderStyle style;
    int clientWidth;
    int clientHeight;
  };
  for (const Row& row :
       {Row{"sizeable", vcl::bsSizeable, 552, 473}, Row{"single", vcl::bsSingle, 554, 475},
        Row{"dialog", vcl::bsDialog, 554, 475}, Row{"none", vcl::bsNone, 560, 500}}) {
    SCOPED_TRACE(row.name);
    vcl::TOwnedPtr<vcl::TForm> form(new vcl::TForm(&App()));
    form->SetBorderStyle(row.style);
    form->SetBounds(388, 39, 560, 500);
    EXPECT_EQ(form->ClientWidth(), row.clientWidth);
    EXPECT_EQ(form->ClientHeight(), row.clientHeight);
    EXPECT_EQ(form->Left(), 388);
    EXPECT_EQ(form->Top(), 39);
    EXPECT_EQ(form->Width(), 560);
    EXPECT_EQ(form->Height(), 500);
    form->Show();
    // Checked again because the numbers were first read before the window was shown; showing it
    // must not shift the frame or the client area.
    EXPECT_EQ(form->ClientWidth(), row.clientWidth);
    EXPECT_EQ(form->ClientHeight(), row.clientHeight);
    EXPECT_EQ(form->Left(), 388);
    EXPECT_EQ(form->Width(), 560);
  }
}

TEST_F(FormTest, AlignedControlsShareTheClientArea) {
  auto* form = new vcl::TForm(&App());  // owned by the application
  form->SetBounds(388, 39, 560, 500);
  auto* panel = new vcl::TPanel(form);  // the rest owned by the form
  auto* tree = new vcl::TTreeView(form);
  auto* memo = new vcl::TMemo(form);
  // The client-aligned tree is parented and aligned before the two strips, so its final bounds
  // show that it gets what they leave, whatever the order: 473 - 81 - 105 = 287.
  tree->SetParent(form);
  tree->SetBounds(0, 81, 552, 287);
  tree->SetAlign(vcl::alClient);
  memo->SetParent(form);
  memo->SetBounds(0, 368, 552, 105);
  memo->SetAlign(vcl::alBottom);
  panel->SetParent(form);
  panel->SetBounds(0, 0, 552, 81);
  panel->SetAlign(vcl::alTop);
  auto bounds = [](vcl::TControl* c) {
    return TBounds{c->Left(), c->Top(), c->Width(), c->Height()};
  };
  EXPECT_EQ(bounds(panel), (TBounds{0, 0, 552, 81}));
  EXPECT_EQ(bounds(memo), (TBounds{0, 368, 552, 105}));
  EXPECT_EQ(bounds(tree), (TBounds{0, 81, 552, 287}));
  form->Show();
  form->SetBounds(388, 39, 660, 600);
  // Lets the resize of the shown window be handled before the bounds are read. The client area
  // grows by 100 both ways, so the tree gets 573 - 81 - 105 = 387.
  vcl::Application->ProcessMessages();
  EXPECT_EQ(bounds(panel), (TBounds{0, 0, 652, 81}));
  EXPECT_EQ(bounds(memo), (TBounds{0, 468, 652, 105}));
  EXPECT_EQ(bounds(tree), (TBounds{0, 81, 652, 387}));
  // A hidden strip gives its room to the client control.
  memo->SetVisible(false);
  // The memo's 105 rows go to the tree: 387 + 105 = 492.
  EXPECT_EQ(bounds(tree), (TBounds{0, 81, 652, 492}));
}

TEST_F(FormTest, OnShowRunsBeforeTheWindowAppears) {
  auto* form = new vcl::TForm(&App());  // owned by the application
  // Starts out true, so the check for false below also fails if the handler does not run.
  bool visibleInShow = true;
  int shows = 0;
  form->SetOnShow([&](vcl::TObject* Sender) {
    EXPECT_EQ(Sender, form);
    visibleInShow = Showing(*form);
    ++shows;
  });
  EXPECT_FALSE(form->Visible());
  form->Show();
  EXPECT_EQ(shows, 1);
  EXPECT_FALSE(visibleInShow);
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(Showing(*form));
  form->Show();
  EXPECT_EQ(shows, 1) << "a visible form is not shown again";
}

TEST_F(FormTest, ARefusedCloseKeepsTheWindowOpen) {
  auto* form = new vcl::TForm(&App());  // owned by the application
  // The handler holds this by reference, so setting it later changes the answer without a new
  // handler.
  bool allow = false;
  int queries = 0;
  form->SetOnCloseQuery([&](vcl::TObject*, bool& CanClose) {
    ++queries;
    EXPECT_TRUE(CanClose) << "the query starts out allowing the close";
    CanClose = allow;
  });
  form->Show();
  form->Close();
  EXPECT_TRUE(Showing(*form));
  // The close box takes the same path as Close: both ask the query, which makes two refusals so
  // far.
  ClickCloseBox(*form);
  EXPECT_TRUE(Showing(*form));
  EXPECT_EQ(queries, 2);
  allow = true;
  ClickCloseBox(*form);
  EXPECT_FALSE(Showing(*form));
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(queries, 3);
}

TEST_F(FormTest, RunShowsTheFirstFormAndEndsWhenItCloses) {
  struct TMain : vcl::TForm {
    using vcl::TForm::TForm;
  };
  struct TOther : vcl::TForm {
    using vcl::TForm::TForm;
  };
  TMain* main = nullptr;
  // One form is created through a variable and the other through the return value. Either way the
  // application owns it, and the first one created becomes the main form.
  App().CreateForm<TMain>(main);
  auto* other = App().CreateForm<TOther>();
  EXPECT_EQ(App().MainForm(), main);
  EXPECT_EQ(main->Owner(), &App());
  EXPECT_EQ(other->Owner(), &App());
  bool shown = false;
  main->SetOnShow([&](vcl::TObject*) { shown = true; });
  int closing = 0;
  main->SetOnCloseQuery([&](vcl::TObject*, bool&) { ++closing; });
  // The user closes the main window while the message loop runs.
  vcl::TTimer user(nullptr);
  // The timer can tick only once Run handles messages, so the close below happens inside the loop.
  user.SetInterval(20);
  user.SetOnTimer([&](vcl::TObject*) {
    // Turned off first, so that a second tick cannot click the close box again.
    user.SetEnabled(false);
    EXPECT_TRUE(Showing(*main));
    // Run shows the main form alone; the second form stays hidden until something shows it.
    EXPECT_FALSE(Showing(*other));
    ClickCloseBox(*main);
  });
  // Returns because closing the main form ends the loop. If it did not, the test would hang here.
  App().Run();
  EXPECT_TRUE(shown);
  EXPECT_EQ(closing, 1);
  EXPECT_FALSE(Showing(*main));
}

TEST_F(FormTest, ShowModalBlocksTheOthersAndReturnsTheResult) {
  auto* main = App().CreateForm<vcl::TForm>();
  main->Show();
  auto* dialog = new vcl::TForm(&App());  // owned by the application
  // The answer must be queued before ShowModal, which does not return until the form is closed.
  // The callback runs inside that call, and the result it sets ends the modal loop and is
  // returned.
  QueueModalAnswer([&](TModalWindow& modal) {
    EXPECT_EQ(modal.Form(), dialog);
    EXPECT_TRUE(modal.BlocksOtherWindows());
    dialog->SetModalResult(vcl::mrOk);
  });
  EXPECT_EQ(dialog->ShowModal(), vcl::mrOk);
  EXPECT_FALSE(Showing(*dialog));
  EXPECT_TRUE(Showing(*main)) << "closing a modal form does not end the program";
  // A modal form whose close query refuses stays up until it agrees.
  bool allow = false;
  dialog->SetOnCloseQuery([&](vcl::TObject*, bool& CanClose) { CanClose = allow; });
  QueueModalAnswer([&](TModalWindow& modal) {
    dialog->Close();
    EXPECT_TRUE(Showing(*dialog));
    // Still mrNone after the refused close, which also shows that the mrOk of the first run was
    // cleared when the form was shown again.
    EXPECT_EQ(dialog->ModalResult(), vcl::mrNone);
    allow = true;
    modal.Reject();  // the close box
  });
  EXPECT_EQ(dialog->ShowModal(), vcl::mrCancel);
}

TEST_F(FormTest, ControlsWithoutAFontOfTheirOwnUseTheFormsFont) {
  vcl::TOwnedPtr<vcl::TForm> form(new vcl::TForm(&App()));
  form->Font().SetName("MS Sans Serif");
  // A negative height is the character height in pixels, which is why -20 further down is expected
  // to show as 20.
  form->Font().SetHeight(-11);
  auto* label = new vcl::TLabel(form.get());  // owned by the form
  label->SetParent(form.get());
  auto* button = new vcl::TButton(form.get());
  button->SetParent(form.get());
  button->Font().SetName("Times New Roman");
  button->Font().SetHeight(-16);
  EXPECT_TRUE(label->ParentFont());
  EXPECT_FALSE(button->ParentFont()) << "a font of its own ends ParentFont";
  // The later change reaches the label, which still follows the form, and passes by the button,
  // which keeps -16.
  form->Font().SetHeight(-20);
  EXPECT_EQ(label->Font().Height(), -20);
  EXPECT_EQ(ShownFontPixels(*label), 20);
  EXPECT_EQ(button->Font().Height(), -16);
  // To the pixel that the rasterizer rounds to: Wine rounds a TrueType font's ascent and
  // descent each on its own, and may give the character height one pixel short.
  EXPECT_NEAR(ShownFontPixels(*button), 16, 1);
  EXPECT_NE(ShownFontFamily(*button), ShownFontFamily(*label));
  // Following the form again gives up the button's own name and height for the form's current
  // ones.
  button->SetParentFont(true);
  EXPECT_EQ(button->Font().Name(), "MS Sans Serif");
  EXPECT_EQ(button->Font().Height(), -20);
}

TEST_F(FormTest, HidingAModalFormEndsItsModalLoop) {
  auto* dialog = new vcl::TForm(&App());  // owned by the application
  // The form is hidden without a modal result being set, and ShowModal still returns, with
  // mrCancel.
  QueueModalAnswer([&](TModalWindow&) { dialog->Hide(); });
  EXPECT_EQ(dialog->ShowModal(), vcl::mrCancel);
  EXPECT_FALSE(dialog->Modal());
}

TEST_F(FormTest, AModalFormFreedDuringItsLoopEndsItWithCancel) {
  auto* dialog = new vcl::TForm(&App());  // owned by the application
  const int before = App().ComponentCount();
  QueueModalAnswer([&](TModalWindow&) { vcl::FreeComponent(dialog); });
  EXPECT_EQ(dialog->ShowModal(), vcl::mrCancel);
  EXPECT_EQ(App().ComponentCount(), before - 1);
}

TEST_F(FormTest, AnUnansweredModalWindowMeetsTheFallback) {
  vcl::TForm* met = nullptr;
  // Replaces the fixture's fallback, which would record a failure. No answer is queued here, so it
  // is this one that closes the window. TearDown removes it again.
  SetModalFallback(
      [&](TModalWindow& modal) {
        met = modal.Form();
        modal.Reject();
      },
      10);
  auto* dialog = new vcl::TForm(&App());  // owned by the application
  dialog->ShowModal();
  EXPECT_EQ(met, dialog);
}

TEST_F(FormTest, TheCloseActionDecides) {
  struct Row {
    const char* name;
    vcl::TCloseAction action;
    bool visibleAfter;
    bool freed;
  };
  for (const Row& row :
       {Row{"caHide", vcl::caHide, false, false}, Row{"caNone", vcl::caNone, true, false},
        Row{"caFree", vcl::caFree, false, true}}) {
    SCOPED_TRACE(row.name);
    auto* form = new vcl::TForm(&App());  // owned by the application
    form->SetOnClose([&](vcl::TObject*, vcl::TCloseAction& Action) {
      // The handler is handed caHide as the default, so the caHide row changes nothing and the
      // other two override it.
      EXPECT_EQ(Action, vcl::caHide);
      Action = row.action;
    });
    form->Show();
    // Counted after the form was created, so the form is included and freeing it lowers the count
    // by one.
    const int before = App().ComponentCount();
    ClickCloseBox(*form);
    EXPECT_EQ(Showing(*form), row.visibleAfter);
    EXPECT_EQ(App().ComponentCount(), before) << "freed only after the close is over";
    // The free is deferred, as the form must outlive its own close handling. Waiting handles
    // messages, after which the caFree form is gone and the others are still counted.
    Wait(10);
    EXPECT_EQ(App().ComponentCount(), before - (row.freed ? 1 : 0));
  }
}

}  // namespace
