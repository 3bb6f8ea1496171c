// vellumreg copy: values and whole trees byte for byte, no overwrite without -f, no copy of a
// key into itself, and keys with many values.
#include "Fixture.h"

namespace vellumreg_test {
namespace {

// Runs the tool's copy verb on the seeded fixture key and judges the outcome from outside the
// verb: by exit status and messages, by reading single values with Stored, and by the tool's own
// query and compare. Where a copy must be refused, QueryAllRoots is taken before and after, so
// that a write under another key or root shows up too. Fixture values end up as expected data
// here, so a change to SeedFixture also changes what these tests expect.
const auto CU = regapi::Root::CurrentUser;

class CopyTest : public VellumregTest {
 protected:
  // SeedFixture uses ASSERT macros, which return only from the function they stand in. The wrapper
  // passes such a failure on to SetUp, and the test framework then skips the test body instead of
  // running it on a half-seeded key.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(SeedFixture()); }
};

TEST_F(CopyTest, TheWholeTreeWithDashS) {
  const ToolRun run = Tool({"copy", "HKCU\\Software\\Fixture", "hkcu\\software\\Copy", "-s"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  const ToolRun query = Tool({"query", "HKCU\\Software\\Copy", "-s"});
  EXPECT_EQ(query.out, ReadFile(GoldenPath("copy_fixture_s.txt")));
  // Every value byte for byte, with its type.
  for (const char* key : {"", "\\Alpha", "\\Beta\\Deep"}) {
    // The list joins the names of all three keys, so many are missing from a given key: Level
    // exists in Alpha and Beta\Deep but not at the top. Missing names must be missing on both
    // sides, which catches a value copied into the wrong key.
    for (const char* name : {"", "Binary", "DwordFive", "Empty", "Expand", "Multi", "None",
                             "Number", "Other", "Quad", "Text", "Zero", "Level"}) {
      SCOPED_TRACE(std::string(key) + " " + name);
      const StoredValue from = Stored(CU, std::string("Software\\Fixture") + key, name);
      const StoredValue to = Stored(CU, std::string("Software\\Copy") + key, name);
      EXPECT_EQ(to.exists, from.exists);
      EXPECT_EQ(to.type, from.type);
      EXPECT_EQ(to.data, from.data);
    }
  }
  EXPECT_TRUE(KeyExists(CU, "Software\\Copy\\Beta"));  // an empty key too
  EXPECT_EQ(Tool({"compare", "HKCU\\Software\\Fixture", "HKCU\\Software\\Copy", "-s"}).status, 0);
}

TEST_F(CopyTest, WithoutDashSOnlyTheValues) {
  ASSERT_TRUE(Seed(CU, "Software\\Target", "Mine", regapi::REG_SZ, Bytes("stays")));
  // The target already holds Mine, which the source lacks. Copying merges into the key and leaves
  // such values alone, without needing -f.
  const ToolRun run = Tool({"copy", "HKCU\\Software\\Fixture\\Alpha", "HKCU\\Software\\Target"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Stored(CU, "Software\\Target", "Level").data, (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(Stored(CU, "Software\\Target", "Mine").data, Bytes("stays"));

  ASSERT_EQ(Tool({"copy", "HKCU\\Software\\Fixture", "HKLM\\Software\\Values"}).status, 0);
  EXPECT_EQ(Stored(regapi::Root::LocalMachine, "Software\\Values", "Quad").data,
            (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_FALSE(KeyExists(regapi::Root::LocalMachine, "Software\\Values\\Alpha"));
}

TEST_F(CopyTest, AnExistingValueIsReplacedOnlyWithDashF) {
  // Deep is the last key of the fixture and the value is seeded as "level" in lower case. The
  // clash must be found regardless of case, and it lies behind many values that could have been
  // written first, which gives the unchanged snapshot its meaning.
  ASSERT_TRUE(Seed(CU, "Software\\Target\\Beta\\Deep", "level", regapi::REG_SZ, Bytes("old")));
  const std::string before = QueryAllRoots();
  ToolRun run = Tool({"copy", "HKCU\\Software\\Fixture", "HKCU\\Software\\Target", "-s"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "vellumreg: HKEY_CURRENT_USER\\Software\\Target\\Beta\\Deep, value \"Level\": the "
            "value exists already; add -f to replace it\n");
  EXPECT_EQ(QueryAllRoots(), before);  // nothing written, not even the values before the clash

  run = Tool({"copy", "HKCU\\Software\\Fixture", "HKCU\\Software\\Target", "-s", "-f"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Replacing takes over the type as well as the bytes: the old REG_SZ text becomes a REG_DWORD
  // whose little-endian bytes 2, 0, 0, 0 are the fixture's level 2.
  const StoredValue v = Stored(CU, "Software\\Target\\Beta\\Deep", "Level");
  EXPECT_EQ(v.type, regapi::REG_DWORD);
  EXPECT_EQ(v.data, (std::vector<uint8_t>{2, 0, 0, 0}));
  EXPECT_EQ(Tool({"compare", "HKCU\\Software\\Fixture", "HKCU\\Software\\Target", "-s"}).status, 0);
}

TEST_F(CopyTest, RefusalsWriteNothing) {
  const std::string before = QueryAllRoots();
  struct Row {
    vellumreg::Args words;
    std::string err;
  };
  // Source and target are compared as keys, not as typed text: the second row differs in root
  // form, case and a trailing backslash, and is still the same key. Its -f does not lift the
  // refusal, since that option is about existing values. With -s the ban widens to keys below the
  // source, as the copy would otherwise walk into what it is creating.
  const Row rows[] = {
      {{"copy", "HKCU\\Software\\Fixture", "HKCU\\Software\\Fixture"},
       "vellumreg: HKEY_CURRENT_USER\\Software\\Fixture: a key cannot be copied into itself\n"},
      {{"copy", "HKCU\\Software\\Fixture", "hkey_current_user\\SOFTWARE\\fixture\\", "-f"},
       "vellumreg: HKEY_CURRENT_USER\\SOFTWARE\\fixture: a key cannot be copied into itself\n"},
      {{"copy", "HKCU\\Software\\Fixture", "HKCU\\Software\\Fixture\\Beta\\Copy", "-s"},
       "vellumreg: HKEY_CURRENT_USER\\Software\\Fixture\\Beta\\Copy: a key cannot be copied into "
       "itself or a key below it\n"},
      {{"copy", "HKCU", "HKCU\\Software\\Copy", "-s"},
       "vellumreg: HKEY_CURRENT_USER\\Software\\Copy: a key cannot be copied into itself or a key "
       "below it\n"},
      {{"copy", "HKCU\\Software\\Missing", "HKCU\\Software\\Copy"},
       "vellumreg: HKEY_CURRENT_USER\\Software\\Missing: the key does not exist\n"},
      {{"copy", "HKCU\\Software\\Fixture"},
       "vellumreg copy: too few arguments (see vellumreg copy --help)\n"},
      {{"copy", "HKCU\\Software\\Fixture", "HKXX\\Copy"},
       "vellumreg: HKXX\\Copy: unknown root \"HKXX\" (use HKCR, HKCU, HKLM, HKU, HKCC or their long "
       "names)\n"},
      {{"copy", "HKCU\\Software\\Fixture", "HKCU\\Software\\Copy", "-v", "x"},
       "vellumreg copy: unknown option -v (see vellumreg copy --help)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.words));
    const ToolRun run = Tool(row.words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(QueryAllRoots(), before);
  // A key below the source without -s is only a target for its values.
  ASSERT_EQ(Tool({"copy", "HKCU\\Software\\Fixture\\Alpha", "HKCU\\Software\\Fixture\\Alpha\\Sub"})
                .status,
            0);
  EXPECT_EQ(Stored(CU, "Software\\Fixture\\Alpha\\Sub", "Level").data,
            (std::vector<uint8_t>{1, 0, 0, 0}));
}

// Where "itself or a key below it" ends: at a whole name, without regard to ASCII case. A
// sibling whose name only starts with the source's is another key, and so is the same path
// under another root.
TEST_F(CopyTest, TheBoundaryOfItsOwnSubtree) {
  const auto LM = regapi::Root::LocalMachine;
  enum Outcome { Copied, IntoItself, BelowItself };
  struct Row {
    regapi::Root targetRoot;
    std::string source, target;  // below HKCU\Software, and the target below its root
    bool recursive;
    Outcome outcome;
  };
  const Row rows[] = {
      {CU, "A\\B", "Software\\A\\BC", true, Copied},
      {CU, "A\\B", "Software\\A\\B.C\\D", true, Copied},
      {CU, "A\\BC", "Software\\A\\B\\New", true, Copied},
      {CU, "A\\B\\Sub", "Software\\A\\B", true, Copied},
      {CU, "A\\B", "Software\\A\\B\\C", false, Copied},
      {LM, "A\\B", "Software\\A\\B\\C", true, Copied},
      {CU, "A\\B", "Software\\A\\B\\C", true, BelowItself},
      {CU, "a\\b", "Software\\A\\B\\C", true, BelowItself},
      {CU, "A\\B", "software\\a\\b\\sub\\x", true, BelowItself},
      {CU, "A", "Software\\A\\BC", true, BelowItself},
      {CU, "A\\B", "Software\\a\\b", true, BelowItself},
      {CU, "A\\B", "SOFTWARE\\A\\b", false, IntoItself},
      // Letters beyond ASCII, as the registry folds them: Ä and ä are one letter.
      {CU, "\xC3\x84", "Software\\\xC3\xA4\\Sub", true, BelowItself},
      {CU, "\xC3\x84", "Software\\\xC3\xA4x", true, Copied},
  };
  for (const Row& row : rows) {
    const std::string source = "Software\\" + row.source;
    const std::string target = std::string(regapi::RootName(row.targetRoot)) + "\\" + row.target;
    SCOPED_TRACE(source + " to " + target + (row.recursive ? " -s" : ""));
    for (const regapi::Root root : {CU, LM})
      for (const char* top : {"Software\\A", "Software\\\xC3\x84", "Software\\\xC3\xA4x"})
        regapi::RegDeleteTree(regapi::RootHandle(root), top);
    for (const char* key : {"A", "A\\B", "A\\B\\Sub", "A\\BC", "\xC3\x84"})
      ASSERT_TRUE(Seed(CU, std::string("Software\\") + key, "v", regapi::REG_SZ, Bytes(key)));
    const std::string before = QueryAllRoots();

    vellumreg::Args words = {"copy", "HKCU\\" + source, target, "-f"};
    if (row.recursive) words.push_back("-s");
    const ToolRun run = Tool(words);
    if (row.outcome != Copied) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "vellumreg: " + target +
                             (row.outcome == BelowItself
                                  ? ": a key cannot be copied into itself or a key below it\n"
                                  : ": a key cannot be copied into itself\n"));
      EXPECT_EQ(QueryAllRoots(), before);
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Stored(row.targetRoot, row.target, "v").data, Stored(CU, source, "v").data);
    // With -s the subkeys come along; without it none do.
    if (KeyExists(CU, source + "\\Sub")) {
      EXPECT_EQ(KeyExists(row.targetRoot, row.target + "\\Sub"), row.recursive);
    }
  }
}

}  // namespace
}  // namespace vellumreg_test
