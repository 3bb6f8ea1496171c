// vellumreg query: the layout of Windows' reg query, checked against golden files, and its
// failures.
#include "Fixture.h"

namespace vellumreg_test {
namespace {

class QueryTest : public VellumregTest {
 protected:
  void SetUp() override { SeedFixture(); }
};

TEST_F(QueryTest, RecursiveOutputMatchesTheGoldenFile) {
  const ToolRun run = Tool({"query", "HKCU\\Software\\Fixture", "-s"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, ReadFile(GoldenPath("query_fixture_s.txt")));
}

TEST_F(QueryTest, OneKeyListsItsValuesThenItsSubkeys) {
  const ToolRun run = Tool({"query", "hkey_current_user\\software\\fixture"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ReadFile(GoldenPath("query_fixture.txt")));
}

TEST_F(QueryTest, OneValue) {
  struct Row {
    vellumreg::Args words;
    std::string out;
  };
  const Row rows[] = {
      {{"query", "HKCU\\Software\\Fixture", "-v", "Number"},
       "HKEY_CURRENT_USER\\Software\\Fixture\n    Number    REG_DWORD    0x2a\n"},
      {{"query", "HKCU\\Software\\Fixture", "/V", "number"},
       "HKEY_CURRENT_USER\\Software\\Fixture\n    number    REG_DWORD    0x2a\n"},
      {{"query", "HKCU\\Software\\Fixture", "-ve"},
       "HKEY_CURRENT_USER\\Software\\Fixture\n    (Default)    REG_SZ    fixture default\n"},
      {{"query", "HKCU\\Software\\Fixture\\Beta\\Deep", "/ve"}, ""},
      {{"query", "HKCU\\Software\\Fixture", "-v", "Level", "-s"},
       "HKEY_CURRENT_USER\\Software\\Fixture\\Alpha\n    Level    REG_DWORD    0x1\n\n"
       "HKEY_CURRENT_USER\\Software\\Fixture\\Beta\\Deep\n    Level    REG_DWORD    0x2\n\n"
       "End of search: 2 match(es) found.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.words));
    const ToolRun run = Tool(row.words);
    if (row.out.empty()) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "vellumreg: HKEY_CURRENT_USER\\Software\\Fixture\\Beta\\Deep, default "
                         "value: the value does not exist\n");
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, row.out);
    }
  }
}

TEST_F(QueryTest, FailuresNameTheKeyAndTheReason) {
  struct Row {
    vellumreg::Args words;
    std::string errStart;
  };
  const Row rows[] = {
      {{"query", "HKCU\\Software\\Missing"},
       "vellumreg: HKEY_CURRENT_USER\\Software\\Missing: the key does not exist"},
      {{"query", "HKCU\\Software\\Fixture", "-v", "Nope"},
       "vellumreg: HKEY_CURRENT_USER\\Software\\Fixture, value \"Nope\": the value does not exist"},
      {{"query", "HKXX\\Software"}, "vellumreg: HKXX\\Software: unknown root \"HKXX\""},
      {{"query", "Software\\Fixture"}, "vellumreg: Software\\Fixture: unknown root \"Software\""},
      {{"query", "HKCU\\Software\\Fixture", "-v", "Level", "-ve"},
       "vellumreg query: -v and -ve exclude each other"},
      {{"query"}, "vellumreg query: a key is needed"},
      {{"query", "HKCU", "-x"}, "vellumreg query: unknown option -x"},
      {{"query", "HKCU\\Software\\Fixture", "-v"}, "vellumreg query: option -v needs a value"},
      {{"query", "HKCU\\Software\\Fixture", "-v", "Nope", "-s"},
       "vellumreg: HKEY_CURRENT_USER\\Software\\Fixture: no key at or below it has the value \"Nope\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.words));
    const ToolRun run = Tool(row.words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind(row.errStart, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

TEST_F(QueryTest, RootsByShortAndLongNameInAnyCase) {
  Seed(regapi::Root::LocalMachine, "Software\\R", "v", regapi::REG_SZ, Bytes("x"));
  for (const char* name : {"HKLM\\Software\\R", "hklm\\software\\r", "HKEY_LOCAL_MACHINE\\Software\\R",
                           "Hkey_Local_Machine\\Software\\R\\", "HKLM\\\\Software\\\\R"}) {
    SCOPED_TRACE(name);
    const ToolRun run = Tool({"query", name});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("    v    REG_SZ    x\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.rfind("HKEY_LOCAL_MACHINE\\", 0), 0u) << run.out;
  }
}

TEST_F(QueryTest, DamagedStoreIsReported) {
  VELLUM_SKIP_ON_WIN32("a damaged file of the embedded store");
  vellum_test::TempStore damaged;
  WriteFile(damaged.File().string(), std::string(8192, 'x'));
  regapi::RegReconnect();
  const ToolRun run = Tool({"query", "HKCU\\Software"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("damaged"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(damaged.File().string()), std::string(8192, 'x'));  // never rewritten
}

}  // namespace
}  // namespace vellumreg_test
