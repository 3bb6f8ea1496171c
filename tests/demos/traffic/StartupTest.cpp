// The Traffic window's design, its first start, and what it restores and saves.
#include <cstring>
#include <string>
#include <vector>

#include <SequenceLine.h>
#include <TrafficGlyph.h>
#include "support/Placements.h"
#include <vcl/Placement.h>
#include <vcl/gui/Buttons.h>

#include "TrafficFixture.h"

namespace traffic_test {
namespace {

using namespace vcl;

const LampColours Grey = {clGray, clGray, clGray, clGray, clGray, clGray};

using StartupTest = TrafficTest;

TEST_F(StartupTest, DesignTimeStateBeforeTheWindowShows) {
  Create();
  EXPECT_EQ(Form->Caption(), "Traffic (demo using TVellum)");
  EXPECT_EQ(Form->Left(), 433);
  EXPECT_EQ(Form->Top(), 252);
  EXPECT_EQ(Form->Width(), 536);
  EXPECT_EQ(Form->Height(), 327);
  const Lines defaults(DefaultSequenceLines().begin(), DefaultSequenceLines().end());
  EXPECT_EQ(ListLines(), defaults);
  EXPECT_EQ(Form->btnDisplay->Caption(), "Show Traffic List");
  EXPECT_EQ(Form->btnStart->Caption(), "Start");
  EXPECT_TRUE(Form->pnlTraffic->Visible());
  EXPECT_FALSE(Form->Timer1->Enabled());
  EXPECT_EQ(Form->Timer1->Interval(), 1000u);
  EXPECT_EQ(Describe(Lamps()), Describe(Grey));

  // The components in their declared order, the lamps found by name.
  const std::vector<std::string> order = {"Vellum1",  "Panel2",       "L1",         "L2",
                                          "L3",       "Panel3",       "L4",         "L5",
                                          "L6",       "SpeedButton1", "btnDisplay", "Timer1",
                                          "btnStart", "pnlTraffic",   "lbTraffic",  "edTraffic",
                                          "btnEdit",  "btnAdd",       "btnDel"};
  ASSERT_EQ(Form->ComponentCount(), static_cast<int>(order.size()));
  for (size_t i = 0; i < order.size(); ++i)
    EXPECT_EQ(Form->Components(static_cast<int>(i))->Name(), order[i]);
  EXPECT_EQ(Form->FindComponent("L5"), Form->L5);
  EXPECT_EQ(Form->Vellum1->SubKey(), SubKey);
  EXPECT_EQ(Form->Vellum1->RootKey(), vellum::RKEY_CURRENT_USER);
}

// Positions are relative to the parent, so the parent is checked along with them; a control moved
// to another panel could keep its numbers and still stand elsewhere.
TEST_F(StartupTest, ControlsStandWhereTheDesignPutsThem) {
  Create();
  struct Place {
    TControl* control;
    TWinControl* parent;
    int left, top, width, height;
  };
  TfrmTrafficMain& f = *Form;
  // The lamps of a panel are 80 apart (16, 96, 176). Panel3 is Panel2 moved right by 72 (384 to
  // 456), with its lamps at the same places inside it.
  const std::vector<Place> places = {
      {f.SpeedButton1, &f, 488, 8, 30, 30},
      {f.Panel2, &f, 384, 48, 65, 240},
      {f.L1, f.Panel2, 12, 16, 40, 40},
      {f.L2, f.Panel2, 12, 96, 40, 40},
      {f.L3, f.Panel2, 12, 176, 40, 40},
      {f.Panel3, &f, 456, 48, 65, 240},
      {f.L4, f.Panel3, 12, 16, 40, 40},
      {f.L5, f.Panel3, 12, 96, 40, 40},
      {f.L6, f.Panel3, 12, 176, 40, 40},
      {f.btnDisplay, &f, 8, 8, 361, 30},
      {f.btnStart, &f, 384, 8, 97, 30},
      {f.pnlTraffic, &f, 8, 40, 361, 257},
      {f.lbTraffic, f.pnlTraffic, 0, 8, 361, 169},
      {f.edTraffic, f.pnlTraffic, 0, 192, 361, 21},
      {f.btnEdit, f.pnlTraffic, 0, 224, 97, 30},
      {f.btnAdd, f.pnlTraffic, 128, 224, 97, 30},
      {f.btnDel, f.pnlTraffic, 256, 224, 97, 30},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.control->Name());
    EXPECT_EQ(p.control->Parent(), p.parent);
    EXPECT_EQ(p.control->Left(), p.left);
    EXPECT_EQ(p.control->Top(), p.top);
    EXPECT_EQ(p.control->Width(), p.width);
    EXPECT_EQ(p.control->Height(), p.height);
  }
  for (TShape* lamp : {f.L1, f.L2, f.L3, f.L4, f.L5, f.L6}) {
    EXPECT_EQ(lamp->Shape(), stCircle);
    EXPECT_EQ(lamp->Pen().Color(), clBlack);
  }
  for (TButton* button : {f.btnDisplay, f.btnStart, f.btnEdit, f.btnAdd, f.btnDel}) {
    SCOPED_TRACE(button->Name());
    // A negative height gives the size of the characters in pixels, without the extra space above
    // them that a positive height includes.
    EXPECT_EQ(button->Font().Height(), -16);
    EXPECT_TRUE(button->Font().Style().Contains(fsBold));
    EXPECT_EQ(button->Font().Color(), clBlue);
  }
  EXPECT_EQ(f.btnEdit->Caption(), "&Edit");
  EXPECT_EQ(f.btnAdd->Caption(), "&Add");
  EXPECT_EQ(f.btnDel->Caption(), "&Delete");
  EXPECT_EQ(f.lbTraffic->Font().Name(), "Courier New");
  EXPECT_EQ(f.lbTraffic->ItemHeight(), 14);
  // The numbers run through the form's own children; the controls inside pnlTraffic are numbered
  // separately and are not checked here.
  EXPECT_EQ(f.Panel2->TabOrder(), 0);
  EXPECT_EQ(f.Panel3->TabOrder(), 1);
  EXPECT_EQ(f.btnDisplay->TabOrder(), 2);
  EXPECT_EQ(f.btnStart->TabOrder(), 3);
  EXPECT_EQ(f.pnlTraffic->TabOrder(), 4);
}

// The bitmap holds two images of 20 by 20 side by side, the normal one at x 0 to 19 and the
// disabled one at x 20 to 39. The colour and outline rules are checked on the normal image, and
// the button must then carry the same bitmap, split in two.
TEST_F(StartupTest, AboutGlyphIsAWhiteSignOutlinedBlackOnOlive) {
  const TBitmap glyph = TrafficInfoGlyph();
  EXPECT_EQ(glyph.Width(), 40);
  EXPECT_EQ(glyph.Height(), 20);
  EXPECT_EQ(GlyphTransparentColor(glyph), clOlive);
  const TColor olive = clOlive, white = clWhite, black = clBlack;
  auto at = [&](int x, int y) { return glyph.Pixel(x, y); };
  // Is a pixel of the normal image next to (one of the eight neighbours) a pixel of Colour?
  auto touches = [&](int x, int y, TColor colour) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        // The pixel itself does not count, and neighbours end at the normal image's edge: for x =
        // 19 the column 20 is left out, because it belongs to the disabled image.
        if ((dx || dy) && nx >= 0 && nx < 20 && ny >= 0 && ny < 20 && at(nx, ny) == colour)
          return true;
      }
    return false;
  };
  int whites = 0, greyedWhites = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
      const TColor c = at(x, y);
      EXPECT_TRUE(c == olive || c == white || c == black);
      if (c == white) {
        ++whites;
        // White may touch white or black only, so a gap in the outline, even a diagonal one, fails
        // here.
        EXPECT_FALSE(touches(x, y, olive)) << "the white sign is outlined all round";
      }
      if (c == black) {
        EXPECT_TRUE(touches(x, y, white)) << "black only as the outline";
      }
      // The comparison adds 1 or 0. The disabled image is read at the same place, 20 columns
      // further right.
      greyedWhites += at(20 + x, y) == white;
    }
  }
  // The VCL takes a bitmap's transparent colour from its bottom left pixel, so a sign reaching
  // into this row could change what is drawn as transparent.
  for (int x = 0; x < 40; ++x) EXPECT_EQ(at(x, 19), olive) << "bottom row, column " << x;
  // Keeps the pixel checks from passing on an image without a sign: plain olive would meet all of
  // them.
  EXPECT_GT(whites, 20);
  EXPECT_EQ(greyedWhites, 0) << "the disabled image is greyed";
  Create();
  EXPECT_EQ(Form->SpeedButton1->NumGlyphs(), 2);
  EXPECT_EQ(Form->SpeedButton1->Glyph(), glyph);
}

TEST_F(StartupTest, FirstStartOnAnEmptyStore) {
  Start();
  EXPECT_TRUE(Form->Visible());
  EXPECT_TRUE(ListLines().empty()) << "the design-time lines are discarded";
  EXPECT_EQ(Form->lbTraffic->ItemIndex(), -1);
  EXPECT_EQ(Describe(Lamps()), Describe(Grey));
  EXPECT_FALSE(Form->pnlTraffic->Visible());
  EXPECT_EQ(Form->btnDisplay->Tag(), 0);
  EXPECT_EQ(Form->btnDisplay->Caption(), "Show Traffic &List");
  EXPECT_EQ(Form->btnStart->Caption(), "&Start");
  EXPECT_FALSE(Form->Timer1->Enabled());
  EXPECT_EQ(Form->Timer1->Interval(), 1000u);
  EXPECT_TRUE(Form->btnEdit->Enabled());
  EXPECT_TRUE(Form->btnAdd->Enabled());
  EXPECT_TRUE(Form->btnDel->Enabled());
  EXPECT_TRUE(Form->edTraffic->Visible());
  EXPECT_EQ(Form->edTraffic->Text(), "");
  EXPECT_EQ(Form->Left(), 433);
  EXPECT_EQ(Form->Top(), 252);
  EXPECT_TRUE(Errors.empty());
}

TEST_F(StartupTest, ClosingSavesEverySetting) {
  Start();
  // The panel is hidden after a first start, so one click shows it and sets the Tag to 1, the
  // value expected in BTN_DISPLAY.
  Form->btnDisplay->Click();  // shown
  Form->edTraffic->SetText("700 clRed");
  Form->btnAdd->Click();
  Form->edTraffic->SetText("300 clGreen");
  // The first added line is selected by now, so this one goes in after it and takes the selection.
  Form->btnAdd->Click();
  // Moves the selection back from the second line, so that the saved index 0 and the restored
  // interval 700 belong to a chosen line and not to the last one added.
  ClickLine(0);
  Form->SetBounds(100, 120, 600, 350);
  ASSERT_TRUE(Finish());

  vcl::TStringList saved;
  Settings().GetStrings("TRAFFIC_LIST", saved);
  ASSERT_EQ(saved.Count(), 2);
  EXPECT_EQ(saved.Strings(0), "700 clRed");
  EXPECT_EQ(saved.Strings(1), "300 clGreen");
  // The default -7 is no value the form saves here, so a missing entry fails instead of looking
  // like a stored 0.
  EXPECT_EQ(Settings().GetInteger("LIST_INDEX", -7), 0);
  EXPECT_EQ(Settings().GetInteger("BTN_DISPLAY", -7), 1);
  // Read as text to check the stored form of the Boolean, which is "0" for a stopped timer.
  EXPECT_EQ(Settings().GetString("TIMER", "?"), "0");
  // The size of the Windows placement record: three numbers of 4 bytes, two points of 8 and a
  // rectangle of 16, 12 + 16 + 16 = 44.
  EXPECT_EQ(Settings().GetDataSize("FORMPLACE"), 44);

  Start();
  EXPECT_EQ(Form->Left(), 100);
  EXPECT_EQ(Form->Top(), 120);
  EXPECT_EQ(Form->Width(), 600);
  EXPECT_EQ(Form->Height(), 350);
  EXPECT_EQ(ListLines(), (Lines{"700 clRed", "300 clGreen"}));
  EXPECT_EQ(Form->lbTraffic->ItemIndex(), 0);
  EXPECT_EQ(Form->edTraffic->Text(), "700 clRed");
  // Interval and lamp come back because the restored line is applied again; the design alone would
  // give 1000 and grey.
  EXPECT_EQ(Form->Timer1->Interval(), 700u);
  EXPECT_EQ(Form->L1->Brush().Color(), clRed);
  EXPECT_TRUE(Form->pnlTraffic->Visible());
  EXPECT_EQ(Form->btnDisplay->Caption(), "Hide Traffic &List");
  EXPECT_FALSE(Form->Timer1->Enabled());
}

// A stored rectangle with no room would give a window that can be neither seen nor closed: it is
// ignored, the window opens where the design puts it, and the next close stores that.
TEST_F(StartupTest, StoredPlacementWithoutRoomIsIgnored) {
  for (const auto& row : vellum_test::RectsWithoutRoom) {
    SCOPED_TRACE(row.title);
    TWindowPlacement stored;
    stored.showCmd = SW_SHOWNORMAL;
    stored.rcNormalPosition = row.rect;
    Settings().SetBinary("FORMPLACE", &stored, sizeof stored);
    Start();
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Form->Left(), 433);
    EXPECT_EQ(Form->Top(), 252);
    EXPECT_EQ(Form->Width(), 536);
    EXPECT_EQ(Form->Height(), 327);
    ASSERT_TRUE(Finish());
    TWindowPlacement saved;
    ASSERT_EQ(Settings().GetBinary("FORMPLACE", &saved, sizeof saved), 44);
    EXPECT_EQ(saved.rcNormalPosition.left, 433);
    EXPECT_EQ(saved.rcNormalPosition.right, 433 + 536);
    EXPECT_EQ(saved.rcNormalPosition.top, 252);
    EXPECT_EQ(saved.rcNormalPosition.bottom, 252 + 327);
  }
  EXPECT_TRUE(Errors.empty());
}

// A whole stored rectangle that the window could not be seen or closed in opens a window on the
// screen with room for its caption; opening leaves the stored value alone, and the close stores
// the window as it was.
TEST_F(StartupTest, StoredPlacementOffTheScreenOpensOnIt) {
  for (const auto& row : vellum_test::RectsOffTheScreen) {
    SCOPED_TRACE(row.title);
    TWindowPlacement stored;
    stored.showCmd = SW_SHOWNORMAL;
    stored.rcNormalPosition = row.rect;
    Settings().SetBinary("FORMPLACE", &stored, sizeof stored);
    Start();
    EXPECT_TRUE(Form->Visible());
    const TRect opened{Form->Left(), Form->Top(), Form->Left() + Form->Width(),
                       Form->Top() + Form->Height()};
    EXPECT_TRUE(vellum_test::SeenAndClosable(opened, Screen->Width(), Screen->Height(),
                                             Form->MinTrackSize()));
    TWindowPlacement still;
    ASSERT_EQ(Settings().GetBinary("FORMPLACE", &still, sizeof still), 44);
    EXPECT_EQ(std::memcmp(&still, &stored, sizeof stored), 0) << "opening rewrites nothing";
    ASSERT_TRUE(Finish());
    TWindowPlacement saved;
    ASSERT_EQ(Settings().GetBinary("FORMPLACE", &saved, sizeof saved), 44);
    EXPECT_EQ(saved.rcNormalPosition.left, opened.left);
    EXPECT_EQ(saved.rcNormalPosition.top, opened.top);
    EXPECT_EQ(saved.rcNormalPosition.right, opened.right);
    EXPECT_EQ(saved.rcNormalPosition.bottom, opened.bottom);
  }
  EXPECT_TRUE(Errors.empty());
}

TEST_F(StartupTest, StoredListIndexOutsideTheLinesSelectsNothing) {
  for (int32_t index : {-1, -2, 3, 100}) {
    SCOPED_TRACE("LIST_INDEX " + std::to_string(index));
    StoreList({"100 clRed", "200 clGreen", "300 clBlue"});
    Settings().SetInteger("LIST_INDEX", index);
    Start();
    EXPECT_EQ(ListLines().size(), 3u);
    EXPECT_EQ(Form->lbTraffic->ItemIndex(), -1);
    EXPECT_EQ(Describe(Lamps()), Describe(Grey));
    EXPECT_EQ(Form->edTraffic->Text(), "");
    EXPECT_EQ(Form->Timer1->Interval(), 1000u);
    EXPECT_TRUE(Errors.empty());
    ASSERT_TRUE(Finish());
    EXPECT_EQ(Settings().GetInteger("LIST_INDEX", 5), -1) << "nothing selected is saved as -1";
  }
}

// Only 0 and 1 have a caption; any other stored value counts as 0.
TEST_F(StartupTest, StoredPanelStateOtherThanZeroOrOneCountsAsHidden) {
  struct Row {
    int32_t stored;
    bool shown;
    intptr_t tag;
  };
  // The type is spelled out because a loop cannot deduce it from nested braces.
  for (const Row& row : std::vector<Row>{{0, false, 0},
                                         {1, true, 1},
                                         {7, false, 0},
                                         {2, false, 0},
                                         {-1, false, 0}}) {
    SCOPED_TRACE("BTN_DISPLAY " + std::to_string(row.stored));
    Settings().SetInteger("BTN_DISPLAY", row.stored);
    Start();
    EXPECT_EQ(Form->btnDisplay->Tag(), row.tag);
    EXPECT_EQ(Form->pnlTraffic->Visible(), row.shown);
    EXPECT_EQ(Form->btnDisplay->Caption(), row.shown ? "Hide Traffic &List" : "Show Traffic &List");
    // A stored 7 starts as Tag 0, so the first click must show the panel. The second click returns
    // to the starting state, and closing then saves 0 in place of the 7.
    Form->btnDisplay->Click();  // a click after it toggles from there
    EXPECT_EQ(Form->pnlTraffic->Visible(), !row.shown);
    Form->btnDisplay->Click();
    ASSERT_TRUE(Finish());
    EXPECT_EQ(Settings().GetInteger("BTN_DISPLAY", -7), row.tag);
  }
}

TEST_F(StartupTest, ShowAndHideTheListPanel) {
  Start();
  const std::vector<std::pair<bool, std::string>> states = {{true, "Hide Traffic &List"},
                                                            {false, "Show Traffic &List"},
                                                            {true, "Hide Traffic &List"}};
  for (const auto& [shown, caption] : states) {
    Form->btnDisplay->Click();
    EXPECT_EQ(Form->pnlTraffic->Visible(), shown);
    EXPECT_EQ(Form->btnDisplay->Caption(), caption);
    EXPECT_EQ(Form->btnDisplay->Tag(), shown ? 1 : 0);
  }
  // Called with no sender it only shows the state.
  Form->btnDisplayClick(nullptr);
  // The third click left the panel shown; a toggle by the call without a sender would have hidden
  // it and saved 0.
  EXPECT_TRUE(Form->pnlTraffic->Visible());
  ASSERT_TRUE(Finish());
  EXPECT_EQ(Settings().GetInteger("BTN_DISPLAY", -7), 1);
}

// The stored list comes back line for line, also a single line or a single character.
TEST_F(StartupTest, ListRoundTripsExactly) {
  // A single empty line must not come back as an empty list. Quotes, commas, doubled blanks and
  // blanks at the ends must neither split a line nor be trimmed.
  const std::vector<Lines> lists = {
      {"1000 clRed"},
      {"x"},
      {""},
      {"800  clRed,clGray,clGray    clGray,clYellow,clGray", "", " \"quoted\" ", "a,b"},
      Lines(DefaultSequenceLines().begin(), DefaultSequenceLines().end()),
  };
  for (const Lines& list : lists) {
    // Reading the first line needs a list with at least one, so an empty list cannot be a row
    // here.
    SCOPED_TRACE("first line \"" + list.front() + "\" of " + std::to_string(list.size()));
    Start();
    for (const std::string& line : list) Form->lbTraffic->Items().Add(line);
    // No line was selected, so the restart only loads the list and applies none of it.
    Restart();
    EXPECT_EQ(ListLines(), list);
    // The next row starts on an empty list.
    Form->lbTraffic->Items().Clear();
    ASSERT_TRUE(Finish());
  }
  // The emptied list must have replaced the last stored one, or its lines would return here.
  Start();
  EXPECT_TRUE(ListLines().empty());
}

TEST_F(StartupTest, OneLineListAppliesAfterRestart) {
  StoreList({"1000 clRed"});
  Settings().SetInteger("LIST_INDEX", 0);
  Start();
  EXPECT_EQ(ListLines(), Lines{"1000 clRed"});
  // The message is built only when the check fails, and then there is a first error to read.
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  // This lamp proves that the line was applied, as the interval of 1000 below is also the
  // design's.
  EXPECT_EQ(Form->L1->Brush().Color(), clRed);
  EXPECT_EQ(Form->Timer1->Interval(), 1000u);
}

// A line that cannot be applied stops FormShow there: the window shows all the same, and the
// controls the later steps set keep their design-time state.
TEST_F(StartupTest, BadRestoredLineStopsTheRestoreAtThatStep) {
  StoreList({"100 clRed", "soon clGreen"});
  Settings().SetInteger("LIST_INDEX", 1);
  // This 0 would hide the panel and the TIMER entry would start the timer. The visible panel, the
  // captions without "&" and the stopped timer below therefore show that neither step was reached.
  Settings().SetInteger("BTN_DISPLAY", 0);
  Settings().SetBoolean("TIMER", true);
  Start();
  EXPECT_TRUE(Form->Visible());
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "'soon' is not a valid integer value");
  // The text is set before the conversion fails, so the user sees which line is at fault.
  EXPECT_EQ(Form->edTraffic->Text(), "soon clGreen");
  EXPECT_TRUE(Form->pnlTraffic->Visible());
  EXPECT_EQ(Form->btnDisplay->Caption(), "Show Traffic List");
  EXPECT_EQ(Form->btnStart->Caption(), "Start");
  EXPECT_FALSE(Form->Timer1->Enabled());
}

TEST_F(StartupTest, AboutBoxShowsModallyWithItsCaptionAndIsFreed) {
  Start();
  // The second click shows that the box can be opened again after the first one has been freed.
  for (int click = 0; click < 2; ++click) {
    SCOPED_TRACE("click " + std::to_string(click + 1));
    std::string caption;
    bool modal = false;
    // Queued before the click, because a modal box holds up the click until it is closed.
    vcl::testing::QueueModalAnswer([&](vcl::testing::TModalWindow& box) {
      caption = box.Caption();
      modal = box.BlocksOtherWindows();
      box.Reject();
    });
    const int before = App->ComponentCount();
    Form->SpeedButton1->Click();
    // No answer left means that a box did come and took it.
    EXPECT_EQ(vcl::testing::QueuedModalAnswers(), 0);
    EXPECT_EQ(caption, "About Traffic (TVellum demo)");
    EXPECT_TRUE(modal);
    // A box still owned by the application would raise this count with each click.
    EXPECT_EQ(App->ComponentCount(), before) << "the box was not freed";
  }
  EXPECT_TRUE(Errors.empty());
}

}  // namespace
}  // namespace traffic_test
