// The application object: an exception that leaves a handler is shown in the standard error
// box titled with the application's title, and the program goes on.
#include <string>

#include <vcl/gui/StdCtrls.h>

#include "GuiFixture.h"

namespace {

using namespace vcl::testing;

// Adds the answer to the error box, which has to be queued before the step that raises the
// exception: the box is modal and holds up that step until it is closed.
class ApplicationTest : public gui_test::GuiFixture {
 protected:
  // Answers the next modal window, which must be the error box, with its only button.
  static void AnswerMessageBox(std::string* Title = nullptr, std::string* Text = nullptr) {
    // The pointers are captured by value because the callback runs after this function has
    // returned. The strings they point to must live until the box has been answered.
    QueueModalAnswer([Title, Text](TModalWindow& box) {
      // A failed check doesn't leave the callback, so Accept below still closes the window and the
      // test can go on.
      EXPECT_EQ(box.Kind(), TModalKind::MessageBox) << "the modal window is no message box";
      if (Title) *Title = box.Caption();
      if (Text) *Text = box.Text();
      box.Accept();
    });
  }
};

TEST_F(ApplicationTest, InstallsItselfAsTheApplicationObject) {
  EXPECT_EQ(vcl::Application, &App());
  EXPECT_EQ(vcl::ApplicationOwner(), &App());
  EXPECT_EQ(App().Title(), "vcl_gui_forms_tests") << "the executable's name by default";
  App().SetTitle("Viewer");
  EXPECT_EQ(App().Title(), "Viewer");
}

TEST_F(ApplicationTest, AnExceptionInAHandlerIsShownAndTheProgramGoesOn) {
  auto* form = App().CreateForm<vcl::TForm>();
  auto* button = new vcl::TButton(form);  // owned by the form
  button->SetParent(form);
  int after = 0;
  button->SetOnClick(
      [&](vcl::TObject*) { throw vcl::EConvertError("'x' is not a valid integer value"); });
  form->Show();
  ASSERT_TRUE(WaitUntil([&] { return Showing(*button); }));
  Wait(50);  // the window is on the screen
  std::string title, text;
  AnswerMessageBox(&title, &text);
  Click(*button);  // the user's click
  EXPECT_EQ(title, "vcl_gui_forms_tests");
  EXPECT_EQ(text, "'x' is not a valid integer value.");
  EXPECT_EQ(App().ExceptionCount(), 1);
  // The recorded message is the one shown in the box, with the full stop added, not the raised
  // text.
  EXPECT_EQ(App().LastException().Message, "'x' is not a valid integer value.");
  // The program goes on: the next event is handled as usual.
  button->SetOnClick([&](vcl::TObject*) { ++after; });
  // No answer is queued this time, since the new handler raises nothing and no box should open.
  Click(*button);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(App().ExceptionCount(), 1);
}

// The rows follow the code of the last character: d (100) lies above the full stop (46) and gets
// one, while ' (39) and ! (33) lie below it and don't. An empty message has no last character and
// stays empty.
TEST_F(ApplicationTest, TheBoxEndsTheMessageWithAFullStopOnlyWhereItHasNone) {
  struct Row {
    const char* raised;
    const char* shown;
  };
  for (const Row& row :
       {Row{"nesting level exceeded", "nesting level exceeded."},
        Row{"Failed to set data for 'HKEY'", "Failed to set data for 'HKEY'"},  // ' sorts below .
        Row{"Done.", "Done."}, Row{"Really!", "Really!"}, Row{"", ""}}) {
    SCOPED_TRACE(row.raised);
    // Tells a box with an empty text from a box that never came, which matters for the last row.
    std::string text = "unset";
    AnswerMessageBox(nullptr, &text);
    // Dispatch catches what the callback throws and reports it by returning false.
    EXPECT_FALSE(vcl::Dispatch(nullptr, [&] { throw vcl::Exception(row.raised); }));
    EXPECT_EQ(text, row.shown);
  }
}

TEST_F(ApplicationTest, OnExceptionTakesTheBoxsPlace) {
  std::string seen;
  vcl::TObject* sender = nullptr;
  App().SetOnException([&](vcl::TObject* Sender, const std::exception& E) {
    sender = Sender;
    seen = E.what();
  });
  const int before = ModalCount();
  vcl::TStringList marker;
  EXPECT_FALSE(vcl::Dispatch(&marker, [] { throw vcl::Exception("quiet"); }));
  EXPECT_EQ(seen, "quiet");
  EXPECT_EQ(sender, &marker);
  EXPECT_EQ(ModalCount(), before) << "no box";
  // The exception is counted even though a handler took it and no box was shown.
  EXPECT_EQ(App().ExceptionCount(), 1);
}

TEST_F(ApplicationTest, AnExceptionInTheShowHandlerStillShowsTheWindow) {
  auto* form = App().CreateForm<vcl::TForm>();
  form->SetOnShow([](vcl::TObject*) { throw vcl::Exception("Invalid data type for 'HKEY'"); });
  std::string text;
  // Queued before Show, because the handler raises its exception inside that call.
  AnswerMessageBox(nullptr, &text);
  form->Show();
  EXPECT_EQ(text, "Invalid data type for 'HKEY'");
  EXPECT_TRUE(Showing(*form));
}

TEST_F(ApplicationTest, AnExceptionInTheCloseQueryKeepsTheWindowOpen) {
  auto* form = App().CreateForm<vcl::TForm>();
  bool fail = true;
  // Leaves the bool alone in both cases: the exception by itself keeps the window open, and a
  // plain return lets it close.
  form->SetOnCloseQuery([&](vcl::TObject*, bool&) {
    if (fail) throw vcl::Exception("Failed to set data for 'LEVELS'");
  });
  form->Show();
  AnswerMessageBox();
  ClickCloseBox(*form);
  EXPECT_TRUE(Showing(*form));
  fail = false;
  ClickCloseBox(*form);
  EXPECT_FALSE(Showing(*form));
}

}  // namespace
