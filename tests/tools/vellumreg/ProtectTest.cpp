// vellumreg protect and unprotect: the embedded store's read-only mark.
#include "VellumregTest.h"

namespace vellumreg_test {
namespace {

using ProtectTest = VellumregTest;
const auto LM = regapi::Root::LocalMachine;

// Takes one key through the whole cycle: the mark stops both add and delete, leaves query alone,
// and is gone after unprotect.
TEST_F(ProtectTest, AProtectedKeyRefusesWritesUntilUnprotected) {
  VELLUM_SKIP_ON_WIN32("read-only keys are the embedded store's");
  ASSERT_TRUE(Seed(LM, "Software\\P", "v", regapi::REG_SZ, Bytes("old")));
  ToolRun run = Tool({"protect", "HKLM\\Software\\P"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");

  run = Tool({"add", "HKLM\\Software\\P", "-v", "v", "-d", "new", "-f"});
  EXPECT_EQ(run.status, 1);
  // The key was typed with HKLM, but messages spell the root out in full.
  EXPECT_EQ(
      run.err.rfind(
          "vellumreg: HKEY_LOCAL_MACHINE\\Software\\P: access is denied (the key is read-only", 0),
      0u)
      << run.err;
  run = Tool({"delete", "HKLM\\Software\\P", "-v", "v"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("read-only"), std::string::npos) << run.err;

  // Reading it still works.
  run = Tool({"query", "HKLM\\Software\\P"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "\nHKEY_LOCAL_MACHINE\\Software\\P\n    v    REG_SZ    old\n\n");

  // The lower-case spelling has to reach the same key that was protected above.
  run = Tool({"unprotect", "hklm\\software\\p"});
  ASSERT_EQ(run.status, 0) << run.err;
  run = Tool({"add", "HKLM\\Software\\P", "-v", "v", "-d", "new", "-f"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The same add that was refused before now has to change the stored data, not merely return 0.
  EXPECT_EQ(Stored(LM, "Software\\P", "v").data, Bytes("new"));
}

TEST_F(ProtectTest, MissingKey) {
  VELLUM_SKIP_ON_WIN32("read-only keys are the embedded store's");
  const ToolRun run = Tool({"protect", "HKLM\\Software\\Missing"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vellumreg: HKEY_LOCAL_MACHINE\\Software\\Missing: the key does not exist\n");
}

// The good key comes first in the file and the protected one last, so the failure arrives when
// there is already something to undo.
TEST_F(ProtectTest, ImportIntoAProtectedKeyImportsNothing) {
  VELLUM_SKIP_ON_WIN32("read-only keys are the embedded store's");
  ASSERT_TRUE(SeedKey(LM, "Software\\P"));
  ASSERT_EQ(Tool({"protect", "HKLM\\Software\\P"}).status, 0);
  WriteFile(File("in.reg"),
            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Before]\r\n\"a\"=\"1\"\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\P]\r\n\"b\"=\"2\"\r\n");
  const ToolRun run = Tool({"import", File("in.reg")});
  EXPECT_EQ(run.status, 1);
  // Header 1, empty 2, Before 3, its value 4, empty 5: the protected key's own line is 6, and that
  // is the line named, not the line of its value.
  EXPECT_EQ(run.err.rfind("vellumreg: " + File("in.reg") +
                              ": line 6: HKEY_LOCAL_MACHINE\\Software\\P: access is denied",
                          0),
            0u)
      << run.err;
  EXPECT_FALSE(KeyExists(LM, "Software\\Before"));  // rolled back
}

// What a refused line says depends on the whole file, as when the file is checked before the
// import: a bad line further down is the error; else the notices of the whole file come first,
// then the refusal. Either way nothing is imported.
TEST_F(ProtectTest, ARefusedLineIsReportedAfterTheWholeFileIsRead) {
  VELLUM_SKIP_ON_WIN32("read-only keys are the embedded store's");
  ASSERT_TRUE(SeedKey(LM, "Software\\P"));
  ASSERT_EQ(Tool({"protect", "HKLM\\Software\\P"}).status, 0);
  const std::string start =
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Before]\r\n\"a\"=\"1\"\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\P]\r\n\"b\"=\"2\"\r\n";
  const std::string notice =
      ": the value line has no effect: it stands below "
      "[-HKEY_LOCAL_MACHINE\\Software\\Gone], and until the next [KEY] "
      "line value lines change nothing, as on Windows\n";
  const std::string refusal =
      ": line 5: HKEY_LOCAL_MACHINE\\Software\\P: access is denied (the key is read-only) (nothing imported)\n";
  const struct {
    const char* name;
    std::string rest;                // the file after the refused line 5
    std::vector<std::string> lines;  // of the error stream, after "vellumreg: FILE"
  } rows[] = {
      {"a bad line below",
       "\"c\"=\"3\"\r\n\"d\"=hex:1\r\n",
       {": line 8: a byte in hex data needs two hex digits (nothing imported)\n"}},
      {"notices above and below",
       "[-HKEY_LOCAL_MACHINE\\Software\\Gone]\r\n\"x\"=\"1\"\r\n\"y\"=-\r\n",
       {": line 8" + notice, ": line 9" + notice, refusal}},
      {"nothing else", "", {refusal}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFile(File("in.reg"), start + row.rest);
    const ToolRun run = Tool({"import", File("in.reg")});
    EXPECT_EQ(run.status, 1);
    std::string want;
    for (const std::string& line : row.lines) want += "vellumreg: " + File("in.reg") + line;
    EXPECT_EQ(run.err, want);
    EXPECT_FALSE(KeyExists(LM, "Software\\Before"));
  }
}

}  // namespace
}  // namespace vellumreg_test
