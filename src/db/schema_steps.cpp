#include "db/schema_steps.hpp"

#include <fmt/format.h>

#include "db/schema_probe.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::db {

Result<void> run_required(Connection& connection, std::string_view sql) {
  TRY(conn_execute_no_params(connection, sql));
  return {};
}

Result<void> run_required_batch(Connection& connection, std::string_view sql) {
  return conn_execute_batch(connection, sql);
}

bool is_tolerable_schema_failure(const Error& error) {
  // What a repeated start meets: the object is there already, a column or
  // table it refers to is not (yet), or the shop's data does not fit a new
  // unique index. Anything else (disk full, I/O, corruption, a busy or
  // read-only file) says the database cannot be trusted and stops start-up.
  if (error.kind == ErrorKind::Conflict) return true;
  static constexpr std::string_view kTolerated[] = {
      "already exists", "duplicate column name", "no such column", "no such table", "no such index",
  };
  for (auto text : kTolerated) {
    if (error.message.find(text) != std::string::npos) return true;
  }
  return false;
}

Result<void> run_tolerant(Connection& connection, std::string_view sql) {
  auto done = conn_execute_no_params(connection, sql);
  if (!done && !is_tolerable_schema_failure(done.error())) return std::unexpected(done.error());
  return {};
}

Result<void> add_column_if_missing(Connection& connection, std::string_view table, std::string_view column,
                                   std::string_view definition) {
  if (!is_plain_identifier(table) || !is_plain_identifier(column))
    return std::unexpected(DbError(fmt::format("Invalid column reference: {}.{}", table, column), ErrorKind::Database));
  if (TRY(column_exists(connection, table, column))) return {};
  return run_required(connection, fmt::format("ALTER TABLE {} ADD COLUMN {} {}", table, column, definition));
}

}  // namespace pos::db
