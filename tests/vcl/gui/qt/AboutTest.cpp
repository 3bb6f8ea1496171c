// The About box as Qt shows it: an application-modal window of fixed size with a close box
// alone, its memo a frameless, wrapping, read-only text view outside the Tab chain, and a
// picture of it for a person to look at. What it is in the class library's terms is tested
// window-system-neutrally in tests/vcl/gui/AboutTest.cpp.
#include <filesystem>

#include <QPlainTextEdit>

#include "QtImpl.h"

#include "AboutPelton.h"
#include "GuiTest.h"

namespace {

using AboutQtTest = gui_test::GuiTest;

TEST_F(AboutQtTest, IsAnApplicationModalWindowOfFixedSizeWithACloseBoxAlone) {
  vcl::TOwnedPtr<TfrmAboutPelton> box(
      TfrmAboutPelton::CreateWithCaption("About Traffic (TVellum demo)"));
  bool checked = false;
  vcl::QueueModalAnswer([&](QWidget* modal) {
    checked = true;
    EXPECT_EQ(modal, vcl::WidgetOf(box));
    EXPECT_EQ(QApplication::activeModalWidget(), modal);
    EXPECT_EQ(modal->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(modal->size(), QSize(342, 153));
    EXPECT_EQ(modal->minimumSize(), QSize(342, 153));
    EXPECT_EQ(modal->maximumSize(), QSize(342, 153));
    const Qt::WindowFlags flags = modal->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    modal->close();  // the close box
  });
  EXPECT_EQ(box->ShowModal(), vcl::mrCancel);
  EXPECT_TRUE(checked);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AboutQtTest, MemoIsAFramelessWrappingReadOnlyViewOutsideTheTabChain) {
  vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption("About KeyScope"));
  QPlainTextEdit* memo = vcl::MemoWidget(box->HelpMemo);
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_FALSE(memo->focusPolicy() & Qt::TabFocus);
  EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
}

// Renders the box to a PNG for a person to look at (the build folder's about-box.png).
TEST_F(AboutQtTest, RendersToPicture) {
  vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption("About KeyScope"));
  QImage picture;
  vcl::QueueModalAnswer([&](QWidget* modal) {
    picture = modal->grab().toImage();
    modal->close();
  });
  box->ShowModal();
  ASSERT_EQ(picture.size(), QSize(342, 153));
  EXPECT_EQ(picture.pixelColor(340, 150), QColor(0, 0, 255));
  const std::string path = (std::filesystem::current_path() / "about-box.png").string();
  EXPECT_TRUE(picture.save(QString::fromStdString(path)));
}

}  // namespace
