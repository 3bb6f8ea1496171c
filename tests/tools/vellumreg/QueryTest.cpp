// vellumreg query: the layout of Windows' reg query, checked against golden files, and its
// failures.
#include "Fixture.h"

namespace vellumreg_test {
namespace {

class QueryTest : public VellumregTest {
 protected:
  // A fatal failure inside a called function only leaves that function. The macro passes it on to
  // SetUp, and the test body is then not run on a half-filled store.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(SeedFixture()); }
};

// The whole output is compared with the file, so spacing, order and empty lines count as much as
// the values.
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

TEST_F(QueryTest, TheLayoutOfRegQuery) {
  const auto cu = regapi::Root::CurrentUser;
  ASSERT_TRUE(SeedKey(cu, "Software\\Bare\\One"));
  ASSERT_TRUE(SeedKey(cu, "Software\\Bare\\Two\\Deeper"));
  // The same four bytes under both types show the byte order: big-endian reads them as 0x1020304,
  // REG_DWORD as 0x4030201. Numbers are shown without leading zeros.
  ASSERT_TRUE(Seed(cu, "Software\\Types", "big", regapi::REG_DWORD_BIG_ENDIAN, {1, 2, 3, 4}));
  ASSERT_TRUE(Seed(cu, "Software\\Types", "little", regapi::REG_DWORD, {1, 2, 3, 4}));
  // The length 5 is needed because a string built from the bare literal would end at the first
  // zero byte. The list a, b is shown as a\0b, with a written-out \0 between the items and nothing
  // for the closing zeros.
  ASSERT_TRUE(Seed(cu, "Software\\Types", "multi", regapi::REG_MULTI_SZ,
                   Bytes(std::string("a\0b\0\0", 5))));
  // Here the stored data includes its terminating zero, which must not show in the output.
  ASSERT_TRUE(Seed(cu, "Software\\Types", "sz", regapi::REG_SZ, Bytes(std::string("term\0", 5))));
  const std::string T = "HKEY_CURRENT_USER\\Software\\Types\n";
  struct Row {
    vellumreg::Args words;
    std::string out;
  };
  // -z adds the type's number in brackets and -se replaces the \0 between list items. A value
  // asked for by name is headed with the name as typed, so number stays in lower case although
  // Number is stored. An unset default value asked for with -ve is no failure and shows as (value
  // not set). With -s, -v and -ve become searches: keys without the value are left out and a count
  // closes the output.
  const Row rows[] = {
      // A key without values: no heading of its own, only its subkeys.
      {{"query", "HKCU\\Software\\Bare"},
       "\nHKEY_CURRENT_USER\\Software\\Bare\\One\nHKEY_CURRENT_USER\\Software\\Bare\\Two\n"},
      {{"query", "HKCU\\Software\\Bare\\One"}, "\n"},
      // With -s every key below it has its heading and an empty line, values or not.
      {{"query", "HKCU\\Software\\Bare", "-s"},
       "\nHKEY_CURRENT_USER\\Software\\Bare\\One\n\nHKEY_CURRENT_USER\\Software\\Bare\\Two\n\n"
       "HKEY_CURRENT_USER\\Software\\Bare\\Two\\Deeper\n\n"},
      {{"query", "HKCU\\Software\\Types"},
       "\n" + T +
           "    big    REG_DWORD_BIG_ENDIAN    0x1020304\n    little    REG_DWORD    0x4030201\n"
           "    multi    REG_MULTI_SZ    a\\0b\n    sz    REG_SZ    term\n\n"},
      {{"query", "HKCU\\Software\\Types", "-z", "-se", ","},
       "\n" + T +
           "    big    REG_DWORD_BIG_ENDIAN (5)    0x1020304\n    little    REG_DWORD (4)    0x4030201\n"
           "    multi    REG_MULTI_SZ (7)    a,b\n    sz    REG_SZ (1)    term\n\n"},
      {{"query", "HKCU\\Software\\Fixture", "-v", "Number"},
       "\nHKEY_CURRENT_USER\\Software\\Fixture\n    Number    REG_DWORD    0x2a\n\n"},
      {{"query", "HKCU\\Software\\Fixture", "/V", "number", "-z"},
       "\nHKEY_CURRENT_USER\\Software\\Fixture\n    number    REG_DWORD (4)    0x2a\n\n"},
      {{"query", "HKCU\\Software\\Fixture", "-ve"},
       "\nHKEY_CURRENT_USER\\Software\\Fixture\n    (Default)    REG_SZ    fixture default\n\n"},
      {{"query", "HKCU\\Software\\Fixture\\Beta\\Deep", "/ve"},
       "\nHKEY_CURRENT_USER\\Software\\Fixture\\Beta\\Deep\n    (Default)    REG_SZ    (value not set)\n\n"},
      {{"query", "HKCU\\Software\\Fixture", "-v", "Level", "-s"},
       "\nHKEY_CURRENT_USER\\Software\\Fixture\\Alpha\n    Level    REG_DWORD    0x1\n\n"
       "HKEY_CURRENT_USER\\Software\\Fixture\\Beta\\Deep\n    Level    REG_DWORD    0x2\n\n"
       "End of search: 2 match(es) found.\n"},
      {{"query", "HKCU\\Software\\Fixture", "-ve", "-s"},
       "\nHKEY_CURRENT_USER\\Software\\Fixture\n    (Default)    REG_SZ    fixture default\n\n"
       "End of search: 1 match(es) found.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.words));
    const ToolRun run = Tool(row.words);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, row.out);
  }
}

TEST_F(QueryTest, SearchMatchesTheGoldenFile) {
  const ToolRun run = Tool({"query", "HKCU\\Software\\Fixture", "-s", "-f", "l"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ReadFile(GoldenPath("query_fixture_search.txt")));
}

// The rows hold only the part of the output that differs. The loop adds the empty first line and
// the closing count, and takes the expected exit status from the number of matches.
TEST_F(QueryTest, SearchOptions) {
  const std::string F = "HKEY_CURRENT_USER\\Software\\Fixture";
  // f is the key as typed, F the same key as the output spells it.
  const std::string f = "HKCU\\Software\\Fixture";
  struct Row {
    vellumreg::Args words;
    std::string out;  // without the empty first line; "End of search" follows
    int matches;
  };
  // A pattern matches any part of the text regardless of case, so ET finds Beta; -c makes case
  // count, and -e wants the whole name, with ? and * as wildcards. Data is matched in its
  // displayed form, after -se has been applied, which is why one|t finds the list. With -t
  // REG_DWORD -f 1, the five-byte value is shown as 0102030405 and matches, as does 0x1, while
  // 0x2a and 0x2 do not.
  const Row rows[] = {
      // Key names only; without -s the subkeys of the key, with -s every key below it.
      {{"query", f, "-f", "xyz", "-k"}, "", 0},
      {{"query", f, "-f", "ET", "-k"}, F + "\\Beta\n", 1},
      {{"query", f, "-f", "e", "-k", "-s"}, F + "\\Beta\n" + F + "\\Beta\\Deep\n", 2},
      // Case and exact matches, wildcards.
      {{"query", f, "-f", "ET", "-k", "-c"}, "", 0},
      {{"query", f, "-f", "et", "-k", "-c"}, F + "\\Beta\n", 1},
      {{"query", f, "-f", "bet", "-k", "-e"}, "", 0},
      {{"query", f, "-f", "b?ta", "-k", "-e"}, F + "\\Beta\n", 1},
      {{"query", f, "-f", "*p*a", "-k", "-e", "-s"}, F + "\\Alpha\n", 1},
      // Data only, matched as query shows it.
      {{"query", f, "-f", "0x2A", "-d"}, F + "\n    Number    REG_DWORD    0x2a\n\n", 1},
      {{"query", f, "-f", "Number", "-d"}, "", 0},
      {{"query", f, "-f", "one\\0t", "-d"}, F + "\n    Multi    REG_MULTI_SZ    one\\0two\n\n", 1},
      {{"query", f, "-f", "one|t", "-d", "-se", "|"},
       F + "\n    Multi    REG_MULTI_SZ    one|two\n\n",
       1},
      // Names and data, without -k or -d: the key names too.
      {{"query", f, "-f", "quote"},
       F + "\n    Text    REG_SZ    a \"quoted\" \\ [text] = x\n\n",
       1},
      {{"query", f, "-f", "alpha"}, F + "\\Alpha\n", 1},
      {{"query", f, "-f", "Alpha", "-s"}, F + "\\Alpha\n", 1},
      // Types, by name or number, and with a pattern.
      {{"query", f, "-t", "REG_QWORD,0x1234"},
       F + "\n    Other    0x1234    DEAD\n    Quad    REG_QWORD    0x102030405060708\n\n",
       2},
      {{"query", f, "-t", "REG_DWORD", "-s", "-f", "1"},
       F + "\n    DwordFive    REG_DWORD    0102030405\n\n" + F +
           "\\Alpha\n    Level    REG_DWORD    0x1\n\n",
       2},
      {{"query", f, "-v", "Level", "-s", "-t", "REG_DWORD", "-z"},
       F + "\\Alpha\n    Level    REG_DWORD (4)    0x1\n\n" + F +
           "\\Beta\\Deep\n    Level    REG_DWORD (4)    0x2\n\n",
       2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.words));
    const ToolRun run = Tool(row.words);
    std::string end = "End of search: " + std::to_string(row.matches) + " match(es) found.\n";
    // Value results already end with an empty line, but a list of key names ends with a single
    // newline and needs one more before the count. The test for an empty row must come first,
    // since back() and size() - 2 need text to work on. For \Beta the end is "\Beta", an empty
    // line, then "End of search: 1 match(es) found."
    if (!row.out.empty() && row.out.back() == '\n' && row.out.substr(row.out.size() - 2) != "\n\n")
      end = "\n" + end;
    // This holds for a search without matches too: standard output still carries the count of 0
    // while the error goes to standard error.
    EXPECT_EQ(run.out, "\n" + row.out + end);
    if (row.matches > 0) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
    } else {
      // Finding nothing is a failure for the exit status, so a script can tell it from a hit
      // without reading the output.
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "vellumreg: " + F + ": nothing at or below it matches the search\n");
    }
  }
}

// Without -c the search folds letters beyond ASCII as the registry folds names, in names and in
// data alike; with -c they match only as written.
TEST_F(QueryTest, SearchFoldsEveryLetterAsTheRegistryDoes) {
  const std::string gruss =
      "Gr\xC3\xBC\xC3\x9F"
      "e";  // Grüße
  ASSERT_TRUE(Seed(regapi::Root::CurrentUser, "Software\\Letters", gruss, regapi::REG_SZ,
                   Bytes("Stra\xC3\x9F"
                         "e")));
  ASSERT_TRUE(SeedKey(regapi::Root::CurrentUser, "Software\\Letters\\\xC3\x84rger"));  // Ärger
  const std::string F = "HKEY_CURRENT_USER\\Software\\Letters";
  const std::string value = F + "\n    " + gruss +
                            "    REG_SZ    Stra\xC3\x9F"
                            "e\n";
  const struct {
    vellumreg::Args words;
    std::string out;
    int matches;
  } rows[] = {
      {{"query", F, "-f",
        "GR\xC3\x9C\xC3\x9F"
        "E"},
       value,
       1},  // GRÜßE
      {{"query", F, "-f",
        "gr\xC3\xBC\xC3\x9F"
        "e",
        "-e"},
       value,
       1},
      {{"query", F, "-f",
        "STRA\xC3\x9F"
        "E",
        "-d"},
       value,
       1},
      {{"query", F, "-f", "\xC3\xA4RGER", "-k"}, F + "\\\xC3\x84rger", 1},  // äRGER
      {{"query", F, "-f",
        "GR\xC3\x9C\xC3\x9F"
        "E",
        "-c"},
       "",
       0},
      {{"query", F, "-f", "GRUESSE"}, "", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.words));
    const ToolRun run = Tool(row.words);
    EXPECT_EQ(run.status, row.matches > 0 ? 0 : 1) << run.err;
    if (row.matches > 0) {
      EXPECT_NE(run.out.find(row.out), std::string::npos) << run.out;
    }
    EXPECT_NE(run.out.find("End of search: " + std::to_string(row.matches) + " match(es) found."),
              std::string::npos)
        << run.out;
  }
}

// Mistakes in the options are reported as "vellumreg query:", while trouble with a key or value
// begins with "vellumreg:" and the key concerned.
TEST_F(QueryTest, FailuresNameTheKeyAndTheReason) {
  struct Row {
    vellumreg::Args words;
    std::string errStart;
  };
  // A key whose root is unknown is quoted as typed, since there is no full name to show for it. An
  // empty name after -v means the default value, and there a missing one is an error, unlike with
  // -ve. A missing value under -s is reported for the whole tree and not for one key.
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
      {{"query", "HKCU\\Software\\Fixture\\Beta\\Deep", "-v", ""},
       "vellumreg: HKEY_CURRENT_USER\\Software\\Fixture\\Beta\\Deep, default value: the value does not exist"},
      {{"query", "HKCU\\Software\\Fixture", "-v", "Number", "-t", "REG_SZ"},
       "vellumreg: HKEY_CURRENT_USER\\Software\\Fixture, value \"Number\": the value is of type REG_DWORD"},
      {{"query", "HKCU\\Software\\Fixture", "-v", "Number", "-f", "x"},
       "vellumreg query: -v and -ve do not go with a search"},
      {{"query", "HKCU\\Software\\Fixture", "-ve", "-k"},
       "vellumreg query: -v and -ve do not go with a search"},
      {{"query", "HKCU\\Software\\Fixture", "-t", "REG_SZ,REG_WORD"},
       "vellumreg query: bad type list \"REG_SZ,REG_WORD\""},
      {{"query", "HKCU\\Software\\Fixture", "-t", ""}, "vellumreg query: bad type list"},
      {{"query", "HKCU\\Software\\Fixture", "-se", "ab"},
       "vellumreg query: -se takes one character"},
      {{"query", "HKCU\\Software\\Fixture", "-f"}, "vellumreg query: option -f needs a value"},
      {{"query", "HKCU\\"},
       "vellumreg: HKCU\\: a backslash after the root must be followed by a key name"},
      {{"query", "HKCU\\Software\\Fixture", "-v", "Nope", "-s"},
       "vellumreg: HKEY_CURRENT_USER\\Software\\Fixture: no key at or below it has the value \"Nope\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.words));
    const ToolRun run = Tool(row.words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind(row.errStart, 0), 0u) << run.err;
    // One newline means one line of message, with no usage text after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

// The last two spellings add a trailing backslash and doubled backslashes, which have to lead to
// the same key.
TEST_F(QueryTest, RootsByShortAndLongNameInAnyCase) {
  ASSERT_TRUE(Seed(regapi::Root::LocalMachine, "Software\\R", "v", regapi::REG_SZ, Bytes("x")));
  for (const char* name :
       {"HKLM\\Software\\R", "hklm\\software\\r", "HKEY_LOCAL_MACHINE\\Software\\R",
        "Hkey_Local_Machine\\Software\\R\\", "HKLM\\\\Software\\\\R"}) {
    SCOPED_TRACE(name);
    const ToolRun run = Tool({"query", name});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("    v    REG_SZ    x\n"), std::string::npos) << run.out;
    // Whatever form was typed, the heading starts with the root's long name in capitals.
    EXPECT_EQ(run.out.rfind("\nHKEY_LOCAL_MACHINE\\", 0), 0u) << run.out;
  }
}

TEST_F(QueryTest, DamagedStoreIsReported) {
  VELLUM_SKIP_ON_WIN32("a damaged file of the embedded store");
  vellum_test::TempStore damaged;
  WriteFile(damaged.File().string(), std::string(8192, 'x'));
  // The reconnect has to come after the file is overwritten, so that the query meets the damaged
  // bytes and not a store opened earlier.
  regapi::RegReconnect();
  const ToolRun run = Tool({"query", "HKCU\\Software"});
  EXPECT_EQ(run.status, 1);
  // Only the word is checked, which leaves the rest of the message free to change.
  EXPECT_NE(run.err.find("damaged"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(damaged.File().string()), std::string(8192, 'x'));  // never rewritten
}

}  // namespace
}  // namespace vellumreg_test
