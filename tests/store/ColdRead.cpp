// A fresh process that reads one value and exits, for the cold start's tests and benchmark:
//   store_cold_read store   reads HKEY_CURRENT_USER\COLD's value VALUE through the registry API
//   store_cold_read bare    reads the same row of the store file with SQLite alone
// on the store that VELLUM_REGISTRY names. Its first system call after main() began and the
// first after the read are writes to no file (-1) that say "cold-read-begin" and
// "cold-read-end", which a system call trace shows around the read. It prints the data read,
// how many of the store's statements it prepared and the microseconds from main() to the data.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <vcl/regapi/RegApi.h>

#include "StoreSeam.h"

namespace {

std::chrono::steady_clock::time_point DataReadAt;  // when the data was there

void Mark(const char* text) {
  if (write(-1, text, std::strlen(text)) < 0) return;  // it fails: it only marks the trace
}

void DataRead() {
  DataReadAt = std::chrono::steady_clock::now();
  Mark("cold-read-end");
}

// The row as the store keeps it: key COLD below the current user's root (row id 2), the names
// folded, which for names in upper case is the names themselves.
std::string ReadBare(const char* file) {
  std::string data;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT data FROM vals WHERE key = (SELECT id FROM keys WHERE parent = 2"
                           " AND folded = CAST('COLD' AS BLOB)) AND folded = CAST('VALUE' AS BLOB)",
                           -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      data.assign(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                  static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    sqlite3_finalize(stmt);
  }
  DataRead();
  sqlite3_close(db);
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  Mark("cold-read-begin");
  const bool bare = argc == 2 && std::strcmp(argv[1], "bare") == 0;
  if (!bare && !(argc == 2 && std::strcmp(argv[1], "store") == 0)) {
    std::fprintf(stderr, "usage: store_cold_read store|bare\n");
    return 2;
  }
  std::string data;
  if (bare) {
    const char* file = std::getenv("VELLUM_REGISTRY");
    data = ReadBare(file ? file : "");
  } else {
    using namespace vcl::regapi;
    const LONG code =
        RegReadValue(RootHandle(Root::CurrentUser), "Cold", Access::Read, "Value", nullptr, &data);
    DataRead();
    if (code != ERROR_SUCCESS) data = "#" + std::to_string(code);
  }
  std::printf("%s %llu %.1f\n", data.c_str(),
              static_cast<unsigned long long>(vcl::regapi::seam::StatementsPrepared.load()),
              std::chrono::duration<double, std::micro>(DataReadAt - start).count());
  return 0;
}
