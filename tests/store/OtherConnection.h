// The store's file reached through an SQLite connection of its own, as another program that
// opens the file would reach it: for the tests that write or look beneath the registry API.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace store_test {

// Runs the statements of sql; with triggers false, as a program that turned SQLite's triggers
// off (its changes leave no record of themselves).
inline void ExecOther(const std::filesystem::path& file, const std::string& sql,
                      bool triggers = true) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK) << file;
  sqlite3_busy_timeout(db, 5000);
  if (!triggers) sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "") << " in " << sql;
  sqlite3_free(error);
  sqlite3_close(db);
}

// Runs one statement on an existing file; returns the first column of the first row, or ""
// when there is none.
inline std::string QueryOther(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << file;
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* stmt = nullptr;
  std::string result;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db) << " in " << file;
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW && sqlite3_column_text(stmt, 0))
    result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  EXPECT_TRUE(rc == SQLITE_ROW || rc == SQLITE_DONE) << sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return result;
}

// Whether the file holds a key of this name, at any level. The name is a test's own literal.
inline bool FileHasKeyNamed(const std::filesystem::path& file, const std::string& name) {
  return QueryOther(file, "SELECT count(*) FROM keys WHERE name = CAST('" + name + "' AS BLOB)") !=
         "0";
}

}  // namespace store_test
