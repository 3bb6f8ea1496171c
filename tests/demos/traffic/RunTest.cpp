// Running the sequence: Start and Stop, the ticks, and a sequence that survives a restart.
#include <string>
#include <vector>

#include "TrafficFixture.h"

namespace traffic_test {
namespace {

using namespace vcl;
using namespace vcl::testing;

// Long intervals: no real tick can come while a test runs a modal loop.
const Lines Sequence = {"60000 clRed,clGray,clGray", "70000 clGray,clYellow,clGray",
                        "80000 clGray,clGray,clGreen"};

class RunTest : public TrafficTest {
 protected:
  void StartWith(const Lines& List) {
    Start();
    for (const std::string& line : List) Form->lbTraffic->Items().Add(line);
  }
  void ExpectStopped() {
    EXPECT_FALSE(Form->Timer1->Enabled());
    EXPECT_EQ(Form->btnStart->Caption(), "&Start");
    EXPECT_TRUE(Form->btnEdit->Enabled());
    EXPECT_TRUE(Form->btnAdd->Enabled());
    EXPECT_TRUE(Form->btnDel->Enabled());
    EXPECT_TRUE(Form->edTraffic->Visible());
  }
  void ExpectRunning() {
    EXPECT_TRUE(Form->Timer1->Enabled());
    EXPECT_EQ(Form->btnStart->Caption(), "&Stop");
    EXPECT_FALSE(Form->btnEdit->Enabled());
    EXPECT_FALSE(Form->btnAdd->Enabled());
    EXPECT_FALSE(Form->btnDel->Enabled());
    EXPECT_FALSE(Form->edTraffic->Visible());
    EXPECT_TRUE(Form->lbTraffic->Enabled()) << "the list stays usable while running";
  }
};

TEST_F(RunTest, StartAndStopSwitchTheEditingControls) {
  StartWith(Sequence);
  ClickLine(0);
  Form->btnStart->Click();
  {
    SCOPED_TRACE("started");
    ExpectRunning();
  }
  EXPECT_TRUE(Form->Timer1->Ticking());
  // The first tick comes one interval of the current line after the start.
  EXPECT_GT(Form->Timer1->RemainingTime(), 59000);
  EXPECT_LE(Form->Timer1->RemainingTime(), 60000);
  Form->Timer1->Tick();
  EXPECT_EQ(Form->lbTraffic->ItemIndex(), 1);

  Form->btnStart->Click();
  {
    SCOPED_TRACE("stopped");
    ExpectStopped();
  }
  EXPECT_FALSE(Form->Timer1->Ticking());
  // Stopping leaves the lamps, the selection and the interval as they are.
  EXPECT_EQ(Describe(Lamps()), Describe({clGray, clYellow, clGray, clGray, clGray, clGray}));
  EXPECT_EQ(Form->lbTraffic->ItemIndex(), 1);
  EXPECT_EQ(Form->Timer1->Interval(), 70000u);

  // With no sender, only the display follows the timer.
  Form->Timer1->SetEnabled(true);
  Form->btnStartClick(nullptr);
  ExpectRunning();
}

TEST_F(RunTest, TicksStepThroughTheLinesAndWrap) {
  StartWith(Sequence);
  Form->btnStart->Click();
  struct Step {
    int selected;
    uint32_t interval;
    LampColours lamps;
  };
  const std::vector<Step> steps = {
      // From no selection the first tick goes to the first line.
      {0, 60000, {clRed, clGray, clGray, clGray, clGray, clGray}},
      {1, 70000, {clGray, clYellow, clGray, clGray, clGray, clGray}},
      {2, 80000, {clGray, clGray, clGreen, clGray, clGray, clGray}},
      // From the last line back to the first.
      {0, 60000, {clRed, clGray, clGray, clGray, clGray, clGray}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("tick " + std::to_string(i + 1));
    Form->Timer1->Tick();
    EXPECT_EQ(Form->lbTraffic->ItemIndex(), steps[i].selected);
    EXPECT_EQ(Form->edTraffic->Text(), Sequence[static_cast<size_t>(steps[i].selected)]);
    EXPECT_EQ(Form->Timer1->Interval(), steps[i].interval);
    // The applied line's interval is the time to the next tick.
    EXPECT_GT(Form->Timer1->RemainingTime(), static_cast<int64_t>(steps[i].interval) - 1000);
    EXPECT_EQ(Describe(Lamps()), Describe(steps[i].lamps));
  }
  EXPECT_TRUE(Errors.empty());
}

TEST_F(RunTest, ClickingALineWhileRunningAppliesItAndTheTicksGoOnFromThere) {
  StartWith(Sequence);
  Form->btnStart->Click();
  Form->Timer1->Tick();  // line 1
  ClickLine(2);
  EXPECT_EQ(Form->Timer1->Interval(), 80000u);
  EXPECT_EQ(Form->L3->Brush().Color(), clGreen);
  Form->Timer1->Tick();
  EXPECT_EQ(Form->lbTraffic->ItemIndex(), 0);
}

TEST_F(RunTest, IntervalZeroStopsTheTicksUntilALineWithAnIntervalIsApplied) {
  StartWith({"0 clRed", "500 clGreen"});
  Form->btnStart->Click();
  Form->Timer1->Tick();
  EXPECT_EQ(Form->Timer1->Interval(), 0u);
  EXPECT_EQ(Form->L1->Brush().Color(), clRed) << "the identifiers still colour the lamps";
  EXPECT_TRUE(Form->Timer1->Enabled());
  EXPECT_FALSE(Form->Timer1->Ticking());
  EXPECT_EQ(Form->btnStart->Caption(), "&Stop");
  ClickLine(1);
  EXPECT_TRUE(Form->Timer1->Ticking());
  EXPECT_EQ(Form->Timer1->Interval(), 500u);
}

TEST_F(RunTest, ClosingWhileRunningRunsOnAtTheNextStart) {
  StartWith(Sequence);
  Form->btnStart->Click();
  Form->Timer1->Tick();
  Form->Timer1->Tick();  // line 2
  ASSERT_TRUE(Finish());
  EXPECT_EQ(Settings().GetBoolean("TIMER", false), true);

  Start();
  {
    SCOPED_TRACE("at once after the start");
    ExpectRunning();
  }
  EXPECT_EQ(ListLines(), Sequence);
  EXPECT_EQ(Form->lbTraffic->ItemIndex(), 1);
  EXPECT_EQ(Form->edTraffic->Text(), Sequence[1]);
  EXPECT_EQ(Describe(Lamps()), Describe({clGray, clYellow, clGray, clGray, clGray, clGray}));
  // The first tick comes one interval of the saved line later.
  EXPECT_TRUE(Form->Timer1->Ticking());
  EXPECT_GT(Form->Timer1->RemainingTime(), 69000);
  EXPECT_LE(Form->Timer1->RemainingTime(), 70000);
  Form->Timer1->Tick();
  EXPECT_EQ(Form->lbTraffic->ItemIndex(), 2);
}

// Started on an empty list (a first start), the ticks have no line to move to.
TEST_F(RunTest, TickWithAnEmptyListChangesNothing) {
  Start();
  Form->edTraffic->SetText("typed");
  Form->btnStart->Click();
  SetLamps(clSilver);
  for (int i = 0; i < 3; ++i) Form->Timer1->Tick();
  EXPECT_TRUE(Errors.empty());
  EXPECT_EQ(Form->lbTraffic->ItemIndex(), -1);
  EXPECT_EQ(Form->edTraffic->Text(), "typed");
  EXPECT_EQ(Describe(Lamps()),
            Describe({clSilver, clSilver, clSilver, clSilver, clSilver, clSilver}));
  EXPECT_TRUE(Form->Timer1->Enabled());
  EXPECT_EQ(Form->Timer1->Interval(), 1000u);
}

// A line that cannot be applied is reported in the standard message box each time the sequence
// reaches it; the timer goes on with the previous interval.
TEST_F(RunTest, ErrorInATickIsShownAndTheSequenceGoesOn) {
  StartWith({"60000 clRed", "never clGreen", "70000 clYellow"});
  App->SetOnException(nullptr);  // the real message box
  Form->btnStart->Click();
  Form->Timer1->Tick();  // line 1

  std::string title, text;
  QueueModalAnswer([&](TModalWindow& box) {
    ASSERT_EQ(box.Kind(), TModalKind::MessageBox);
    title = box.Caption();
    text = box.Text();
    box.Accept();
  });
  Form->Timer1->Tick();  // line 2 fails
  EXPECT_EQ(QueuedModalAnswers(), 0) << "no message box came";
  EXPECT_EQ(text, "'never' is not a valid integer value.");
  EXPECT_EQ(title, App->Title());
  EXPECT_EQ(App->ExceptionCount(), 1);
  EXPECT_EQ(Form->lbTraffic->ItemIndex(), 1);
  EXPECT_EQ(Form->edTraffic->Text(), "never clGreen");
  EXPECT_EQ(Form->Timer1->Interval(), 60000u);
  EXPECT_EQ(Form->L1->Brush().Color(), clRed);
  EXPECT_TRUE(Form->Timer1->Ticking());

  Form->Timer1->Tick();  // line 3
  EXPECT_EQ(Form->lbTraffic->ItemIndex(), 2);
  EXPECT_EQ(Form->Timer1->Interval(), 70000u);
  EXPECT_EQ(Form->L1->Brush().Color(), clYellow);
  EXPECT_EQ(App->ExceptionCount(), 1);
}

// Real time, briefly: the ticks go on while the About box runs its own modal loop.
TEST_F(RunTest, SequenceGoesOnWhileTheAboutBoxIsOpen) {
  StartWith({"20 clRed", "20 clGreen"});
  ClickLine(0);
  Form->btnStart->Click();
  const int before = Form->Timer1->TickCount();
  QueueModalAnswer([](TModalWindow& box) { box.RejectLater(400); });
  Form->SpeedButton1->Click();
  EXPECT_EQ(QueuedModalAnswers(), 0);
  // About 20 ticks fit into 400 ms; a loaded machine may fit fewer, but never none.
  EXPECT_GE(Form->Timer1->TickCount() - before, 2);
  EXPECT_NE(Form->lbTraffic->ItemIndex(), -1);
  EXPECT_TRUE(Errors.empty());
}

}  // namespace
}  // namespace traffic_test
