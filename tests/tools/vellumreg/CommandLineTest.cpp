// The command line: options with - or /, paths that start with /, help for every verb.
#include "CommandLine.h"
#include "Help.h"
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
