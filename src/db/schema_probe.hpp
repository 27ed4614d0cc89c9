// What the database already holds, for the start-up schema, the migrations
// and queries that must work across schema versions. Names are compared
// exactly (case-sensitive). They change nothing.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::db {

// A table (not a view, index or trigger) with exactly this name.
Result<bool> table_exists(Connection& connection, std::string_view table);
// A declared column of `table`; false when the table does not exist.
Result<bool> column_exists(Connection& connection, std::string_view table, std::string_view column);
Result<bool> index_exists(Connection& connection, std::string_view index);
Result<bool> trigger_exists(Connection& connection, std::string_view trigger);

}  // namespace pos::db
