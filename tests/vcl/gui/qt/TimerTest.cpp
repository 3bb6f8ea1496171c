// The timer on Qt: a thread without an event loop has no timers to give.
#include <string>
#include <thread>

#include "QtImpl.h"

#include "GuiTest.h"

namespace {

using TimerQtTest = gui_test::GuiTest;

TEST_F(TimerQtTest, NoTimerToBeHadRaisesOutOfResources) {
  // A thread without an event loop has no timers.
  std::string message;
  bool ticking = true;
  std::thread worker([&] {
    vcl::TTimer lonely(nullptr);
    lonely.SetEnabled(false);
    try {
      lonely.SetOnTimer([](vcl::TObject*) {});
      lonely.SetEnabled(true);
    } catch (const vcl::EOutOfResources& error) {
      message = error.Message();
    }
    ticking = lonely.Ticking();
  });
  worker.join();
  EXPECT_EQ(message, "Not enough timers available");
  EXPECT_FALSE(ticking);
}

}  // namespace
