#include "db/db_error.hpp"


#include <fmt/format.h>
#include <sqlite3.h>

namespace pos::db {

ErrorKind kind_of_sqlite_code(int result_code) {
  switch (result_code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ErrorKind::Busy;
    case SQLITE_CONSTRAINT:
      return ErrorKind::Conflict;
    default:
      return ErrorKind::Database;
  }
}

DbError sqlite_error(sqlite3* db, int result_code) {
  // The connection's message belongs to this failure only when the
  // connection still records the same code; otherwise it is stale.
  if (db != nullptr && (sqlite3_extended_errcode(db) & 0xff) == (result_code & 0xff)) {
    const char* message = sqlite3_errmsg(db);
    if (message != nullptr && *message != '\0')
      return DbError(message, kind_of_sqlite_code(result_code));
  }
  return sqlite_error_without_message(result_code);
}

DbError sqlite_error_with_message(int result_code, std::string message) {
  return DbError(std::move(message), kind_of_sqlite_code(result_code));
}

DbError sqlite_error_without_message(int result_code) {
  return DbError(fmt::format("Error code {}: {}", result_code, sqlite3_errstr(result_code)),
                 kind_of_sqlite_code(result_code));
}

DbError no_rows_error() { return DbError("Query returned no rows", ErrorKind::NotFound); }

DbError wrong_parameter_count_error(std::int64_t got, std::int64_t needed) {
  return DbError(
      fmt::format("Wrong number of parameters passed to query. Got {}, needed {}", got, needed),
      ErrorKind::Database);
}

DbError execute_returned_rows_error() {
  return DbError("Execute returned results - did you mean to call query?", ErrorKind::Database);
}

DbError invalid_column_index_error(int index) {
  return DbError(fmt::format("Invalid column index: {}", index), ErrorKind::Database);
}

DbError invalid_column_type_error(std::string_view storage_class, int index, std::string_view name) {
  return DbError(fmt::format("Invalid column type {} at index: {}, name: {}", storage_class, index, name),
                 ErrorKind::Database);
}

DbError integer_out_of_range_error(std::int64_t value, int index) {
  return DbError(fmt::format("Integer {} out of range at index {}", value, index), ErrorKind::Database);
}

DbError invalid_column_name_error(std::string_view name) {
  return DbError(fmt::format("Invalid column name: {}", name), ErrorKind::Database);
}

DbError conversion_error(std::string_view storage_class, int index, std::string_view failure) {
  return DbError(fmt::format("Conversion error from type {} at index: {}, {}", storage_class, index, failure),
                 ErrorKind::Database);
}

DbError invalid_path_error(std::string_view path) {
  return DbError(fmt::format("Invalid path: {}", path), ErrorKind::Database);
}

std::unexpected<DbError> sql_invalid_input_error(std::string_view message) {
  return std::unexpected<DbError>(DbError(std::string(message), ErrorKind::InvalidInput));
}

std::unexpected<DbError> sql_invalid_input_error_copy(std::string_view message) {
  return sql_invalid_input_error(message);
}

std::unexpected<DbError> sql_invalid_input_error_owned(std::string message) {
  return std::unexpected<DbError>(DbError(std::move(message), ErrorKind::InvalidInput));
}

std::unexpected<DbError> sql_error_from_message(std::string_view shift_public_id) {
  return std::unexpected<DbError>(DbError(
      fmt::format("set_schedule_shift_user: shift '{}' not found", shift_public_id), ErrorKind::Database));
}

DbError invalid_parameter_error(std::string_view code) {
  return DbError("Invalid parameter name: " + std::string(code), ErrorKind::InvalidInput);
}

bool is_record_failure(const Error& error) {
  return error.kind == ErrorKind::InvalidInput || is_constraint_violation(error);
}

}  // namespace pos::db
