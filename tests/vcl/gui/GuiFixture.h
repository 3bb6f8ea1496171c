// The fixture of the window-system-neutral GUI tests: a fresh application object for every
// test, no modal answer left over from the test before, and a modal window that no answer was
// queued for failing the test instead of hanging it.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <vcl/gui/Forms.h>
#include <vcl/gui/Testing.h>

namespace gui_test {

class GuiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::testing::ClearModalAnswers();
    vcl::testing::SetModalFallback(
        [](vcl::testing::TModalWindow& modal) {
          ADD_FAILURE() << "a modal window opened that the test did not answer: \""
                        << modal.Caption() << "\" " << modal.Text();
          modal.Reject();
        },
        3000);
    FApplication = std::make_unique<vcl::TApplication>();
  }
  void TearDown() override {
    FApplication.reset();
    EXPECT_EQ(vcl::testing::QueuedModalAnswers(), 0) << "a queued modal answer found no window";
    vcl::testing::ClearModalAnswers();
    vcl::testing::SetModalFallback(nullptr);
  }

  vcl::TApplication& App() { return *FApplication; }

 private:
  std::unique_ptr<vcl::TApplication> FApplication;
};

}  // namespace gui_test
