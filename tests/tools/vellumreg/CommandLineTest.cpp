// The command line: options with - or /, paths that start with /, help for every verb.
#include "CommandLine.h"
#include "Help.h"
#include "KeyName.h"
#include "VellumregTest.h"

namespace vellumreg_test {
namespace {

using namespace vellumreg;

TEST(CommandLineTest, OptionsWithDashOrSlashAndPathsWithSlash) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"/V", "name", "/tmp/x.reg", "--Y", "-unicode", "--", "-v"},
                               {{"v", true}, {"y", false}, {"unicode", false}}, &line, &error))
      << error;
  EXPECT_EQ(line.Value("v"), "name");
  EXPECT_TRUE(line.Has("y"));
  EXPECT_TRUE(line.Has("unicode"));
  EXPECT_EQ(line.positional, (std::vector<std::string>{"/tmp/x.reg", "-v"}));
}

TEST(CommandLineTest, KeyNames) {
  struct Row {
    std::string text;
    regapi::Root root;
    std::string path;
  };
  const Row rows[] = {
      {"HKCR\\.txt", regapi::Root::ClassesRoot, ".txt"},
      {"hkey_classes_root", regapi::Root::ClassesRoot, ""},
      {"HkCu\\a\\\\b\\", regapi::Root::CurrentUser, "a\\b"},
      {"HKEY_LOCAL_MACHINE\\x", regapi::Root::LocalMachine, "x"},
      {"hku\\.DEFAULT", regapi::Root::Users, ".DEFAULT"},
      {"HKEY_USERS", regapi::Root::Users, ""},
      {"hkcc\\System", regapi::Root::CurrentConfig, "System"},
      {"HKEY_CURRENT_CONFIG\\..\\.", regapi::Root::CurrentConfig, "..\\."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    KeyName key;
    std::string error;
    ASSERT_TRUE(ParseKeyName(row.text, &key, &error)) << error;
    EXPECT_EQ(key.root, row.root);
    EXPECT_EQ(key.path, row.path);
  }
  for (const char* bad : {"", "\\HKCU", "HKCUX\\a", "HKEY_CURRENT", "Software"}) {
    SCOPED_TRACE(bad);
    KeyName key;
    std::string error;
    EXPECT_FALSE(ParseKeyName(bad, &key, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(CommandLineTest, HelpForEveryVerbWithAnExample) {
  vellum_test::TempStore store;
  ToolRun run = Tool({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("vellumreg VERB --help"), std::string::npos);
  for (const char* verb : {"query", "add", "delete", "export", "import", "protect", "unprotect"}) {
    SCOPED_TRACE(verb);
    for (const char* ask : {"--help", "/?", "-h"}) {
      run = Tool({verb, ask});
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out.rfind(std::string("vellumreg ") + verb + " ", 0), 0u) << run.out;
      EXPECT_NE(run.out.find("Example"), std::string::npos);
      EXPECT_NE(run.out.find("  vellumreg " + std::string(verb) + " "), std::string::npos);
      EXPECT_EQ(run.out, VerbHelp(verb));
    }
  }
  run = Tool({});
  EXPECT_EQ(run.status, 1);
  run = Tool({"frobnicate"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vellumreg: unknown verb \"frobnicate\" (see vellumreg --help)\n");
  EXPECT_EQ(Tool({"QUERY", "HKCU"}).status, 0);
}

}  // namespace
}  // namespace vellumreg_test
