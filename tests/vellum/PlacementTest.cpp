// Window placement values.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "support/Placements.h"
#include "VellumTest.h"

namespace vellum_test {
namespace {

using namespace vcl::regapi;

// A form as the component sees it: it reports a placement and takes one.
class TTestForm : public vcl::IWindowPlacement {
 public:
  // Holds both roles: it is what the form reports, and an apply overwrites it. Comparing its bytes
  // after a call therefore shows what arrived.
  vcl::TWindowPlacement Current;
  // Counts applies, because an apply of an identical placement would leave Current looking
  // untouched.
  int Applied = 0;
  bool CanReport = true;

  // The fields get differing values, so a swapped or dropped one shows in a byte comparison. The
  // length field is left at the default of TWindowPlacement, which has to be 44 for the first test
  // to pass.
  TTestForm() {
    Current.flags = vcl::WPF_RESTORETOMAXIMIZED;
    Current.showCmd = vcl::SW_SHOWMAXIMIZED;
    Current.ptMinPosition = {-1, -2};
    Current.ptMaxPosition = {3, 4};
    Current.rcNormalPosition = {10, 20, 650, 500};
  }
  bool GetWindowPlacement(vcl::TWindowPlacement& Placement) override {
    // A refusal leaves the caller's record as it was.
    if (!CanReport) return false;
    Placement = Current;
    return true;
  }
  bool SetWindowPlacement(const vcl::TWindowPlacement& Placement) override {
    ++Applied;
    Current = Placement;
    return true;
  }
};

// Turns the record into the same bytes that the registry value holds, so one comparison covers all
// fields. This needs a plain struct without padding: three 4-byte words, two 8-byte points and a
// 16-byte rectangle make 44.
std::string RecordBytes(const vcl::TWindowPlacement& p) {
  std::string s(sizeof p, '\0');
  std::memcpy(s.data(), &p, sizeof p);
  return s;
}

TEST_F(ComponentTest, SetFormPlaceWritesTheWhole44ByteRecord) {
  TTestForm form;
  V.SetFormPlace("FORMPLACE", form);
  const auto raw = ReadRaw("App", "FORMPLACE");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->Type, REG_BINARY);
  ASSERT_EQ(raw->Data.size(), 44u);
  // 0x2C is 44: the record opens with its own length, low byte first.
  EXPECT_EQ(raw->Data.substr(0, 4), Bytes({0x2C, 0, 0, 0}));
  EXPECT_EQ(raw->Data, RecordBytes(form.Current));
  EXPECT_FALSE(V.KeyOpen());
}

TEST_F(ComponentTest, SetFormPlaceWritesNothingWhenTheFormCannotReport) {
  TTestForm form;
  form.CanReport = false;
  V.SetFormPlace("FORMPLACE", form);
  EXPECT_FALSE(ReadRaw("App", "FORMPLACE"));
}

TEST_F(ComponentTest, GetFormPlaceAppliesAWholeRecord) {
  TTestForm saved;
  V.SetFormPlace("FORMPLACE", saved);
  TTestForm restored;
  // Both forms start out equal, so without these changes the final comparison would hold even if
  // nothing had been applied.
  restored.Current.rcNormalPosition = {0, 0, 1, 1};
  restored.Current.showCmd = vcl::SW_SHOWNORMAL;
  V.GetFormPlace("FORMPLACE", restored);
  EXPECT_EQ(restored.Applied, 1);
  EXPECT_EQ(RecordBytes(restored.Current), RecordBytes(saved.Current));
  EXPECT_FALSE(V.KeyOpen());
}

struct IgnoredRow {
  const char* Title;
  bool Present;
  std::string Data;
};

// Length, flags and the two points keep their defaults, so the rectangle is what a row varies.
vcl::TWindowPlacement WithRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  vcl::TWindowPlacement p;
  p.showCmd = vcl::SW_SHOWNORMAL;
  p.rcNormalPosition = {left, top, right, bottom};
  return p;
}

TEST_F(ComponentTest, GetFormPlaceIgnoresAnythingButAWholeRecord) {
  vcl::TWindowPlacement zeroLength;
  zeroLength.length = 0;
  vcl::TWindowPlacement wrongLength;
  wrongLength.length = 40;
  const IgnoredRow rows[] = {
      {"missing", false, ""},
      {"empty binary", true, ""},
      {"44 bytes whose first word is 0", true, RecordBytes(zeroLength)},
      {"44 bytes whose first word is 40", true, RecordBytes(wrongLength)},
      {"12 bytes whose first word is 12", true, Bytes({12, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0})},
      {"4 bytes whose first word is 4", true, Bytes({4, 0, 0, 0})},
      {"4 bytes whose first word is 44", true, Bytes({44, 0, 0, 0})},
  };
  for (const IgnoredRow& r : rows) {
    SCOPED_TRACE(r.Title);
    if (r.Present) {
      ASSERT_TRUE(Seed("App", "FP", REG_BINARY, r.Data));
    }
    TTestForm form;
    const std::string before = RecordBytes(form.Current);
    V.GetFormPlace("FP", form);
    EXPECT_EQ(form.Applied, 0);
    EXPECT_EQ(RecordBytes(form.Current), before);
    EXPECT_FALSE(V.KeyOpen());
  }
}

// Whether the frame has room in it is the form's to judge (IWindowPlacement refuses one without):
// the component hands every whole record over as stored, one without room as well.
TEST_F(ComponentTest, GetFormPlaceHandsEveryWholeRecordToTheForm) {
  std::vector<TitledRect> rows = {
      {"one pixel far up and left", {-300, -200, -299, -199}},
      {"one pixel", {10, 20, 11, 21}},
      {"the whole int32 plane", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
  };
  rows.insert(rows.end(), std::begin(RectsWithoutRoom), std::end(RectsWithoutRoom));
  for (const TitledRect& row : rows) {
    SCOPED_TRACE(row.title);
    const vcl::TWindowPlacement p =
        WithRect(row.rect.left, row.rect.top, row.rect.right, row.rect.bottom);
    ASSERT_TRUE(Seed("App", "FP", REG_BINARY, RecordBytes(p)));
    TTestForm form;
    V.GetFormPlace("FP", form);
    EXPECT_EQ(form.Applied, 1);
    EXPECT_EQ(RecordBytes(form.Current), RecordBytes(p));
  }
}

TEST_F(ComponentTest, GetFormPlaceOfATooLargeOrNonBinaryValueRaises) {
  // One byte more than the record, 45 in all, raises, whereas shorter binary data is quietly
  // ignored.
  ASSERT_TRUE(Seed("App", "FP", REG_BINARY, RecordBytes(vcl::TWindowPlacement{}) + "x"));
  TTestForm form;
  EXPECT_EQ(MessageOf([&] { V.GetFormPlace("FP", form); }), "Invalid data type for 'FP'");
  // Nine bytes would fit into the 44-byte record, so here it is the type that raises.
  ASSERT_TRUE(Seed("App", "FS", REG_SZ, "placement"));
  EXPECT_EQ(MessageOf([&] { V.GetFormPlace("FS", form); }), "Invalid data type for 'FS'");
  ASSERT_TRUE(Seed("App", "FE", REG_SZ, ""));  // an empty value of another type raises too
  EXPECT_EQ(MessageOf([&] { V.GetFormPlace("FE", form); }), "Invalid data type for 'FE'");
  // The same form went through all three calls, so this one count covers them.
  EXPECT_EQ(form.Applied, 0);
  EXPECT_FALSE(V.KeyOpen());
}

}  // namespace
}  // namespace vellum_test
