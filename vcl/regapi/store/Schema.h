// The store's fixed SQL and the helpers that its connection and its file check share.
// Internal to store/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "Store.h"

namespace vcl::regapi::store {

// Marks a database as a registry store (bytes 68..71 of the file), and the layout it has.
constexpr int32_t ApplicationId = 0x56524547;  // "VREG"
constexpr int32_t SchemaVersion = 3;
// The layout before it, the same tables with only ASCII letters folded (Folding.cpp).
constexpr int32_t AsciiFoldVersion = 2;

// The text of every statement, indexed by Sql.
extern const char* const SqlText[];
// The tables and root keys of a new store, with its application id and layout version.
extern const char* const SchemaSql;
// The change log of layout 3, its tables; a new store gets it with SchemaSql, a store of the
// earlier layout when it moves (Folding.cpp). LoggingSql makes the triggers that write it,
// NotLoggingSql drops them (ChangeLog.cpp: while a process listens).
extern const char* const ChangeLogSql;
extern const char* const LoggingSql;
extern const char* const NotLoggingSql;

// Whether `sql` is, word for word as sqlite_master keeps it, the statement by which the store
// makes the object `name`: one of its tables, their indexes, the change log's table or one of
// the log's triggers.
bool IsOwnObject(std::string_view name, std::string_view sql);

std::string ErrnoText(int err);
// Creates the missing folders above the file, each with mode 0700 whatever the umask.
bool MakeParentFolders(const std::string& path, std::string* detail);
// Why the store file could not be created (errno `err`), naming the folder that is at fault.
std::string CreateFailure(const std::string& path, int err);
// The folder that holds `path` ("." for a bare name, "/" for a name in the root).
std::string FolderOf(const std::string& path);
// Whether this process may make files in the folder that holds `path`.
bool FolderWritable(const std::string& path);
// A statement that returns one integer.
int QueryInt(sqlite3* db, const char* sql, int64_t* value);
// For RegCheckStore: a line for each pair of names (at most `limit`) that keeps a store of the
// earlier layout on its old rule of folding (Folding.cpp).
void FoldingClashes(Store& s, size_t limit, std::vector<std::string>* problems);

}  // namespace vcl::regapi::store
