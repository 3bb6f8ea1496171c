// The About box: the caller's caption, shown modally at a fixed size, centred, with its seven
// read-only lines in white on blue.
#include <filesystem>

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>

#include "QtImpl.h"

#include "AboutPelton.h"
#include "GuiTest.h"

namespace {

using AboutTest = gui_test::GuiTest;

TEST_F(AboutTest, CreatedOwnedByTheApplicationAndHidden) {
  TfrmAboutPelton* box = TfrmAboutPelton::CreateWithCaption("About KeyScope");
  vcl::TOwnedPtr<TfrmAboutPelton> free(box);
  EXPECT_EQ(box->Owner(), vcl::ApplicationOwner());
  EXPECT_EQ(box->Owner(), &App());
  EXPECT_FALSE(vcl::WidgetOf(box)->isVisible());
  EXPECT_EQ(box->Name(), "frmAboutPelton");
  EXPECT_EQ(box->FindComponent("HelpMemo"), box->HelpMemo);
  EXPECT_EQ(box->FindComponent("panel1"), box->Panel1);
}

TEST_F(AboutTest, CaptionIsExactlyTheCallersText) {
  for (const char* caption : {"About KeyScope", "About Traffic (TVellum demo)", ""}) {
    SCOPED_TRACE(caption);
    vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption(caption));
    EXPECT_EQ(box->Caption(), caption);
    EXPECT_EQ(vcl::FromQString(vcl::WidgetOf(box)->windowTitle()), caption);
  }
}

TEST_F(AboutTest, ShowsModallyCentredAtAFixedSize) {
  auto* main = new vcl::TForm(&App());  // owned by the application
  main->SetBounds(20, 20, 300, 200);
  main->Show();
  vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption("About Traffic (TVellum demo)"));
  bool checked = false;
  vcl::QueueModalAnswer([&](QWidget* modal) {
    checked = true;
    EXPECT_EQ(modal, vcl::WidgetOf(box));
    EXPECT_TRUE(modal->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), modal);
    EXPECT_TRUE(box->Modal());
    EXPECT_EQ(modal->windowModality(), Qt::ApplicationModal);
    // Fixed client size, single border, close box only.
    EXPECT_EQ(modal->size(), QSize(342, 153));
    EXPECT_EQ(modal->minimumSize(), QSize(342, 153));
    EXPECT_EQ(modal->maximumSize(), QSize(342, 153));
    EXPECT_EQ(box->Width(), 342 + 2 * 3);
    EXPECT_EQ(box->Height(), 153 + 2 * 3 + 19);
    const Qt::WindowFlags flags = modal->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Centred on the screen, not at the design's place.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(box->Left(), screen.x() + (screen.width() - 348) / 2);
    EXPECT_EQ(box->Top(), screen.y() + (screen.height() - 178) / 2);
    modal->close();  // the close box
  });
  EXPECT_EQ(box->ShowModal(), vcl::mrCancel);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(vcl::WidgetOf(box)->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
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
  ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::WidgetOf(main)));
  // Clicks as the window system delivers them, so that modality applies.
  auto click = [&] {
    QTest::mouseClick(vcl::WidgetOf(main)->windowHandle(), Qt::LeftButton, {},
                      vcl::WidgetOf(button)->mapTo(vcl::WidgetOf(main), vcl::WidgetOf(button)->rect().center()));
  };
  click();
  ASSERT_EQ(clicks, 1) << "the button works before the box opens";
  vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption("About KeyScope"));
  vcl::QueueModalAnswer([&](QWidget* modal) {
    click();
    modal->close();
  });
  box->ShowModal();
  EXPECT_EQ(clicks, 1);
  click();
  EXPECT_EQ(clicks, 2) << "and again once it has closed";
}

TEST_F(AboutTest, TwoClicksShowTwoSeparateBoxes) {
  const int before = App().ComponentCount();
  std::vector<QWidget*> seen;
  for (int click = 0; click < 2; ++click) {
    vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption("About KeyScope"));
    EXPECT_EQ(App().ComponentCount(), before + 1);
    vcl::QueueModalAnswer([&](QWidget* modal) {
      seen.push_back(modal);
      modal->close();
    });
    box->ShowModal();
  }
  EXPECT_EQ(App().ComponentCount(), before) << "each box freed after it closed";
  ASSERT_EQ(seen.size(), 2u);
}

TEST_F(AboutTest, MemoFillsThePanelReadOnlyAndNoTabStop) {
  vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption("About KeyScope"));
  vcl::TMemo& memo = *box->HelpMemo;
  EXPECT_EQ(memo.Parent(), box->Panel1);
  EXPECT_EQ(box->Panel1->Parent(), box.get());
  EXPECT_EQ(QRect(box->Panel1->Left(), box->Panel1->Top(), box->Panel1->Width(), box->Panel1->Height()),
            QRect(0, 0, 342, 153));
  EXPECT_EQ(QRect(memo.Left(), memo.Top(), memo.Width(), memo.Height()), QRect(0, 0, 342, 153));
  EXPECT_EQ(box->Panel1->BevelOuter(), vcl::bvNone);
  EXPECT_EQ(box->Panel1->BevelWidth(), 2);
  EXPECT_EQ(box->Panel1->Caption(), "Panel1");
  EXPECT_TRUE(memo.ReadOnly());
  EXPECT_TRUE(vcl::MemoWidget(&memo)->isReadOnly());
  EXPECT_FALSE(memo.TabStop());
  EXPECT_FALSE(vcl::WidgetOf(&memo)->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(memo.WordWrap());
  EXPECT_EQ(vcl::MemoWidget(&memo)->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(memo.BorderStyle(), vcl::bsNone);
  EXPECT_EQ(vcl::MemoWidget(&memo)->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(memo.Color(), vcl::clBlue);
  EXPECT_EQ(memo.Font().Name(), "Arial");
  EXPECT_EQ(memo.Font().Height(), -16);
  EXPECT_EQ(memo.Font().Color(), vcl::clWhite);
  EXPECT_TRUE(memo.Font().Style().Contains(vcl::fsBold));
  EXPECT_EQ(box->Font().Name(), "System");
  EXPECT_EQ(box->Font().Height(), -13);
}

TEST_F(AboutTest, SevenLines) {
  vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption("About KeyScope"));
  vcl::TStrings& lines = box->HelpMemo->Lines();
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
  vcl::QueueModalAnswer([&](QWidget* modal) {
    QPlainTextEdit* edit = vcl::MemoWidget(box->HelpMemo);
    edit->setFocus();
    QTest::keyClicks(edit, "typed");
    QTest::keyClick(edit, Qt::Key_Backspace);
    modal->close();
  });
  box->ShowModal();
  EXPECT_EQ(box->HelpMemo->Lines().Count(), 7);
  EXPECT_EQ(box->HelpMemo->Lines().Strings(0), "");
  EXPECT_EQ(box->HelpMemo->Lines().Strings(1), "    This freeware demo application is from:");
}

// Renders the box to a PNG for a person to look at (the build folder's about-box.png).
TEST_F(AboutTest, RendersToPicture) {
  vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption("About KeyScope"));
  QImage picture;
  vcl::QueueModalAnswer([&](QWidget* modal) {
    picture = modal->grab().toImage();
    modal->close();
  });
  box->ShowModal();
  ASSERT_EQ(picture.size(), QSize(342, 153));
  // The memo's blue fills the box; the white text shows on it.
  EXPECT_EQ(picture.pixelColor(340, 150), QColor(0, 0, 255));
  int white = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) white += picture.pixelColor(x, y) == QColor(255, 255, 255);
  }
  EXPECT_GT(white, 200);
  const std::string path = (std::filesystem::current_path() / "about-box.png").string();
  EXPECT_TRUE(picture.save(QString::fromStdString(path)));
}

}  // namespace
