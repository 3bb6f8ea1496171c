// The fixture of the GUI class-library tests: a fresh application object for every test, on
// Qt's offscreen platform, with no modal answer left over from the test before.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include "QtImpl.h"

namespace gui_test {

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vcl::ClearModalAnswers();
    // A modal window that no answer was queued for fails the test instead of hanging it.
    vcl::SetModalFallback(
        [](QWidget* modal) {
          ADD_FAILURE() << "a modal window opened that the test did not answer: "
                        << modal->metaObject()->className() << " \""
                        << modal->windowTitle().toStdString() << "\"";
          if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ADD_FAILURE() << "its text: " << box->text().toStdString();
          }
          if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
          } else {
            modal->close();
          }
        },
        3000);
    FApplication = std::make_unique<vcl::TApplication>();
  }
  void TearDown() override {
    FApplication.reset();
    EXPECT_EQ(vcl::QueuedModalAnswers(), 0) << "a queued modal answer found no window";
    vcl::ClearModalAnswers();
    vcl::SetModalFallback(nullptr);
  }

  vcl::TApplication& App() { return *FApplication; }

  // Runs the event loop until Done() holds or TimeoutMs pass; returns Done().
  static bool WaitFor(const std::function<bool()>& Done, int TimeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!Done() && clock.elapsed() < TimeoutMs) QTest::qWait(5);
    return Done();
  }

  // Answers the next modal window by pressing its default button, recording its kind.
  static void AnswerMessageBox(std::string* Title = nullptr, std::string* Text = nullptr) {
    vcl::QueueModalAnswer([Title, Text](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr) << "the modal window is no message box";
      if (Title) *Title = vcl::FromQString(box->windowTitle());
      if (Text) *Text = vcl::FromQString(box->text());
      box->accept();
    });
  }

 private:
  std::unique_ptr<vcl::TApplication> FApplication;
};

}  // namespace gui_test
