// The application object on Qt: the error box is a modal critical QMessageBox with one button,
// and the screen's cursor is Qt's override cursor.
#include <QMessageBox>
#include <QPushButton>

#include "QtImpl.h"

#include "GuiTest.h"

namespace {

using ApplicationTest = gui_test::GuiTest;

TEST_F(ApplicationTest, TheBoxIsAModalCriticalMessageWithOneButton) {
  // The answer is queued before the throw because the error box runs its modal loop inside
  // Dispatch: the lambda is called from that loop, and its click on OK is what lets Dispatch
  // return.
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
  // The recorded message has gained a full stop that the thrown text "plain library error" does
  // not have.
  EXPECT_EQ(App().LastException().Message, "plain library error.");
}

TEST_F(ApplicationTest, ScreenCursorOverridesAndRestores) {
  EXPECT_EQ(vcl::Screen->PixelsPerInch(), 96);
  EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
  vcl::Screen->SetCursor(vcl::crHourGlass);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  vcl::Screen->SetCursor(vcl::crHourGlass);
  // Qt keeps override cursors on a stack. Had the second hourglass pushed another entry, this one
  // step back to the default would leave an override cursor in place and the next check would
  // fail.
  vcl::Screen->SetCursor(vcl::crDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "one restore ends the hourglass";
  EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
}

}  // namespace
