#include "StoreProbe.h"

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace reliability {

namespace regapi = vcl::regapi;

std::optional<RawValue> ReadRaw(const std::string& key, const std::string& name) {
  regapi::HKEY handle = nullptr;
  if (regapi::RegOpenKey(regapi::RootHandle(regapi::Root::CurrentUser), key, regapi::Access::Read,
                         &handle) != regapi::ERROR_SUCCESS)
    return std::nullopt;
  RawValue value;
  const regapi::LONG rc = regapi::RegQueryValue(handle, name, &value.type, &value.data);
  // Closed before rc is judged, so that a missing value does not leak the handle.
  regapi::RegCloseKey(handle);
  if (rc != regapi::ERROR_SUCCESS) return std::nullopt;
  return value;
}

namespace {
// One connection of our own, closed on every path.
class Db {
 public:
  explicit Db(const std::string& path) {
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. A failed
    // open usually still leaves a handle, which holds the message and must be closed by the
    // destructor.
    if (sqlite3_open_v2(path.c_str(), &FDb, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      FError = FDb ? sqlite3_errmsg(FDb) : "cannot open";
    }
    // Waits up to 10 seconds for another connection's lock instead of failing at once with
    // SQLITE_BUSY.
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
    if (sqlite3_prepare_v2(FDb, sql, -1, &stmt, nullptr) != SQLITE_OK)
      return {std::string("prepare failed: ") + sqlite3_errmsg(FDb)};
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        if (c) row += ' ';
        const unsigned char* text = sqlite3_column_text(stmt, c);
        // SQL NULL arrives as a null pointer, so a row of "index", "i", NULL becomes "index i
        // NULL".
        row += text ? reinterpret_cast<const char*>(text) : "NULL";
      }
      rows.push_back(row);
    }
    // The loop also ends on an error, which is added after the rows already read so that a partial
    // result cannot pass for a full one.
    if (rc != SQLITE_DONE) rows.push_back(std::string("step failed: ") + sqlite3_errmsg(FDb));
    sqlite3_finalize(stmt);
    return rows;
  }

 private:
  sqlite3* FDb = nullptr;
  std::string FError;
};
}  // namespace

std::optional<RawValue> ReadDirect(const std::string& path, const std::string& key,
                                   const std::string& name) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return std::nullopt;
  }
  sqlite3_busy_timeout(db, 10000);
  const auto folded = [](std::string text) {
    // Folds ASCII letters only; the bytes of other UTF-8 characters stay as they are.
    for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return text;
  };
  std::optional<RawValue> found;
  sqlite3_stmt* child = nullptr;
  sqlite3_stmt* value = nullptr;
  // One read transaction for the walk and the value, so that they see one state.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  if (sqlite3_prepare_v2(db, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2", -1, &child,
                         nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT type, data FROM vals WHERE key = ?1 AND folded = ?2", -1,
                         &value, nullptr) == SQLITE_OK) {
    int64_t id = 2;  // HKEY_CURRENT_USER
    bool exists = true;
    size_t start = 0;
    // Goes down one level per part: "Ab\c" looks up "AB" under id 2, then "C" under the id just
    // found. Empty parts are skipped, and an empty key stays at id 2.
    while (exists && start <= key.size()) {
      size_t end = key.find('\\', start);
      if (end == std::string::npos) end = key.size();
      if (end > start) {
        const std::string part = folded(key.substr(start, end - start));
        sqlite3_bind_int64(child, 1, id);
        // Bound as a blob because SQLite never treats a blob and a text as equal. SQLITE_TRANSIENT
        // makes it copy the bytes, as part ends with this block.
        sqlite3_bind_blob(child, 2, part.data(), static_cast<int>(part.size()), SQLITE_TRANSIENT);
        exists = sqlite3_step(child) == SQLITE_ROW;
        if (exists) id = sqlite3_column_int64(child, 0);
        // A stepped statement must be reset before the next round can bind to it.
        sqlite3_reset(child);
      }
      start = end + 1;
    }
    if (exists) {
      const std::string wanted = folded(name);
      sqlite3_bind_int64(value, 1, id);
      sqlite3_bind_blob(value, 2, wanted.data(), static_cast<int>(wanted.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(value) == SQLITE_ROW) {
        RawValue raw;
        raw.type = static_cast<uint32_t>(sqlite3_column_int64(value, 0));
        const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(value, 1));
        raw.data.assign(bytes, bytes + sqlite3_column_bytes(value, 1));
        found = std::move(raw);
      }
    }
  }
  // Both statements go before the close, since sqlite3_close refuses while one is open; finalizing
  // a null one does nothing.
  sqlite3_finalize(child);
  sqlite3_finalize(value);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return found;
}

std::string IntegrityCheck(const std::string& path) {
  Db db(path);
  std::string all;
  for (const std::string& row : db.Rows("PRAGMA integrity_check"))
    all += (all.empty() ? "" : "; ") + row;
  return all;
}

std::vector<std::string> Schema(const std::string& path) {
  Db db(path);
  std::vector<std::string> rows = db.Rows("SELECT type, name, sql FROM sqlite_master");
  // A query without ORDER BY promises no order, so sorting lets two schemas be compared directly.
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace reliability
