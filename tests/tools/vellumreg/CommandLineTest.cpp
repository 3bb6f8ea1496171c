// The command line: options with - or /, paths that start with /, help for every verb.
#include <filesystem>

#include "CommandLine.h"
#include "Help.h"
#include "VellumregTest.h"

namespace vellumreg_test {
namespace {

using namespace vellumreg;

TEST(CommandLineTest, OptionsWithDashOrSlashAndPathsWithSlash) {
  CommandLine line;
  std::string error;
  // Each option is declared with whether it takes a value. /V and --Y show that neither case nor
  // the lead characters matter, /tmp/x.reg stays positional because it matches no declared option,
  // and after -- even -v is a plain argument.
  ASSERT_TRUE(ParseCommandLine({"/V", "name", "/tmp/x.reg", "--Y", "-unicode", "--", "-v"},
                               {{"v", true}, {"y", false}, {"unicode", false}}, &line, &error))
      << error;
  EXPECT_EQ(line.Value("v"), "name");
  EXPECT_TRUE(line.Has("y"));
  EXPECT_TRUE(line.Has("unicode"));
  EXPECT_EQ(line.positional, (std::vector<std::string>{"/tmp/x.reg", "-v"}));
}

// The example lines ("  vellumreg ...") of a help text in which a backslash stands outside
// single quotes, where a POSIX shell would eat it.
std::string UnquotedBackslashes(const std::string& help) {
  std::string bad;
  size_t start = 0;
  while (start < help.size()) {
    // A last line without a newline makes find return npos; min cuts that to the text's length, so
    // that start then moves past the end and the loop stops.
    const size_t end = std::min(help.find('\n', start), help.size());
    const std::string line = help.substr(start, end - start);
    start = end + 1;
    if (line.rfind("  vellumreg ", 0) != 0) continue;
    // Quoting starts afresh on each line. For example, 'HKCU\Software' in quotes passes, while a
    // bare HKCU\Software puts the line into the result, once, however many backslashes it holds.
    bool quoted = false;
    for (char c : line) {
      if (c == '\'') quoted = !quoted;
      if (c == '\\' && !quoted) {
        bad += line + "\n";
        break;
      }
    }
  }
  return bad;
}

TEST(CommandLineTest, HelpForEveryVerbWithAnExample) {
  vellum_test::TempStore store;
  ToolRun run = Tool({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("vellumreg VERB --help"), std::string::npos);
  for (const char* verb :
       {"query", "add", "delete", "export", "import", "protect", "unprotect", "copy", "compare"}) {
    SCOPED_TRACE(verb);
    for (const char* ask : {"--help", "/?", "-h"}) {
      run = Tool({verb, ask});
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out.rfind(std::string("vellumreg ") + verb + " ", 0), 0u) << run.out;
      EXPECT_NE(run.out.find("Example"), std::string::npos);
      EXPECT_NE(run.out.find("  vellumreg " + std::string(verb) + " "), std::string::npos);
      EXPECT_EQ(run.out, VerbHelp(verb));
      EXPECT_EQ(UnquotedBackslashes(run.out), "");
    }
    EXPECT_NE(Tool({"--help"}).out.find(std::string(" ") + verb + " "), std::string::npos);
  }
  // A command line without a verb is a failure just as an unknown verb is, while QUERY in capitals
  // works as the lower-case verb does.
  run = Tool({});
  EXPECT_EQ(run.status, 1);
  run = Tool({"frobnicate"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vellumreg: unknown verb \"frobnicate\" (see vellumreg --help)\n");
  EXPECT_EQ(Tool({"QUERY", "HKCU"}).status, 0);
}

// As with Windows' reg, help stands alone: with any other word it is a usage error that does
// nothing, for every verb.
TEST(CommandLineTest, HelpWithAnotherWordFails) {
  vellum_test::TempStore store;
  const std::vector<vellumreg::Args> rows = {
      {"copy", "/?", "/f"},
      {"copy", "/h", "/s"},
      {"copy", "HKCU\\Software\\A", "HKCU\\Software\\B", "-?"},
      {"add", "HKCU\\Software\\A", "--help"},
      {"add", "-h", "-f"},
      {"query", "HKCU", "/?"},
      {"delete", "/?", "/f"},
      {"export", "/?", "/y"},
      {"import", "--help", "x.reg"},
      {"protect", "-h", "HKCU\\Software\\A"},
      {"unprotect", "/?", "HKCU\\Software\\A"},
      {"compare", "/?", "HKCU\\A", "HKCU\\B"},
      {"check", "/?", "/?"},
      {"watch", "/?", "HKCU\\Software\\A"},
  };
  for (const vellumreg::Args& words : rows) {
    SCOPED_TRACE(testing::PrintToString(words));
    const ToolRun run = Tool(words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("vellumreg " + words[0] + ": help (--help, -h or /?) takes no other",
                            0),
              0u)
        << run.err;
    EXPECT_FALSE(KeyExists(regapi::Root::CurrentUser, "Software\\A"));
  }
}

TEST(CommandLineTest, HelpNamesTheStoreInUse) {
  vellum_test::TempStore store;
  const ToolRun run = Tool({"--help"});
  ASSERT_EQ(run.status, 0);
#ifdef _WIN32
  EXPECT_NE(run.out.find("The registry: Windows registry.\n"), std::string::npos) << run.out;
#else
  EXPECT_NE(run.out.find("VELLUM_REGISTRY"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("~/.config/vellum/registry.db"), std::string::npos) << run.out;
  // The help text also names the default path, so this line is what proves which file is in use:
  // the one that the TempStore set in VELLUM_REGISTRY.
  EXPECT_NE(run.out.find("In use now: " + store.File().string() + "\n"), std::string::npos)
      << run.out;
#endif
  EXPECT_FALSE(std::filesystem::exists(store.File()));  // asking opens nothing
}

TEST(CommandLineTest, VersionIsTheProjects) {
  for (const char* ask : {"--version", "--VERSION", "/version"}) {
    SCOPED_TRACE(ask);
    const ToolRun run = Tool({ask});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("vellumreg ") + VELLUM_PROJECT_VERSION + "\n");
    EXPECT_EQ(run.err, "");
  }
  // An empty macro could match an empty version in the loop above; asking for a dot rules that
  // out.
  EXPECT_NE(std::string(VELLUM_PROJECT_VERSION).find('.'), std::string::npos);
}

}  // namespace
}  // namespace vellumreg_test

namespace vellumreg_test {
namespace {

// --store FILE before the verb works on that file, made as the default store is; the store of
// the process comes back with an empty location.
TEST_F(VellumregTest, StoreOptionChoosesTheFile) {
  VELLUM_SKIP_ON_WIN32("the Windows registry has no store file");
  const std::string folder = File("own");
  const std::string path = folder + "/settings.db";
  ToolRun add =
      Tool({"--store", path, "add", "HKCU\\Software\\Own", "-v", "Where", "-d", "own file"});
  EXPECT_EQ(add.status, 0) << add.err;
  // This command spells the option with an equals sign and must reach the value that the first one
  // wrote through the two-word form.
  ToolRun query = Tool({"--store=" + path, "query", "HKCU\\Software\\Own", "-v", "Where"});
  EXPECT_EQ(query.status, 0) << query.err;
  EXPECT_NE(query.out.find("Where    REG_SZ    own file"), std::string::npos) << query.out;
  // Group and others get no access: the folder has mode 700 and the file 600.
  EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // Without this switch back, the check below could look into the file that --store chose instead
  // of the store this test started with.
  ASSERT_EQ(regapi::RegSetLocation(""), regapi::ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(regapi::Root::CurrentUser, "Software\\Own"))
      << "the test's own store is untouched";
  EXPECT_NE(Tool({"query", "HKCU\\Software\\Own"}).status, 0);
}

TEST_F(VellumregTest, StoreOptionNeedsAFile) {
  const struct {
    vellumreg::Args words;
    const char* error;
  } rows[] = {
      {{"--store"}, "vellumreg: --store needs a file (see vellumreg --help)\n"},
      {{"--store", "", "query", "HKCU"},
       "vellumreg: --store needs a file, not an empty name (see vellumreg --help)\n"},
      {{"--store="}, "vellumreg: --store needs a file, not an empty name (see vellumreg --help)\n"},
  };
  for (const auto& row : rows) {
    // A row with a single word has no words[1], so the trace falls back to the first word there.
    SCOPED_TRACE(row.words.size() > 1 ? row.words[1] : row.words[0]);
    const ToolRun run = Tool(row.words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, row.error);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace vellumreg_test
