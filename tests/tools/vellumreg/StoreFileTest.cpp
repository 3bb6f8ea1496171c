// vellumreg against the embedded store's file itself: trees deeper than any stack, one state of
// the store while another process imports, and the integrity check of a damaged file. The
// trees and the damage are made with SQLite directly, as a store made elsewhere could hold them.
#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <fstream>

#include "ProgramRun.h"
#include "support/EarlierLayout.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace vellumreg_test {
namespace {

const auto CU = regapi::Root::CurrentUser;

// One connection of the test's own to the store file, beside the registry API's.
class Sql {
 public:
  explicit Sql(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &FDb, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(FDb, 10000);
  }
  ~Sql() { sqlite3_close(FDb); }
  void Exec(const std::string& sql) {
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "") << "\n"
        << sql;
    sqlite3_free(message);
  }
  int64_t Int(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    int64_t value = -1;
    if (sqlite3_prepare_v2(FDb, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
  }

 private:
  sqlite3* FDb = nullptr;
};

class StoreFileTest : public VellumregTest {
 protected:
  ToolRun Run(const std::string& line) { return Shell(Dir.Path().string(), line); }

  // A chain of `levels` keys named "d" below HKCU\<top>, the last with the value Bottom = 1.
  void Chain(const std::string& top, int levels, int64_t firstId) {
    ASSERT_TRUE(SeedKey(CU, top));
    regapi::RegReconnect();
    Sql db(Store.File().string());
    std::string folded = top;
    for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const int64_t parent =
        db.Int("SELECT id FROM keys WHERE parent = 2 AND folded = CAST('" + folded + "' AS BLOB)");
    ASSERT_GT(parent, 0);
    const std::string first = std::to_string(firstId);
    db.Exec(
        "INSERT INTO keys(id, parent, name, folded)"
        " WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
        std::to_string(levels) +
        ")"
        " SELECT " +
        first + " + i, CASE WHEN i = 0 THEN " + std::to_string(parent) + " ELSE " + first +
        " + i - 1 END, CAST('d' AS BLOB), CAST('D' AS BLOB) FROM n");
    db.Exec("INSERT INTO vals(key, folded, seq, name, type, data) VALUES (" +
            std::to_string(firstId + levels - 1) +
            ", CAST('BOTTOM' AS BLOB), 1, CAST('Bottom' AS BLOB), 4, x'01000000')");
  }
};

TEST_F(StoreFileTest, TreesDeeperThanAnyStackAreListedAndExported) {
  Chain("Deep", 40000, 1000000);
  Chain("Tall", 5000, 2000000);
  // A small stack: a walk whose depth followed the tree's would overflow it long before.
  const std::string small = "ulimit -s 512; ";
  struct Row {
    const char* name;
    std::string line;
    std::string outEnd;  // what the end of standard output holds
  };
  const Row rows[] = {
      {"query -s -v through 40,000 levels",
       ProgramCommand({"query", "HKCU\\Deep", "-s", "-v", "Bottom"}),
       "\\d\\d\n    Bottom    REG_DWORD    0x1\n"},
      {"query -s of 40,000 levels", ProgramCommand({"query", "HKCU\\Deep", "-s"}) + " | tail -c 60",
       "\\d\\d\\d\n    Bottom    REG_DWORD    0x1\n"},
      {"export of 5,000 levels to a file",
       ProgramCommand({"export", "HKCU\\Tall", File("tall.reg")}) + " && tail -c 40 " +
           ShellQuote(File("tall.reg")),
       "\\d\\d]\r\n\"Bottom\"=dword:00000001\r\n\r\n"},
      {"export of 5,000 levels to standard output",
       ProgramCommand({"export", "HKCU\\Tall", "-"}) + " | grep -c '^\\['", "5001\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ToolRun run = Run(small + row.line);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find(row.outEnd), std::string::npos) << run.out;
  }
}

TEST_F(StoreFileTest, AddRefusesKeysDeeperThan512Levels) {
  std::string path = "HKCU\\Levels";
  for (int i = 1; i < 512; ++i) path += "\\k";
  ToolRun run = Tool({"add", path});  // 512 levels
  EXPECT_EQ(run.status, 0) << run.err;
  run = Tool({"add", path + "\\k", "-v", "x", "-d", "y"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.substr(run.err.find(": the key is")),
            ": the key is 513 levels deep; the registry holds keys at most 512 levels deep\n");
  std::string stored = "Levels";
  for (int i = 1; i < 512; ++i) stored += "\\k";
  EXPECT_TRUE(KeyExists(CU, stored));
  EXPECT_FALSE(KeyExists(CU, stored + "\\k"));
  // What add can make, export writes and import takes back.
  ASSERT_EQ(Tool({"export", "HKCU\\Levels", File("levels.reg")}).status, 0);
  ASSERT_EQ(Tool({"delete", "HKCU\\Levels", "-f"}).status, 0);
  run = Tool({"import", File("levels.reg")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(KeyExists(CU, stored));
}

// Counts the keys that show A and B in an export or a listing of HKCU\Software\Mix.
struct Mix {
  size_t a = 0, b = 0;
};
Mix Count(const std::string& text, const std::string& a, const std::string& b) {
  Mix mix;
  for (size_t at = 0; (at = text.find(a, at)) != std::string::npos; ++at) ++mix.a;
  for (size_t at = 0; (at = text.find(b, at)) != std::string::npos; ++at) ++mix.b;
  return mix;
}

TEST_F(StoreFileTest, ExportAndQueryShowOneStateWhileAnotherProcessImports) {
  constexpr int Keys = 400;
  for (const char* letter : {"A", "B"}) {
    std::string text = "REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\Software\\Mix]\r\n";
    for (int k = 0; k < Keys; ++k)
      text += "[HKEY_CURRENT_USER\\Software\\Mix\\K" + std::to_string(k) + "]\r\n\"v\"=\"" +
              letter + letter + letter + "\"\r\n";
    WriteFile(File(std::string(letter) + ".reg"), text);
  }
  ASSERT_EQ(Tool({"import", File("A.reg")}).status, 0);
  regapi::RegReconnect();

  // The other process: imports A and B in turn until the stop file appears.
  const std::string loop = "while [ ! -e " + ShellQuote(File("stop")) + " ]; do " +
                           ProgramCommand({"import", File("B.reg")}) + " || exit 1; " +
                           ProgramCommand({"import", File("A.reg")}) + " || exit 1; done";
  const pid_t writer = ::fork();
  if (writer == 0) {
    ::execl("/bin/sh", "sh", "-c", loop.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(writer, 0);

  size_t reads = 0, mixed = 0, sawA = 0, sawB = 0;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20) &&
         (reads < 60 || !sawA || !sawB)) {
    const bool exporting = reads % 2 == 0;
    ToolRun run = exporting ? Tool({"export", "HKCU\\Software\\Mix", File("mix.reg"), "-y"})
                            : Tool({"query", "HKCU\\Software\\Mix", "-s"});
    if (exporting) run.out = ReadFile(File("mix.reg"));
    ++reads;
    if (run.status != 0) {
      // Between the delete and the import of one file there is no moment without the key.
      ADD_FAILURE() << run.err;
      break;
    }
    const Mix mix = exporting ? Count(run.out, "\"v\"=\"AAA\"", "\"v\"=\"BBB\"")
                              : Count(run.out, "REG_SZ    AAA", "REG_SZ    BBB");
    if (mix.a + mix.b != Keys || (mix.a != 0 && mix.b != 0)) ++mixed;
    if (mix.a == Keys) ++sawA;
    if (mix.b == Keys) ++sawB;
  }
  WriteFile(File("stop"), "");
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the importing process failed";
  EXPECT_EQ(mixed, 0u) << "of " << reads << " reads";
  EXPECT_GT(sawA, 0u);
  EXPECT_GT(sawB, 0u);
}

TEST_F(StoreFileTest, CheckSaysOkOrNamesTheDamage) {
  ASSERT_TRUE(Seed(CU, "Software\\CheckMeXyz", "v", regapi::REG_SZ, Bytes("x")));
  ToolRun run = Tool({"check"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "ok\n");
  EXPECT_EQ(run.err, "");

  // Damage one entry of the index of key names: the table still has the key, the index a name
  // that no key has.
  regapi::RegReconnect();
  int64_t page = 0, pageSize = 0;
  {
    Sql db(Store.File().string());
    db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    page = db.Int("SELECT rootpage FROM sqlite_master WHERE name = 'keys_by_name'");
    pageSize = db.Int("PRAGMA page_size");
  }
  ASSERT_GT(page, 0);
  std::string bytes = ReadFile(Store.File().string());
  const size_t from = static_cast<size_t>((page - 1) * pageSize);
  const size_t at = bytes.find("CHECKMEXYZ", from);
  ASSERT_LT(at, from + static_cast<size_t>(pageSize));
  bytes[at] = 'Q';
  WriteFile(Store.File().string(), bytes);

  run = Tool({"check"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out, "");
  EXPECT_EQ(run.out.find("ok\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("keys_by_name"), std::string::npos) << run.out;
  EXPECT_EQ(run.err.rfind("vellumreg: " + Store.File().string() + ": ", 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// A store of the earlier layout (only ASCII letters folded) with two keys that fold together
// under the rule of today's: check names them, and once one is gone the store moves on.
TEST_F(StoreFileTest, CheckNamesNamesThatKeepAStoreOnTheEarlierRule) {
  const std::string upper = "\xC3\x84rger", lower = "\xC3\xA4RGER";  // Ärger, äRGER
  ASSERT_TRUE(SeedKey(CU, "Software\\" + upper));
  regapi::RegReconnect();
  {
    Sql db(Store.File().string());
    // What the earlier layout had: no change log, only ASCII letters folded.
    db.Exec(std::string(vellum_test::ToEarlierLayoutSql) +
            "INSERT INTO keys(parent, name, folded) SELECT parent, CAST('" + lower +
            "' AS BLOB), CAST('" + lower + "' AS BLOB) FROM keys WHERE name = CAST('" + upper +
            "' AS BLOB);");
  }
  ToolRun run = Tool({"check"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("the keys HKEY_CURRENT_USER\\Software\\" + upper +
                         " and HKEY_CURRENT_USER\\Software\\" + lower),
            std::string::npos)
      << run.out;
  run = Tool({"delete", "HKCU\\Software\\" + lower, "-f"});
  ASSERT_EQ(run.status, 0) << run.err;
  regapi::RegReconnect();
  run = Tool({"check"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "ok\n");
  run = Tool({"query", "HKCU\\Software\\" + lower});
  EXPECT_EQ(run.status, 0) << run.err;
}

// The verbs that only read never make a store: not for a path whose folders are missing (a
// typing error), and not in an empty file. check says that there is none; the others answer
// as they do for a missing key in a store.
TEST_F(StoreFileTest, VerbsThatOnlyReadMakeNoStore) {
  // What the verbs say in a store that holds nothing of the current user's.
  const std::string reference = File("reference.db");
  ASSERT_EQ(Run(ProgramCommand({"--store", reference, "add", "HKLM\\Software\\Seeded"})).status, 0);
  const std::string missing = File("TYPO") + "/registry.db", empty = File("empty.db");
  WriteFile(empty, "");
  const std::string out = File("out.reg");
  const std::vector<std::vector<std::string>> verbs = {
      {"query", "HKCU"},
      {"query", "HKCU\\Software\\Absent", "-s"},
      {"export", "HKCU\\Software\\Absent", out},
      {"compare", "HKCU\\Software\\Absent", "HKCU\\Software\\Other"},
      {"check"},
  };
  for (const std::string& store : {missing, empty}) {
    for (const auto& verb : verbs) {
      SCOPED_TRACE(store + ": " + verb[0] + (verb.size() > 1 ? " " + verb[1] : ""));
      std::vector<std::string> words = {"--store", store};
      words.insert(words.end(), verb.begin(), verb.end());
      const ToolRun run = Run(ProgramCommand(words));
      if (verb[0] == "check") {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "vellumreg: no store at " + store + "\n");
      } else {
        words[1] = reference;
        const ToolRun inStore = Run(ProgramCommand(words));
        EXPECT_EQ(run.status, inStore.status) << run.err;
        EXPECT_EQ(run.out, inStore.out);
        EXPECT_EQ(run.err, inStore.err);
      }
      EXPECT_FALSE(std::filesystem::exists(File("TYPO"))) << "no folder made";
      EXPECT_EQ(std::filesystem::file_size(empty), 0u) << "nothing written into the empty file";
      for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(std::filesystem::exists(empty + suffix)) << suffix;
      EXPECT_FALSE(std::filesystem::exists(out));
    }
  }
  // A verb that writes still makes the store.
  const ToolRun add = Run(ProgramCommand({"--store", missing, "add", "HKCU\\Software\\New"}));
  EXPECT_EQ(add.status, 0) << add.err;
  EXPECT_TRUE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace vellumreg_test
