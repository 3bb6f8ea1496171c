// vellumreg compare: the output of reg compare, checked against golden files, what each option
// shows, and the exit status: 0 identical, 2 different, 1 failure.
#include "Fixture.h"

namespace vellumreg_test {
namespace {

const auto CU = regapi::Root::CurrentUser;

// The fixture, and a copy of it with a value changed, one gone, one added, a subkey gone, one
// added and a value below changed.
class CompareTest : public VellumregTest {
 protected:
  // The order matters: the copy is taken first, while it still equals the fixture, and the later
  // steps put in the known differences. ASSERT_NO_FATAL_FAILURE is needed because a fatal failure
  // inside SeedFixture leaves only that function; without it the setup would go on with a
  // half-filled tree.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SeedFixture());
    ASSERT_EQ(Tool({"copy", "HKCU\\Software\\Fixture", "HKCU\\Software\\Other", "-s"}).status, 0);
    // Number goes from 42 to 43, which the comparison prints as 0x2a and 0x2b.
    ASSERT_TRUE(Seed(CU, "Software\\Other", "Number", regapi::REG_DWORD, {43, 0, 0, 0}));
    ASSERT_TRUE(Seed(CU, "Software\\Other", "Quad", regapi::REG_BINARY,
                     {8, 7, 6, 5, 4, 3, 2, 1}));  // type only
    ASSERT_EQ(Tool({"delete", "HKCU\\Software\\Other", "-v", "Text"}).status, 0);
    ASSERT_TRUE(Seed(CU, "Software\\Other", "Extra", regapi::REG_SZ, Bytes("new")));
    ASSERT_EQ(Tool({"delete", "HKCU\\Software\\Other\\Alpha"}).status, 0);
    ASSERT_TRUE(SeedKey(CU, "Software\\Other\\Gamma"));
    // This change lies two keys down, so comparing the two top keys shows it only with -s.
    ASSERT_TRUE(Seed(CU, "Software\\Other\\Beta\\Deep", "Level", regapi::REG_DWORD, {3, 0, 0, 0}));
  }
};

TEST_F(CompareTest, TreesMatchTheGoldenFiles) {
  struct Row {
    std::string option, golden;
  };
  const Row rows[] = {
      {"-od", "compare_fixture_s.txt"},
      {"-oa", "compare_fixture_s_oa.txt"},
      {"-os", "compare_fixture_s_os.txt"},
  };
  // The option decides what is printed, not the verdict: all three runs exit with 2 for the same
  // pair of trees.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.option);
    const ToolRun run =
        Tool({"compare", "HKCU\\Software\\Fixture", "HKCU\\Software\\Other", "-s", row.option});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, ReadFile(GoldenPath(row.golden)));
  }
  // -od is the default.
  EXPECT_EQ(Tool({"compare", "HKCU\\Software\\Fixture", "HKCU\\Software\\Other", "-s"}).out,
            ReadFile(GoldenPath("compare_fixture_s.txt")));
}

TEST_F(CompareTest, WhatEachFormShowsAndItsStatus) {
  // Lower-case f and o are the paths as typed on the command line, upper-case F and O the full
  // names that the output shows.
  const std::string f = "HKCU\\Software\\Fixture", o = "HKCU\\Software\\Other";
  const std::string F = "HKEY_CURRENT_USER\\Software\\Fixture",
                    O = "HKEY_CURRENT_USER\\Software\\Other";
  struct Row {
    vellumreg::Args words;
    int status;
    std::string out;
  };
  // The sign < marks the left side, > the right and = what both share. Beta counts as identical
  // without -s although Level differs in Beta\Deep; with -s the same pair exits with 2. Quad holds
  // the same eight bytes on both sides but is printed as a number for REG_QWORD and in byte order
  // for REG_BINARY. A value missing on both sides compares as identical, while one present on a
  // single side, such as Extra, is a difference with just one line.
  const Row rows[] = {
      // Without -s: the keys' values and the names of their subkeys, not what is below them.
      {{"compare", f, o},
       2,
       "< Value: " + F + "  Number  REG_DWORD  0x2a\n> Value: " + O +
           "  Number  REG_DWORD  0x2b\n"
           "< Value: " +
           F + "  Quad  REG_QWORD  0x102030405060708\n> Value: " + O +
           "  Quad  REG_BINARY  0807060504030201\n"
           "< Value: " +
           F +
           "  Text  REG_SZ  a \"quoted\" \\ [text] = x\n"
           "> Value: " +
           O +
           "  Extra  REG_SZ  new\n"
           "< Key: " +
           F + "\\Alpha\n> Key: " + O +
           "\\Gamma\n"
           "\nResult Compared: Different\n"},
      {{"compare", f + "\\Beta", o + "\\Beta"}, 0, "\nResult Compared: Identical\n"},
      {{"compare", f + "\\Beta", o + "\\Beta", "-oa"},
       0,
       "= Key: " + F + "\\Beta\\Deep\n\nResult Compared: Identical\n"},
      {{"compare", f + "\\Beta", o + "\\Beta", "-s"},
       2,
       "< Value: " + F + "\\Beta\\Deep  Level  REG_DWORD  0x2\n> Value: " + O +
           "\\Beta\\Deep  Level  REG_DWORD  0x3\n"
           "\nResult Compared: Different\n"},
      {{"compare", f, o, "-s", "-on"}, 2, "\nResult Compared: Different\n"},
      {{"compare", f, f, "-s", "-on"}, 0, "\nResult Compared: Identical\n"},
      // One value; with -s in every key below that has it on either side.
      {{"compare", f, o, "-v", "binary", "-oa"},
       0,
       "= Value: " + F + "  binary  REG_BINARY  00017F80FF\n\nResult Compared: Identical\n"},
      {{"compare", f, o, "-ve"}, 0, "\nResult Compared: Identical\n"},
      {{"compare", f, o, "-v", "Missing"}, 0, "\nResult Compared: Identical\n"},
      {{"compare", f, o, "-v", "Level", "-s"},
       2,
       "< Value: " + F +
           "\\Alpha  Level  REG_DWORD  0x1\n"
           "< Value: " +
           F + "\\Beta\\Deep  Level  REG_DWORD  0x2\n> Value: " + O +
           "\\Beta\\Deep  Level  REG_DWORD  0x3\n"
           "\nResult Compared: Different\n"},
      {{"compare", f, o, "-v", "Extra"},
       2,
       "> Value: " + O + "  Extra  REG_SZ  new\n\nResult Compared: Different\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.words));
    const ToolRun run = Tool(row.words);
    EXPECT_EQ(run.status, row.status) << run.err;
    // A difference is a result and not an error, so standard error stays empty even when the
    // status is 2.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, row.out);
  }
}

TEST_F(CompareTest, FailuresExitWithOne) {
  struct Row {
    vellumreg::Args words;
    std::string err;
  };
  // A missing key is reported whichever side names it. Messages about options or the count of
  // arguments point to the verb's help; those about a key do not.
  const Row rows[] = {
      {{"compare", "HKCU\\Software\\Fixture", "HKCU\\Software\\Missing"},
       "vellumreg: HKEY_CURRENT_USER\\Software\\Missing: the key does not exist\n"},
      {{"compare", "HKCU\\Software\\Missing", "HKCU\\Software\\Fixture"},
       "vellumreg: HKEY_CURRENT_USER\\Software\\Missing: the key does not exist\n"},
      {{"compare", "HKCU\\Software\\Fixture"},
       "vellumreg compare: too few arguments (see vellumreg compare --help)\n"},
      {{"compare", "HKCU\\Software\\Fixture", "HKCU\\Software\\Other", "-oa", "-on"},
       "vellumreg compare: -oa, -od, -os and -on exclude each other (see vellumreg compare --help)\n"},
      {{"compare", "HKCU\\Software\\Fixture", "HKCU\\Software\\Other", "-v", "a", "-ve"},
       "vellumreg compare: -v and -ve exclude each other (see vellumreg compare --help)\n"},
      {{"compare", "HKCU\\", "HKCU\\Software\\Other"},
       "vellumreg: HKCU\\: a backslash after the root must be followed by a key name\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.words));
    const ToolRun run = Tool(row.words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, row.err);
    // With no output at all, a failed run cannot be taken for a comparison that reached a verdict;
    // status 1 keeps it apart from 2 as well.
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace vellumreg_test
