// Editing the sequence: Add, Delete and Edit, each in every case of selection.
#include <string>
#include <vector>

#include <SequenceLine.h>

#include "TrafficFixture.h"

namespace traffic_test {
namespace {

using namespace vcl;

// Each line has an interval of its own, so the timer shows which line was applied.
const Lines Three = {"100 clRed", "200 clYellow", "300 clGreen"};

// One click on a button: the list, selection and typed text before it, and the list and selection
// after it. What the timer and lamp 1 must show is not in the row; Check() works it out from the
// line expected to be selected.
struct EditCase {
  std::string name;
  Lines list;
  int selected;      // before the click
  std::string text;  // in the edit box before the click
  Lines expectedList;
  int expectedSelected;  // after the click; -1: nothing applied, the edit box keeps its text
};

class ListEditTest : public TrafficTest {
 protected:
  // Needs Start() first and resets the form for each row. The button's own Click() is used, so an
  // error would be collected in Errors instead of leaving the call.
  void Check(const EditCase& row, TButton* button) {
    SCOPED_TRACE(row.name);
    Form->lbTraffic->Items().Clear();
    for (const std::string& line : row.list) Form->lbTraffic->Items().Add(line);
    Form->lbTraffic->SetItemIndex(row.selected);
    // No line in the rows has the interval 4321, and none has clSilver, so both show whether a
    // line was applied.
    Form->Timer1->SetInterval(4321);
    SetLamps(clSilver);
    // Set last, so that the typed text is what the button finds, whatever selecting a line may
    // have put into the box.
    Form->edTraffic->SetText(row.text);

    button->Click();

    EXPECT_EQ(ListLines(), row.expectedList);
    EXPECT_EQ(Form->lbTraffic->ItemIndex(), row.expectedSelected);
    if (row.expectedSelected < 0) {
      EXPECT_EQ(Form->edTraffic->Text(), row.text);
      EXPECT_EQ(Form->Timer1->Interval(), 4321u);
      EXPECT_EQ(Form->L1->Brush().Color(), clSilver);
    } else {
      // The applied line is the selected one, not always the typed one. For "100 CLRED" the
      // selection goes to "100 clRed" at index 0, and lamp 1 must turn red; the typed line has no
      // identifier and would leave it silver.
      const std::string& applied = row.expectedList[static_cast<size_t>(row.expectedSelected)];
      EXPECT_EQ(Form->edTraffic->Text(), applied);
      const TSequenceStep step = ParseSequenceLine(applied);
      // A line without an interval, such as the empty one that Add accepts, must leave the timer
      // at 4321.
      EXPECT_EQ(Form->Timer1->Interval(),
                step.Interval ? static_cast<uint32_t>(*step.Interval) : 4321u);
      EXPECT_EQ(Form->L1->Brush().Color(), step.Lamps[0].value_or(clSilver));
    }
    // Rows must therefore hold lines that can be applied; a failing line has a test of its own
    // below.
    EXPECT_TRUE(Errors.empty());
  }
};

TEST_F(ListEditTest, Add) {
  Start();
  Lines defaults(DefaultSequenceLines().begin(), DefaultSequenceLines().end());
  Lines defaultsWithFourth = defaults;
  defaultsWithFourth.insert(defaultsWithFourth.begin() + 3, "500 clBlue");
  const std::vector<EditCase> rows = {
      {"no line selected: appended",
       Three,
       -1,
       "500 clBlue",
       {"100 clRed", "200 clYellow", "300 clGreen", "500 clBlue"},
       3},
      {"last line selected: appended",
       Three,
       2,
       "500 clBlue",
       {"100 clRed", "200 clYellow", "300 clGreen", "500 clBlue"},
       3},
      {"line 3 of 8 selected: inserted as line 4", defaults, 2, "500 clBlue", defaultsWithFourth,
       3},
      {"first line selected: inserted as line 2",
       Three,
       0,
       "500 clBlue",
       {"100 clRed", "500 clBlue", "200 clYellow", "300 clGreen"},
       1},
      {"equal to an earlier line ignoring case: inserted, the earlier one selected",
       Three,
       1,
       "100 CLRED",
       {"100 clRed", "200 clYellow", "100 CLRED", "300 clGreen"},
       0},
      {"empty list", {}, -1, "700 clAqua", {"700 clAqua"}, 0},
      {"empty edit box adds an empty line",
       Three,
       -1,
       "",
       {"100 clRed", "200 clYellow", "300 clGreen", ""},
       3},
  };
  for (const EditCase& row : rows) Check(row, Form->btnAdd);
}

TEST_F(ListEditTest, Delete) {
  Start();
  const std::vector<EditCase> rows = {
      {"middle line: the next one moves up and is selected",
       Three,
       1,
       "typed",
       {"100 clRed", "300 clGreen"},
       1},
      {"first line", Three, 0, "typed", {"200 clYellow", "300 clGreen"}, 0},
      {"last line: the new last line is selected",
       Three,
       2,
       "typed",
       {"100 clRed", "200 clYellow"},
       1},
      {"the only line: nothing left, nothing applied", {"100 clRed"}, 0, "typed", {}, -1},
      {"no line selected: nothing happens", Three, -1, "typed", Three, -1},
      {"empty list", {}, -1, "typed", {}, -1},
  };
  for (const EditCase& row : rows) Check(row, Form->btnDel);
}

TEST_F(ListEditTest, Edit) {
  Start();
  const std::vector<EditCase> rows = {
      {"selected line replaced in place and applied",
       Three,
       1,
       "900 clAqua",
       {"100 clRed", "900 clAqua", "300 clGreen"},
       1},
      {"last line", Three, 2, "50 clLime", {"100 clRed", "200 clYellow", "50 clLime"}, 2},
      {"no line selected: nothing changes", Three, -1, "900 clAqua", Three, -1},
  };
  for (const EditCase& row : rows) Check(row, Form->btnEdit);
}

// The change to the list stays when the new line cannot be applied.
TEST_F(ListEditTest, ChangeStaysWhenTheLineFailsToApply) {
  Start();
  for (const std::string& line : Three) Form->lbTraffic->Items().Add(line);
  Form->lbTraffic->SetItemIndex(0);
  Form->edTraffic->SetText("later clBlue");
  Form->btnEdit->Click();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "'later' is not a valid integer value");
  EXPECT_EQ(ListLines(), (Lines{"later clBlue", "200 clYellow", "300 clGreen"}));
  EXPECT_EQ(Form->lbTraffic->ItemIndex(), 0);

  Form->btnAdd->Click();
  ASSERT_EQ(Errors.size(), 2u);
  // Inserted after the selected line, which holds the same text and stays selected.
  EXPECT_EQ(ListLines(), (Lines{"later clBlue", "later clBlue", "200 clYellow", "300 clGreen"}));
  EXPECT_EQ(Form->lbTraffic->ItemIndex(), 0);
}

}  // namespace
}  // namespace traffic_test

namespace traffic_test {
namespace {

// What the user types is stored as the system's text, UTF-8, and read back the same.
TEST_F(ListEditTest, TypedTextIsStoredAsUtf8) {
  Start();
  Form->lbTraffic->Items().Clear();
  // The literal is split because the "e" is a hexadecimal digit: written without the break it
  // would become part of the escape before it.
  const std::string line =
      "1000 clRed  Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x82\xAC";
  Form->edTraffic->SetText("");
  vcl::testing::TypeText(*Form->edTraffic, line);  // the user types the letters
  Form->btnAdd->Click();
  EXPECT_EQ(ListLines(), Lines{line});
  ASSERT_TRUE(Finish());
  vcl::TStringList stored;
  // Read straight from the store, so that a fault in saving is told apart from one in loading.
  Settings().GetStrings("TRAFFIC_LIST", stored);
  ASSERT_EQ(stored.Count(), 1);
  EXPECT_EQ(stored.Strings(0), line);
  // The added line was selected when the form closed, so this start selects and applies it again,
  // which fills the edit box.
  Start();
  EXPECT_EQ(ListLines(), Lines{line});
  EXPECT_EQ(vcl::testing::ShownText(*Form->edTraffic), line) << "the applied line shows again";
}

}  // namespace
}  // namespace traffic_test
