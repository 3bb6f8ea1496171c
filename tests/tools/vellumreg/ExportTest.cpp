// vellumreg export: golden files in both formats, and that a failed export leaves no file.
#include <filesystem>

#include "Fixture.h"

namespace vellumreg_test {
namespace {

namespace fs = std::filesystem;
// Exports the seeded fixture to files in the test's own folder and compares them byte for byte
// with golden files, or checks the message when an export is refused. The folder starts out empty,
// so counting its entries after a run tells whether a partial or temporary file stayed behind.
// Tests that expect a refusal seed a value the format cannot carry, or name a missing key, an
// existing file or a missing folder.
const auto CU = regapi::Root::CurrentUser;

// Counts the direct entries of the folder, whatever their names or kinds; a default-constructed
// iterator marks the end. Subfolders count as one entry and are not searched.
size_t FilesIn(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// The golden export of the fixture on this platform. The fixture's strings are written as the
// component writes them, without a terminating zero: on Linux those are "text", on Windows,
// where an import of "text" gives a string with its zero, hex(1); and the other way round for
// its string that ends in a zero.
std::string FixtureGolden(const std::string& name) {
  return GoldenPath(vellum_test::OnWin32Registry ? name + "_win32.reg" : name + ".reg");
}

class ExportTest : public VellumregTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(SeedFixture()); }
};

TEST_F(ExportTest, Regedit4MatchesTheGoldenFile) {
  const ToolRun run = Tool({"export", "hkcu\\software\\FIXTURE", File("out.reg")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  // The key keeps the spelling it was created with, whatever the command line says.
  EXPECT_EQ(ReadFile(File("out.reg")), ReadFile(FixtureGolden("export_fixture")));
  EXPECT_EQ(FilesIn(Dir.Path()), 1u);
}

TEST_F(ExportTest, UnicodeMatchesTheGoldenFile) {
  const ToolRun run = Tool({"export", "HKCU\\Software\\Fixture", File("out.reg"), "--unicode"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string bytes = ReadFile(File("out.reg"));
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFEW\0", 4));
  EXPECT_EQ(bytes, ReadFile(FixtureGolden("export_fixture_unicode")));
}

TEST_F(ExportTest, MissingKeyFailsAndWritesNoFile) {
  const ToolRun run = Tool({"export", "HKCU\\Software\\Missing", File("out.reg")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vellumreg: HKEY_CURRENT_USER\\Software\\Missing: the key does not exist\n");
  EXPECT_EQ(FilesIn(Dir.Path()), 0u);
}

TEST_F(ExportTest, ExistingFileNeedsYes) {
  WriteFile(File("out.reg"), "keep me");
  ToolRun run = Tool({"export", "HKCU\\Software\\Fixture", File("out.reg")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vellumreg: " + File("out.reg") + ": the file exists; add -y to replace it\n");
  EXPECT_EQ(ReadFile(File("out.reg")), "keep me");

  run = Tool({"export", "HKCU\\Software\\Fixture", File("out.reg"), "/y"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(File("out.reg")), ReadFile(FixtureGolden("export_fixture")));
  EXPECT_EQ(FilesIn(Dir.Path()), 1u);
}

TEST_F(ExportTest, RefusedValueLeavesTheOldFileAndNoTemporaryFile) {
  VELLUM_SKIP_ON_WIN32("8-bit text is the ANSI code page there, in which these bytes convert");
  // 8-bit text that is not UTF-8 cannot come back byte for byte from UTF-16.
  ASSERT_TRUE(Seed(CU, "Software\\Fixture\\Beta", "Latin", regapi::REG_SZ, Bytes("caf\xE9")));
  // An old file and -y together make sure that the refusal comes from the value and not from the
  // existing file. The old content must survive because the value fails only after the export was
  // allowed to replace it.
  WriteFile(File("out.reg"), "keep me");
  ToolRun run = Tool({"export", "HKCU\\Software\\Fixture", File("out.reg"), "-y", "--unicode"});
  EXPECT_EQ(run.status, 1);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the message begins with this text. What follows it is left open.
  EXPECT_EQ(run.err.rfind("vellumreg: HKEY_CURRENT_USER\\Software\\Fixture\\Beta, value \"Latin\": "
                          "the value's text is 8-bit text that does not convert",
                          0),
            0u)
      << run.err;
  EXPECT_EQ(ReadFile(File("out.reg")), "keep me");
  // One entry is the old file itself; a second would be a leftover from the failed export.
  EXPECT_EQ(FilesIn(Dir.Path()), 1u);

  // REGEDIT4 carries the bytes as they are.
  run = Tool({"export", "HKCU\\Software\\Fixture", File("out.reg"), "-y"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadFile(File("out.reg")).find("\"Latin\"=\"caf\xE9\"\r\n"), std::string::npos);
}

TEST_F(ExportTest, NamesWithLineBreaksAreRefused) {
  // A .reg file is read line by line and a quoted name has to close on its own line, so this name
  // could not be imported again. The export must refuse it rather than write a broken file.
  ASSERT_TRUE(Seed(CU, "Software\\Breaks", "two\nlines", regapi::REG_SZ, Bytes("x")));
  const ToolRun run = Tool({"export", "HKCU\\Software\\Breaks", File("out.reg")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("holds a line break"), std::string::npos) << run.err;
  EXPECT_EQ(FilesIn(Dir.Path()), 0u);
}

TEST_F(ExportTest, ToAMissingFolderFails) {
  // Neither no nor such exists in the test's folder. The export does not create parent folders for
  // its target.
  const ToolRun run = Tool({"export", "HKCU\\Software\\Fixture", File("no/such/folder.reg")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot create"), std::string::npos) << run.err;
}

TEST_F(ExportTest, AWholeRoot) {
  const ToolRun run = Tool({"export", "HKCU", File("root.reg")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = ReadFile(File("root.reg"));
  // Keys without values still get their own line: the root comes first, then Software, which holds
  // only a subkey. Just this beginning is compared, as the fixture below it is covered by the
  // golden file.
  EXPECT_EQ(
      text.rfind("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER]\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n", 0),
      0u)
      << text.substr(0, 200);
}

}  // namespace
}  // namespace vellumreg_test
