// The application object: an exception that leaves a handler is shown in the standard error
// box titled with the application's title, and the program goes on.
#include <QMessageBox>
#include <QPushButton>

#include "QtImpl.h"

#include "GuiTest.h"

namespace {

using ApplicationTest = gui_test::GuiTest;

TEST_F(ApplicationTest, InstallsItselfAsTheApplicationObject) {
  EXPECT_EQ(vcl::Application, &App());
  EXPECT_EQ(vcl::ApplicationOwner(), &App());
  EXPECT_EQ(App().Title(), "vcl_gui_tests") << "the executable's name by default";
  App().SetTitle("Viewer");
  EXPECT_EQ(App().Title(), "Viewer");
}

TEST_F(ApplicationTest, AnExceptionInAHandlerIsShownAndTheProgramGoesOn) {
  auto* form = App().CreateForm<vcl::TForm>();
  auto* button = new vcl::TButton(form);  // owned by the form
  button->SetParent(form);
  int after = 0;
  button->SetOnClick([&](vcl::TObject*) {
    throw vcl::EConvertError("'x' is not a valid integer value");
  });
  form->Show();
  std::string title, text;
  AnswerMessageBox(&title, &text);
  vcl::ButtonWidget(button)->click();  // the user's click
  EXPECT_EQ(title, "vcl_gui_tests");
  EXPECT_EQ(text, "'x' is not a valid integer value.");
  EXPECT_EQ(App().ExceptionCount(), 1);
  EXPECT_EQ(App().LastException().Message, "'x' is not a valid integer value.");
  // The program goes on: the next event is handled as usual.
  button->SetOnClick([&](vcl::TObject*) { ++after; });
  vcl::ButtonWidget(button)->click();
  EXPECT_EQ(after, 1);
  EXPECT_EQ(App().ExceptionCount(), 1);
}

TEST_F(ApplicationTest, TheBoxEndsTheMessageWithAFullStopOnlyWhereItHasNone) {
  struct Row {
    const char* raised;
    const char* shown;
  };
  for (const Row& row : {Row{"nesting level exceeded", "nesting level exceeded."},
                         Row{"Failed to set data for 'HKEY'", "Failed to set data for 'HKEY'"},  // ' sorts below .
                         Row{"Done.", "Done."}, Row{"Really!", "Really!"}, Row{"", ""}}) {
    SCOPED_TRACE(row.raised);
    std::string text = "unset";
    AnswerMessageBox(nullptr, &text);
    EXPECT_FALSE(vcl::Dispatch(nullptr, [&] { throw vcl::Exception(row.raised); }));
    EXPECT_EQ(text, row.shown);
  }
}

TEST_F(ApplicationTest, TheBoxIsAModalCriticalMessageWithOneButton) {
  vcl::QueueModalAnswer([](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), box);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    box->button(QMessageBox::Ok)->click();
  });
  const int before = vcl::ModalCount();
  vcl::Dispatch(nullptr, [] { throw std::runtime_error("plain library error"); });
  EXPECT_EQ(vcl::ModalCount(), before + 1);
  EXPECT_EQ(App().LastException().Message, "plain library error.");
}

TEST_F(ApplicationTest, OnExceptionTakesTheBoxsPlace) {
  std::string seen;
  vcl::TObject* sender = nullptr;
  App().SetOnException([&](vcl::TObject* Sender, const std::exception& E) {
    sender = Sender;
    seen = E.what();
  });
  const int before = vcl::ModalCount();
  vcl::TStringList marker;
  EXPECT_FALSE(vcl::Dispatch(&marker, [] { throw vcl::Exception("quiet"); }));
  EXPECT_EQ(seen, "quiet");
  EXPECT_EQ(sender, &marker);
  EXPECT_EQ(vcl::ModalCount(), before) << "no box";
  EXPECT_EQ(App().ExceptionCount(), 1);
}

TEST_F(ApplicationTest, AnExceptionInTheShowHandlerStillShowsTheWindow) {
  auto* form = App().CreateForm<vcl::TForm>();
  form->SetOnShow([](vcl::TObject*) { throw vcl::Exception("Invalid data type for 'HKEY'"); });
  std::string text;
  AnswerMessageBox(nullptr, &text);
  form->Show();
  EXPECT_EQ(text, "Invalid data type for 'HKEY'");
  EXPECT_TRUE(vcl::WidgetOf(form)->isVisible());
}

TEST_F(ApplicationTest, AnExceptionInTheCloseQueryKeepsTheWindowOpen) {
  auto* form = App().CreateForm<vcl::TForm>();
  bool fail = true;
  form->SetOnCloseQuery([&](vcl::TObject*, bool&) {
    if (fail) throw vcl::Exception("Failed to set data for 'LEVELS'");
  });
  form->Show();
  AnswerMessageBox();
  vcl::WidgetOf(form)->close();
  EXPECT_TRUE(vcl::WidgetOf(form)->isVisible());
  fail = false;
  vcl::WidgetOf(form)->close();
  EXPECT_FALSE(vcl::WidgetOf(form)->isVisible());
}

TEST_F(ApplicationTest, ScreenCursorOverridesAndRestores) {
  EXPECT_EQ(vcl::Screen->PixelsPerInch(), 96);
  EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
  vcl::Screen->SetCursor(vcl::crHourGlass);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  vcl::Screen->SetCursor(vcl::crHourGlass);
  vcl::Screen->SetCursor(vcl::crDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "one restore ends the hourglass";
  EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
}

}  // namespace
