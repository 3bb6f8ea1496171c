// A store fault while a program saves its settings from an event handler: the accessor's
// exception reaches the class library's exception handling, which shows its message in the
// standard error box, and the program goes on with its stored settings unharmed.
#include <cstdlib>
#include <string>

#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <vellum/Tvellum.h>

#include "QtImpl.h"

#include "StoreSeam.h"
#include "support/TempStore.h"

namespace {

using vcl::regapi::seam::Fault;
using vcl::regapi::seam::ScopedFault;

TEST(GuiFault, DiskFullWhileSavingShowsTheAccessorsMessageAndTheProgramGoesOn) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  vellum_test::TempStore store;
  vcl::TApplication application;
  application.SetTitle("Traffic");
  vellum::TVellum component(nullptr);
  component.SetSubKey("Gui");
  component.SetString("Settings\\Interval", "500");
  ASSERT_EQ(component.GetString("Settings\\Interval", ""), "500");

  std::string title, text;
  bool critical = false;
  vcl::ClearModalAnswers();
  vcl::QueueModalAnswer([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
      ADD_FAILURE() << "not a message box";
      modal->close();
      return;
    }
    title = box->windowTitle().toStdString();
    text = box->text().toStdString();
    critical = box->icon() == QMessageBox::Critical;
    box->accept();
  });
  bool handled = true;
  {
    ScopedFault fault(Fault::DiskFull);
    // As a button's OnClick or a form's OnCloseQuery runs: through the class library's dispatch.
    handled = vcl::Dispatch(nullptr, [&] { component.SetString("Settings\\Interval", "750"); });
  }
  EXPECT_FALSE(handled);
  EXPECT_EQ(vcl::QueuedModalAnswers(), 0) << "no message box was shown";
  // No full stop added: the message ends in a quote, which sorts below '.'.
  EXPECT_EQ(text, "Failed to set data for 'Interval'");
  EXPECT_EQ(application.LastException().Message, text);
  EXPECT_EQ(title, "Traffic");
  EXPECT_TRUE(critical);
  EXPECT_EQ(application.ExceptionCount(), 1);
  // The program goes on: the old setting is there, and the next save works.
  EXPECT_EQ(component.GetString("Settings\\Interval", ""), "500");
  EXPECT_TRUE(vcl::Dispatch(nullptr, [&] { component.SetString("Settings\\Interval", "750"); }));
  EXPECT_EQ(component.GetString("Settings\\Interval", ""), "750");
}

}  // namespace
