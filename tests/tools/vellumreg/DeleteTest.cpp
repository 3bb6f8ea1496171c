// vellumreg delete: a value, all values, a key; a key with subkeys only with -f; never a root.
#include "VellumregTest.h"

namespace vellumreg_test {
namespace {

// Deletes parts of a small tree step by step and checks after each step both what went and what
// had to stay. The tree is a key D with a default value, One and Two, plus a subkey Sub with one
// value. Steps within a test build on each other, so their order matters, while SetUp seeds the
// tree for each test.
const auto CU = regapi::Root::CurrentUser;

class DeleteTest : public VellumregTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Seed(CU, "Software\\D", "", regapi::REG_SZ, Bytes("def")));
    ASSERT_TRUE(Seed(CU, "Software\\D", "One", regapi::REG_SZ, Bytes("1")));
    ASSERT_TRUE(Seed(CU, "Software\\D", "Two", regapi::REG_DWORD, {2, 0, 0, 0}));
    ASSERT_TRUE(Seed(CU, "Software\\D\\Sub", "Three", regapi::REG_SZ, Bytes("3")));
  }
};

TEST_F(DeleteTest, OneValue) {
  // The name is given as "one" but stored as "One": value names match without regard to case.
  ToolRun run = Tool({"delete", "HKCU\\Software\\D", "-v", "one"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(Stored(CU, "Software\\D", "One").exists);
  EXPECT_TRUE(Stored(CU, "Software\\D", "Two").exists);

  // Options may start with a slash as well as a dash. This one picks the default value, whose name
  // is empty.
  run = Tool({"delete", "HKCU\\Software\\D", "/ve"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(Stored(CU, "Software\\D", "").exists);
  EXPECT_TRUE(Stored(CU, "Software\\D", "Two").exists);

  // One went in the first step, so a second delete must report an error rather than pass as
  // already done.
  run = Tool({"delete", "HKCU\\Software\\D", "-v", "One"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "vellumreg: HKEY_CURRENT_USER\\Software\\D, value \"One\": the value does not exist\n");
}

TEST_F(DeleteTest, AllValuesKeepTheKeyAndItsSubkeys) {
  const ToolRun run = Tool({"delete", "HKCU\\Software\\D", "-va"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"", "One", "Two"})
    EXPECT_FALSE(Stored(CU, "Software\\D", name).exists) << name;
  EXPECT_TRUE(Stored(CU, "Software\\D\\Sub", "Three").exists);
}

TEST_F(DeleteTest, KeyWithSubkeysNeedsForce) {
  ToolRun run = Tool({"delete", "HKCU\\Software\\D"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "vellumreg: HKEY_CURRENT_USER\\Software\\D: the key has 1 subkey; add -f to "
            "delete it with everything below it\n");
  // A refused delete must not have removed the values before it noticed the subkey.
  EXPECT_TRUE(Stored(CU, "Software\\D", "One").exists);

  run = Tool({"delete", "HKCU\\Software\\D\\Sub"});  // no subkeys: no -f needed
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(KeyExists(CU, "Software\\D\\Sub"));

  // Sub was just deleted, so D alone would no longer need -f. Seeding Sub\Deeper brings back
  // subkeys, now two levels of them, for the forced delete to clear.
  ASSERT_TRUE(Seed(CU, "Software\\D\\Sub\\Deeper", "x", regapi::REG_SZ, Bytes("x")));
  run = Tool({"delete", "hkcu\\software\\d", "-f"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(KeyExists(CU, "Software\\D"));
  EXPECT_TRUE(KeyExists(CU, "Software"));
}

TEST_F(DeleteTest, Failures) {
  struct Row {
    vellumreg::Args words;
    std::string err;
  };
  // The -f in the first two rows shows that force overrides neither the ban on roots nor a missing
  // key. With -v on a missing key the key is reported, not the value. The last row names a value
  // that exists, so the final check proves that clashing options stop the delete.
  const Row rows[] = {
      {{"delete", "HKCU", "-f"}, "vellumreg: HKEY_CURRENT_USER: a root key cannot be deleted\n"},
      {{"delete", "HKCU\\Software\\Missing", "-f"},
       "vellumreg: HKEY_CURRENT_USER\\Software\\Missing: the key does not exist\n"},
      {{"delete", "HKCU\\Software\\Missing", "-v", "x"},
       "vellumreg: HKEY_CURRENT_USER\\Software\\Missing: the key does not exist\n"},
      {{"delete", "HKCU\\Software\\D", "-v", "One", "-va"},
       "vellumreg delete: -v, -ve and -va exclude each other (see vellumreg delete --help)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.words));
    const ToolRun run = Tool(row.words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, row.err);
  }
  EXPECT_TRUE(Stored(CU, "Software\\D", "One").exists);
}

}  // namespace
}  // namespace vellumreg_test
