// A store written by the earlier layout, which folded only ASCII letters: opened by this version
// it moves to folding every letter with nothing lost, or, where two names of one key would become
// one, stays on its old rule with both names there and `check` naming them, until one goes.
#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OtherConnection.h"
#include "RegTestUtil.h"
#include "support/EarlierLayout.h"
#include "support/TempStore.h"

using namespace store_test;

namespace {

const std::string Upper = "\xC3\x84rger";  // Ärger
const std::string Lower = "\xC3\xA4RGER";  // äRGER
const std::string Gruss =
    "Gr\xC3\xBC\xC3\x9F"
    "e";
const std::string GrussUpper =
    "GR\xC3\x9C\xC3\x9F"
    "E";

int64_t Layout(const vellum_test::TempStore& store) {
  sqlite3* db = nullptr;
  int64_t version = -1;
  if (sqlite3_open(store.File().c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      version = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return version;
}

// What the earlier layout made of the store's names: only ASCII letters upper-cased.
constexpr const char* ToEarlierLayout = vellum_test::ToEarlierLayoutSql;

// Every key path and value of the store with its data, as this process reads it.
std::string Everything(HKEY key, const std::string& path) {
  std::string seen;
  std::string name;
  std::vector<uint8_t> data;
  for (uint32_t i = 0; RegEnumValue(key, i, &name, nullptr, &data) == ERROR_SUCCESS; ++i)
    seen += path + ":" + name + "=" + std::string(data.begin(), data.end()) + "\n";
  for (const std::string& sub : SubKeyNames(key)) {
    Key child;
    if (Open(key, sub, &child, Access::Read) != ERROR_SUCCESS) return seen + "#cannot open " + sub;
    seen += Everything(child.get(), path + "\\" + sub);
  }
  return seen;
}

// Ärger with a value Grüße, and beside it keys and values of plain ASCII.
void Fill() {
  Key a = MustCreate(CurrentUser(), "Software\\" + Upper);
  ASSERT_EQ(SetBytes(a.get(), Gruss, REG_SZ, "hallo"), ERROR_SUCCESS);
  Key b = MustCreate(CurrentUser(), "Software\\plain\\deeper");
  ASSERT_EQ(SetBytes(b.get(), "Name", REG_SZ, "ascii"), ERROR_SUCCESS);
}

TEST(Folding, AnEarlierStoreMovesToFoldingEveryLetterWithNothingLost) {
  vellum_test::TempStore store;
  Fill();
  const std::string before = Everything(CurrentUser(), "HKCU");
  RegReconnect();
  ExecOther(store.File(), ToEarlierLayout);
  ASSERT_EQ(Layout(store), 2);

  EXPECT_EQ(Everything(CurrentUser(), "HKCU"), before);
  EXPECT_EQ(Layout(store), 3);
  Key k;
  ASSERT_EQ(Open(CurrentUser(), "SOFTWARE\\" + Lower, &k, Access::Read), ERROR_SUCCESS);
  std::string data;
  EXPECT_EQ(GetBytes(k.get(), GrussUpper, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, "hallo");
  std::vector<std::string> problems;
  EXPECT_EQ(RegCheckStore(&problems), ERROR_SUCCESS) << (problems.empty() ? "" : problems[0]);
}

TEST(Folding, NamesThatWouldBecomeOneKeepTheStoreOnItsRuleUntilOneGoes) {
  vellum_test::TempStore store;
  Fill();
  RegReconnect();
  // Under the earlier rule "äRGER" was a key of its own beside "Ärger", and "ö" a value beside
  // "Ö": what that layout allowed.
  ExecOther(store.File(),
            std::string(ToEarlierLayout) +
                "INSERT INTO keys(parent, name, folded) SELECT parent, CAST('" + Lower +
                "' AS BLOB), CAST(upper('" + Lower + "') AS BLOB) FROM keys WHERE name = CAST('" +
                Upper +
                "' AS BLOB);"
                "INSERT INTO vals(key, folded, seq, name, type, data) SELECT id, "
                "CAST('\xC3\x96' AS BLOB), 7, CAST('\xC3\x96' AS BLOB), 1, CAST('big' AS BLOB) "
                "FROM keys WHERE name = CAST('plain' AS BLOB);"
                "INSERT INTO vals(key, folded, seq, name, type, data) SELECT id, "
                "CAST('\xC3\xB6' AS BLOB), 8, CAST('\xC3\xB6' AS BLOB), 1, CAST('small' AS BLOB) "
                "FROM keys WHERE name = CAST('plain' AS BLOB);");
  const std::string before = Everything(CurrentUser(), "HKCU");

  // Both of each pair stay, each found by its own spelling; the store keeps its layout.
  EXPECT_EQ(Everything(CurrentUser(), "HKCU"), before);
  EXPECT_EQ(Layout(store), 2);
  Key software;
  ASSERT_EQ(Open(CurrentUser(), "Software", &software), ERROR_SUCCESS);
  EXPECT_EQ(SubKeyNames(software.get()), (std::vector<std::string>{"plain", Upper, Lower}));
  Key plain;
  ASSERT_EQ(Open(software.get(), "plain", &plain), ERROR_SUCCESS);
  std::string data;
  EXPECT_EQ(GetBytes(plain.get(), "\xC3\xB6", &data), ERROR_SUCCESS);
  EXPECT_EQ(data, "small");
  std::vector<std::string> problems;
  EXPECT_EQ(RegCheckStore(&problems), ERROR_BADDB);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("HKEY_CURRENT_USER\\Software\\" + Upper), std::string::npos)
      << problems[0];
  EXPECT_NE(problems[0].find("HKEY_CURRENT_USER\\Software\\" + Lower), std::string::npos)
      << problems[0];
  EXPECT_NE(problems[1].find("\"\xC3\x96\" and \"\xC3\xB6\" of HKEY_CURRENT_USER\\Software\\plain"),
            std::string::npos)
      << problems[1];

  // One of each pair deleted: at its next opening the store folds every letter.
  ASSERT_EQ(RegDeleteKey(software.get(), Lower), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValue(plain.get(), "\xC3\xB6"), ERROR_SUCCESS);
  plain.Reset();
  software.Reset();
  RegReconnect();
  Key found;
  EXPECT_EQ(Open(CurrentUser(), "Software\\" + Lower, &found, Access::Read), ERROR_SUCCESS);
  EXPECT_EQ(Layout(store), 3);
  EXPECT_EQ(RegCheckStore(&problems), ERROR_SUCCESS);
}

// A process on the old rule follows another process that moved the store, at its next call,
// and a handle it had open goes on working.
TEST(Folding, AProcessOnTheOldRuleFollowsAMoveMadeByAnother) {
  vellum_test::TempStore store;
  Fill();
  RegReconnect();
  ExecOther(store.File(), std::string(ToEarlierLayout) +
                              "INSERT INTO keys(parent, name, folded) SELECT parent, CAST('" +
                              Lower + "' AS BLOB), CAST(upper('" + Lower +
                              "') AS BLOB) FROM keys WHERE name = CAST('" + Upper + "' AS BLOB);");
  Key upper;
  ASSERT_EQ(Open(CurrentUser(), "Software\\" + Upper, &upper, Access::Read), ERROR_SUCCESS);
  Key lower;
  ASSERT_EQ(Open(CurrentUser(), "Software\\" + Lower, &lower, Access::Read), ERROR_SUCCESS);
  lower.Reset();
  ASSERT_EQ(Layout(store), 2);
  // Another program removes the second key; then a process of this version opens the store and
  // moves it.
  ExecOther(store.File(), "DELETE FROM keys WHERE name = CAST('" + Lower + "' AS BLOB);");
  ASSERT_EQ(std::system((std::string(STORE_WORKER) + " create Other").c_str()), 0);
  ASSERT_EQ(Layout(store), 3);

  EXPECT_EQ(Open(CurrentUser(), "Software\\" + Lower, &lower, Access::Read), ERROR_SUCCESS)
      << "still folding by the old rule";
  std::string data;
  EXPECT_EQ(GetBytes(upper.get(), GrussUpper, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, "hallo");
  Key made = MustCreate(CurrentUser(), "Software\\" + Lower + "\\new");
  EXPECT_EQ(SubKeyNames(upper.get()), std::vector<std::string>{"new"});
  std::vector<std::string> problems;
  EXPECT_EQ(RegCheckStore(&problems), ERROR_SUCCESS);

  // A name filed by the old rule in a store on the new one cannot be found by its spelling:
  // the check says so.
  ExecOther(store.File(),
            "UPDATE keys SET folded = name WHERE name = CAST('" + Upper + "' AS BLOB);");
  EXPECT_EQ(RegCheckStore(&problems), ERROR_BADDB);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("1 names are filed by another rule"), std::string::npos)
      << problems[0];
}

}  // namespace
