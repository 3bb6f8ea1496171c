// The SQL that turns a store of today's layout into one as the earlier layout (2) made it: no
// change log, and names folded by their ASCII letters only. For the tests of the move from it.
#pragma once

namespace vellum_test {

constexpr const char* ToEarlierLayoutSql =
    "DROP TABLE changes; DROP TABLE listeners;"
    "DROP TRIGGER IF EXISTS log_value_set; DROP TRIGGER IF EXISTS log_value_replaced;"
    "DROP TRIGGER IF EXISTS log_value_deleted; DROP TRIGGER IF EXISTS log_key_added;"
    "DROP TRIGGER IF EXISTS log_key_deleted; DROP TRIGGER IF EXISTS log_key_marked;"
    "UPDATE keys SET folded = CAST(upper(name) AS BLOB);"
    "UPDATE vals SET folded = CAST(upper(name) AS BLOB);"
    "PRAGMA user_version = 2;";

}  // namespace vellum_test
