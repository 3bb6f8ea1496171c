// Applying the selected line (lbTrafficClick) on the real form: the edit box, the timer's
// interval and the six lamps, for the default lines and for every kind of odd line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SequenceLine.h>
#include <vcl/SysUtils.h>

#include "TrafficFixture.h"

namespace traffic_test {
namespace {

using namespace vcl;

// Every row starts from the same state, so that a lamp or interval left alone shows.
constexpr TColor S = clSilver;  // the lamps before the line is applied
constexpr uint32_t IntervalBefore = 1234;

// One line and the whole state expected after applying it. A row that expects an error still fills
// in interval and lamps, with the starting values, because a failed conversion must leave both
// untouched.
struct LineCase {
  std::string name;
  std::string line;
  uint32_t interval;  // after applying
  LampColours lamps;  // after applying
  std::string error;  // the conversion error's message, empty for none
};

std::vector<LineCase> DefaultLineCases() {
  // G is grey and N is green: {G, G, N, R, G, G} means lamp 3 green, lamp 4 red and the others
  // grey.
  const TColor G = clGray, R = clRed, Y = clYellow, N = clGreen;
  const std::vector<std::pair<uint32_t, LampColours>> expected = {
      {4000, {G, G, N, R, G, G}}, {800, {G, Y, G, R, G, G}},  {800, {G, Y, G, R, Y, G}},
      {800, {R, G, G, R, Y, G}},  {3000, {R, G, G, G, G, N}}, {800, {R, G, G, G, Y, G}},
      {800, {R, Y, G, G, Y, G}},  {800, {R, Y, G, R, G, G}},
  };
  std::vector<LineCase> cases;
  // Row and line are paired by position, so the table must not hold more rows than
  // DefaultSequenceLines() has lines.
  for (size_t i = 0; i < expected.size(); ++i) {
    cases.push_back({"default line " + std::to_string(i + 1), DefaultSequenceLines()[i],
                     expected[i].first, expected[i].second, ""});
  }
  return cases;
}

std::vector<LineCase> OddLineCases() {
  const std::string longGap(250, ' ');
  return {
      {"no blank: identifiers only",
       "clRed,clGray,clGray",
       IntervalBefore,
       {clRed, clGray, clGray, S, S, S},
       ""},
      {"first character a blank",
       " 500 clRed,clLime",
       IntervalBefore,
       {clRed, clLime, S, S, S, S},
       ""},
      {"a word as interval",
       "fast clGreen,clGreen",
       IntervalBefore,
       {S, S, S, S, S, S},
       "'fast' is not a valid integer value"},
      {"identifiers before the first blank",
       "clRed,clGray,clGray    clRed,clYellow,clGray",
       IntervalBefore,
       {S, S, S, S, S, S},
       "'clRed,clGray,clGray' is not a valid integer value"},
      {"hexadecimal interval", "$FA0 clRed", 4000, {clRed, S, S, S, S, S}, ""},
      {"interval 0", "0 clBlue", 0, {clBlue, S, S, S, S, S}, ""},
      {"interval -1 is unsigned", "-1 clRed", 4294967295u, {clRed, S, S, S, S, S}, ""},
      {"unknown identifier uses up its lamp",
       "800  clGray,clAmber,clGray clRed,clGray,clGray",
       800,
       {clGray, S, clGray, clRed, clGray, clGray},
       ""},
      {"letters after cl in any case",
       "100 clred,clYELLOW",
       100,
       {clRed, clYellow, S, S, S, S},
       ""},
      {"CLRED is no identifier", "100 CLRED,clBlue", 100, {clBlue, S, S, S, S, S}, ""},
      {"ClRed is no identifier", "100 ClRed clLime", 100, {clLime, S, S, S, S, S}, ""},
      {"words without cl are skipped",
       "100 red clRed yellow clYellow",
       100,
       {clRed, clYellow, S, S, S, S},
       ""},
      {"cycle holds cle", "100 cycle clRed", 100, {S, clRed, S, S, S, S}, ""},
      {"eight identifiers: six count",
       "100 clRed,clLime,clBlue,clYellow,clAqua,clFuchsia,clWhite,clBlack",
       100,
       {clRed, clLime, clBlue, clYellow, clAqua, clFuchsia},
       ""},
      {"system colour and clNone",
       "100 clBtnFace,clNone",
       100,
       {clBtnFace, clNone, S, S, S, S},
       ""},
      {"empty line", "", IntervalBefore, {S, S, S, S, S, S}, ""},
      {"longer than 255 characters after its first cl",
       "100 clRed" + longGap + "clBlue",
       100,
       {clRed, S, S, S, S, S},
       ""},
  };
}

class LineClickTest : public TrafficTest {
 protected:
  void Check(const LineCase& row) {
    SCOPED_TRACE(row.name + ": \"" + row.line + "\"");
    Form->lbTraffic->Items().Clear();
    Form->lbTraffic->Items().Add("900 clBlack");
    Form->lbTraffic->Items().Add(row.line);
    Form->lbTraffic->SetItemIndex(1);
    Form->edTraffic->SetText("before");
    Form->Timer1->SetInterval(IntervalBefore);
    SetLamps(S);

    std::string error;
    try {
      Form->lbTrafficClick(Form->lbTraffic);
    } catch (const EConvertError& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, row.error);
    EXPECT_EQ(Form->edTraffic->Text(), row.line);
    EXPECT_EQ(Form->Timer1->Interval(), row.interval);
    EXPECT_EQ(Describe(Lamps()), Describe(row.lamps));
    EXPECT_EQ(Form->lbTraffic->ItemIndex(), 1) << "applying moved the selection";
  }
};

TEST_F(LineClickTest, DefaultLines) {
  Start();
  for (const LineCase& row : DefaultLineCases()) Check(row);
}

TEST_F(LineClickTest, OddLines) {
  Start();
  for (const LineCase& row : OddLineCases()) Check(row);
}

TEST_F(LineClickTest, NoSelectionChangesNothing) {
  Start();
  Form->lbTraffic->Items().Add("100 clRed");
  Form->lbTraffic->SetItemIndex(-1);
  Form->edTraffic->SetText("kept");
  Form->Timer1->SetInterval(IntervalBefore);
  SetLamps(S);
  Form->lbTrafficClick(Form->lbTraffic);
  EXPECT_EQ(Form->edTraffic->Text(), "kept");
  EXPECT_EQ(Form->Timer1->Interval(), IntervalBefore);
  EXPECT_EQ(Describe(Lamps()), Describe({S, S, S, S, S, S}));
}

// The user's click goes through the class library, which shows a conversion error and goes on.
TEST_F(LineClickTest, UserClickAppliesTheLineAndReportsAnError) {
  Start();
  Form->lbTraffic->Items().Add("2000 clRed,clYellow,clGreen");
  Form->lbTraffic->Items().Add("slow clGreen");
  ClickLine(0);
  EXPECT_EQ(Form->Timer1->Interval(), 2000u);
  // The line names three colours; lamps 4 to 6 keep the design's grey, as SetLamps() is not called
  // here.
  EXPECT_EQ(Describe(Lamps()), Describe({clRed, clYellow, clGreen, clGray, clGray, clGray}));
  EXPECT_TRUE(Errors.empty());

  ClickLine(1);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "'slow' is not a valid integer value");
  EXPECT_EQ(Form->edTraffic->Text(), "slow clGreen");
  EXPECT_EQ(Form->Timer1->Interval(), 2000u);
  EXPECT_EQ(Describe(Lamps()), Describe({clRed, clYellow, clGreen, clGray, clGray, clGray}));
}

}  // namespace
}  // namespace traffic_test
