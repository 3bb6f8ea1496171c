// The timer: the interval rules the programs rely on, ticks in modal loops, and the test
// hooks. Timings compare against the interval with wide margins; nothing here measures speed.
#include <string>

#include <vcl/gui/ExtCtrls.h>

#include "GuiFixture.h"

namespace {

using vcl::testing::Wait;
using vcl::testing::WaitUntil;

class TimerTest : public gui_test::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    timer = new vcl::TTimer(&App());  // owned by the application
    timer->SetOnTimer([this](vcl::TObject* Sender) {
      EXPECT_EQ(Sender, timer);
      ++ticks;
    });
  }
  vcl::TTimer* timer = nullptr;
  int ticks = 0;
};

TEST_F(TimerTest, DefaultsAndTheConditionsForTicking) {
  vcl::TTimer fresh(nullptr);
  EXPECT_TRUE(fresh.Enabled());
  EXPECT_EQ(fresh.Interval(), 1000u);
  EXPECT_FALSE(fresh.Ticking()) << "no handler, no ticks";
  EXPECT_TRUE(timer->Ticking());
  timer->SetEnabled(false);
  EXPECT_FALSE(timer->Ticking());
  EXPECT_EQ(timer->RemainingTime(), -1);
  timer->SetEnabled(true);
  EXPECT_TRUE(timer->Ticking());
  timer->SetOnTimer(nullptr);
  EXPECT_FALSE(timer->Ticking());
}

TEST_F(TimerTest, TheSameIntervalLeavesTheCountAlone) {
  timer->SetInterval(2000);
  Wait(300);
  const int64_t before = timer->RemainingTime();
  EXPECT_LT(before, 1900);
  timer->SetInterval(2000);
  EXPECT_LE(timer->RemainingTime(), before) << "not restarted";
  timer->SetEnabled(true);  // already on: no restart either
  EXPECT_LE(timer->RemainingTime(), before);
}

TEST_F(TimerTest, ADifferentIntervalRestartsTheCount) {
  timer->SetInterval(2000);
  Wait(300);
  timer->SetInterval(2500);
  EXPECT_GT(timer->RemainingTime(), 2400);
  // And the ticks then come at the new interval.
  timer->SetInterval(40);
  EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }));
}

TEST_F(TimerTest, IntervalZeroStopsTheTicksWhileEnabledStaysOn) {
  timer->SetInterval(20);
  ASSERT_TRUE(WaitUntil([&] { return ticks >= 1; }));
  timer->SetInterval(0);
  EXPECT_TRUE(timer->Enabled());
  EXPECT_FALSE(timer->Ticking());
  const int stopped = ticks;
  Wait(150);
  EXPECT_EQ(ticks, stopped);
  timer->SetInterval(20);
  EXPECT_TRUE(timer->Ticking());
  EXPECT_TRUE(WaitUntil([&] { return ticks > stopped; }));
}

TEST_F(TimerTest, MinusOneIsAVeryLongIntervalThatDoesNotTickEarly) {
  timer->SetInterval(static_cast<uint32_t>(int32_t{-1}));
  EXPECT_EQ(timer->Interval(), 4294967295u);
  EXPECT_TRUE(timer->Ticking());
  const int64_t remaining = timer->RemainingTime();
  EXPECT_GT(remaining, 4294967295LL - 5000);
  EXPECT_LE(remaining, 4294967295LL);
  Wait(100);
  EXPECT_EQ(ticks, 0);
  // Intervals just above what the window system's timers take directly are counted in pieces as
  // well.
  timer->SetInterval(2147483648u);
  EXPECT_GT(timer->RemainingTime(), 2147483648LL - 5000);
}

TEST_F(TimerTest, TicksGoOnWhileAModalWindowIsOpen) {
  timer->SetInterval(20);
  auto* box = new vcl::TForm(&App());  // owned by the application
  int atOpen = -1, ticksInModal = -1;
  box->SetOnClose([&](vcl::TObject*, vcl::TCloseAction&) { ticksInModal = ticks - atOpen; });
  vcl::testing::QueueModalAnswer([&](vcl::testing::TModalWindow& modal) {
    atOpen = ticks;
    // Let ticks come while the modal loop runs, then close the window.
    modal.RejectLater(300);
  });
  box->ShowModal();
  EXPECT_GE(ticksInModal, 3);
}

TEST_F(TimerTest, TickRunsTheHandlerWithoutTouchingTheCount) {
  timer->SetInterval(5000);
  timer->Tick();
  timer->Tick();
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(timer->TickCount(), 2);
  EXPECT_GT(timer->RemainingTime(), 4000);
}

TEST_F(TimerTest, AnExceptionInTheHandlerIsShownAndTheTimerGoesOn) {
  // Only the first tick fails, so that exactly one box opens.
  timer->SetOnTimer([this](vcl::TObject*) {
    if (++ticks == 1) throw vcl::EConvertError("'fast' is not a valid integer value");
  });
  timer->SetInterval(20);
  std::string text;
  vcl::testing::QueueModalAnswer([&](vcl::testing::TModalWindow& box) {
    EXPECT_EQ(box.Kind(), vcl::testing::TModalKind::MessageBox);
    text = box.Text();
    box.Accept();
  });
  ASSERT_TRUE(WaitUntil([&] { return !text.empty(); }));
  EXPECT_EQ(text, "'fast' is not a valid integer value.");
  EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; })) << "the ticks go on after the failing one";
  EXPECT_TRUE(timer->Ticking());
  EXPECT_EQ(App().ExceptionCount(), 1);
}

}  // namespace
