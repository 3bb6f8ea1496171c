#include "StoreProbe.h"

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace reliability {

namespace regapi = vcl::regapi;

std::optional<RawValue> ReadRaw(const std::string& key, const std::string& name) {
  regapi::HKEY handle = nullptr;
  if (regapi::RegOpenKey(regapi::RootHandle(regapi::Root::CurrentUser), key, regapi::Access::Read, &handle) !=
      regapi::ERROR_SUCCESS)
    return std::nullopt;
  RawValue value;
  const regapi::LONG rc = regapi::RegQueryValue(handle, name, &value.type, &value.data);
  regapi::RegCloseKey(handle);
  if (rc != regapi::ERROR_SUCCESS) return std::nullopt;
  return value;
}

bool KeyExists(const std::string& key) {
  regapi::HKEY handle = nullptr;
  if (regapi::RegOpenKey(regapi::RootHandle(regapi::Root::CurrentUser), key, regapi::Access::Read, &handle) !=
      regapi::ERROR_SUCCESS)
    return false;
  regapi::RegCloseKey(handle);
  return true;
}

namespace {
// One connection of our own, closed on every path.
class Db {
 public:
  explicit Db(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &FDb, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      FError = FDb ? sqlite3_errmsg(FDb) : "cannot open";
    }
    if (FDb) sqlite3_busy_timeout(FDb, 10000);
  }
  ~Db() { sqlite3_close(FDb); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // The rows of a query, each row's columns joined by blanks.
  std::vector<std::string> Rows(const char* sql) {
    std::vector<std::string> rows;
    if (!FError.empty()) return {"open failed: " + FError};
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(FDb, sql, -1, &stmt, nullptr) != SQLITE_OK) return {std::string("prepare failed: ") + sqlite3_errmsg(FDb)};
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        if (c) row += ' ';
        const unsigned char* text = sqlite3_column_text(stmt, c);
        row += text ? reinterpret_cast<const char*>(text) : "NULL";
      }
      rows.push_back(row);
    }
    if (rc != SQLITE_DONE) rows.push_back(std::string("step failed: ") + sqlite3_errmsg(FDb));
    sqlite3_finalize(stmt);
    return rows;
  }

 private:
  sqlite3* FDb = nullptr;
  std::string FError;
};
}  // namespace

std::string IntegrityCheck(const std::string& path) {
  Db db(path);
  std::string all;
  for (const std::string& row : db.Rows("PRAGMA integrity_check")) all += (all.empty() ? "" : "; ") + row;
  return all;
}

std::vector<std::string> Schema(const std::string& path) {
  Db db(path);
  std::vector<std::string> rows = db.Rows("SELECT type, name, sql FROM sqlite_master");
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace reliability
