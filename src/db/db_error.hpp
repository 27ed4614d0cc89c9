// The error values of the database layer. Every database operation answers
// pos::Result<T>; its Error carries the display text that the commands pass on
// unchanged, and a kind so callers can tell a busy database, a constraint
// refusal, a missing row and refused input apart from other failures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"

struct sqlite3;

namespace pos::db {

using DbError = pos::Error;

// The kind a failure of SQLite gets from its (primary) result code:
// SQLITE_BUSY and SQLITE_LOCKED -> Busy, SQLITE_CONSTRAINT -> Conflict,
// everything else -> Database.
ErrorKind kind_of_sqlite_code(int result_code);

// A failed SQLite call on `db` that returned `result_code`. The text is
// SQLite's own message for the connection; when SQLite holds none for this
// failure it is "Error code {}: {}" with the code and its standard description.
DbError sqlite_error(sqlite3* db, int result_code);

// A failure with a result code and a message of our own (the lock helper).
DbError sqlite_error_with_message(int result_code, std::string message);

// "Error code {}: {}" for a result code without a message.
DbError sqlite_error_without_message(int result_code);

// True for a failure that SQLite reported as a constraint violation
// (UNIQUE, NOT NULL, CHECK, PRIMARY KEY, FOREIGN KEY).
inline bool is_constraint_violation(const DbError& e) { return e.kind == ErrorKind::Conflict; }

// "Query returned no rows": a one-row read that found none. It is the only
// failure of the database layer with the NotFound kind.
DbError no_rows_error();
inline bool is_no_rows(const DbError& e) { return e.kind == ErrorKind::NotFound; }

DbError wrong_parameter_count_error(std::int64_t got, std::int64_t needed);
DbError execute_returned_rows_error();
DbError invalid_column_index_error(int index);
// `storage_class` is one of "Null", "Integer", "Real", "Text", "Blob".
DbError invalid_column_type_error(std::string_view storage_class, int index, std::string_view name);
DbError conversion_error(std::string_view storage_class, int index, std::string_view failure);
// "Integer {} out of range at index {}"
DbError integer_out_of_range_error(std::int64_t value, int index);
// "Invalid column name: {}"
DbError invalid_column_name_error(std::string_view name);
DbError invalid_path_error(std::string_view path);

// Refused input or a broken business rule, reported by a database operation.
// The text is exactly the message; there is no SQLite result code. The three
// names differ only in how the caller holds the message.
std::unexpected<DbError> sql_invalid_input_error(std::string_view message);
std::unexpected<DbError> sql_invalid_input_error_copy(std::string_view message);
std::unexpected<DbError> sql_invalid_input_error_owned(std::string message);

// A rule of an operation refused its input, named by a code: the text is
// "Invalid parameter name: " followed by the code (an input refusal).
DbError invalid_parameter_error(std::string_view code);
// Failures a record import puts into quarantine rather than failing the run:
// our own input refusals and constraint failures.
bool is_record_failure(const Error& error);

// The refusal of the schedule operation that assigns a user to a shift
// whose public id matches no row.
std::unexpected<DbError> sql_error_from_message(std::string_view shift_public_id);

}  // namespace pos::db
