#include "db/schema_probe.hpp"

#include "db/statement.hpp"

namespace pos::db {
namespace {

Result<bool> count_is_positive(Connection& connection, std::string_view sql, std::initializer_list<Param> params) {
  return TRY(query_row(connection, sql, params, read_int64)) > 0;
}

}  // namespace

Result<bool> table_exists(Connection& connection, std::string_view table) {
  return count_is_positive(connection, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?",
                           {table});
}

// SQLite matches column names without regard to ASCII case, so the probe does
// too: an older column "Dosage" is the column "dosage", and adding it again
// would fail on every start.
Result<bool> column_exists(Connection& connection, std::string_view table, std::string_view column) {
  return count_is_positive(connection, "SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE",
                           {table, column});
}

Result<bool> index_exists(Connection& connection, std::string_view index) {
  return count_is_positive(connection, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?",
                           {index});
}

Result<bool> trigger_exists(Connection& connection, std::string_view trigger) {
  return count_is_positive(connection, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name = ?",
                           {trigger});
}

}  // namespace pos::db
