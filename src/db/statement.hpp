// Statements on a held connection: prepare, bind by position (?1, ?2, ...),
// step, read columns by their exact storage class. Statements are finalized
// when they go out of scope, on every path.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/db_error.hpp"
#include "db/sql_value.hpp"

struct sqlite3_stmt;

namespace pos::db {

// The current row of a stepped statement; valid until the next step.
// Each reader accepts only the storage classes it names and otherwise fails
// with "Invalid column type {} at index: {}, name: {}", so a NULL never
// silently reads as 0 or "".
class Row {
 public:
  explicit Row(sqlite3_stmt* statement) : statement_(statement) {}

  int column_count() const;
  std::string_view column_name(int index) const;
  // The position of the first column whose name matches, ASCII letters
  // compared without case; "Invalid column name: {}" when none does.
  Result<int> column_index(std::string_view name) const;

  Result<std::int64_t> get_int64(int index) const;                 // INTEGER
  Result<std::optional<std::int64_t>> get_optional_int64(int index) const;  // NULL, INTEGER
  Result<std::int32_t> get_int32(int index) const;                 // INTEGER within 32 bits
  Result<std::optional<std::int32_t>> get_optional_int32(int index) const;
  Result<bool> get_bool(int index) const;                          // INTEGER, non-zero is true
  Result<std::optional<bool>> get_optional_bool(int index) const;
  Result<double> get_double(int index) const;                      // REAL or INTEGER
  Result<std::optional<double>> get_optional_double(int index) const;
  Result<std::string> get_text(int index) const;                   // TEXT, valid UTF-8
  Result<std::optional<std::string>> get_optional_text(int index) const;
  Result<Bytes> get_blob(int index) const;                         // BLOB
  Result<std::optional<Bytes>> get_optional_blob(int index) const;
  Result<SqlValue> get_value(int index) const;                     // any class

  // get<T> for T in: int64_t, bool, double, std::string, Bytes, SqlValue and
  // std::optional of the first five.
  template <class T>
  Result<T> get(int index) const;

 private:
  Result<int> storage_class(int index) const;
  DbError type_error(int storage, int index) const;
  sqlite3_stmt* statement_;
};

class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // The highest parameter index in the SQL.
  int parameter_count() const;
  int column_count() const;
  sqlite3_stmt* handle() const { return statement_; }

  // Resets the statement, then binds the values to positions 1, 2, ...
  // A count that does not match fails with "Wrong number of parameters passed
  // to query. Got {}, needed {}" before anything runs.
  Result<void> bind(std::span<const Param> params);
  Result<void> bind(std::initializer_list<Param> params) { return bind(as_span(params)); }

  // Steps once: the next row, or none when the statement is done.
  Result<std::optional<Row>> step();
  void reset();

  // Binds, runs to completion and answers the number of changed rows.
  // A statement that yields a row fails with "Execute returned results - did
  // you mean to call query?". The statement may be executed again.
  Result<std::int64_t> execute(std::span<const Param> params);
  Result<std::int64_t> execute(std::initializer_list<Param> params) { return execute(as_span(params)); }

  static std::span<const Param> as_span(std::initializer_list<Param> params) {
    return {params.begin(), params.size()};
  }

 private:
  friend Result<Statement> conn_prepare(Connection& connection, std::string_view sql);
  friend Result<Statement> conn_prepare_cached(Connection& connection, std::string_view sql);
  Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
  void release();
  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
  // Set for a statement of the connection's cache: it goes back there, reset,
  // instead of being finalized.
  StatementCache* cache_ = nullptr;
  std::string cached_sql_;
};

// Prepares the first statement of `sql`; the rest of the text is ignored.
Result<Statement> conn_prepare(Connection& connection, std::string_view sql);
// The same through the connection's cache: the prepared statement is kept on
// the connection and reused by the next call with the same text, since
// preparing a wide select or insert costs more than running it. conn_execute
// and the query helpers below prepare this way. The statement must not
// outlive the connection's guard.
Result<Statement> conn_prepare_cached(Connection& connection, std::string_view sql);

// Runs one statement with parameters; answers the rows it changed.
Result<std::int64_t> conn_execute(Connection& connection, std::string_view sql,
                                  std::initializer_list<Param> params);
Result<std::int64_t> conn_execute(Connection& connection, std::string_view sql,
                                  std::span<const Param> params);
Result<std::int64_t> conn_execute_no_params(Connection& connection, std::string_view sql);
// Parameters built at run time and owned by the list.
Result<std::int64_t> conn_execute_boxed_params(Connection& connection, std::string_view sql,
                                               const std::vector<SqlValue>& params);

// Runs every statement of `sql` in order, each stepped once (a statement that
// yields rows stops after its first row, which is ignored). The first failure
// ends the batch; the statements before it stay applied. Statements of a
// batch take no parameters.
Result<void> conn_execute_batch(Connection& connection, std::string_view sql);

// ---- Queries ----------------------------------------------------------------

template <class Reader>
using ReaderValue = typename std::invoke_result_t<Reader&, const Row&>::value_type;

// Reads the first row with `reader`; no row fails with "Query returned no rows".
template <class Reader>
Result<ReaderValue<Reader>> query_row(Statement& statement, std::span<const Param> params, Reader&& reader) {
  TRY(statement.bind(params));
  auto row = statement.step();
  if (!row) {
    statement.reset();
    return std::unexpected(row.error());
  }
  if (!*row) {
    statement.reset();
    return std::unexpected(no_rows_error());
  }
  auto value = reader(std::as_const(**row));
  statement.reset();
  return value;
}

template <class Reader>
Result<ReaderValue<Reader>> query_row(Connection& connection, std::string_view sql,
                                      std::initializer_list<Param> params, Reader&& reader) {
  auto statement = TRY(conn_prepare_cached(connection, sql));
  return query_row(statement, Statement::as_span(params), std::forward<Reader>(reader));
}

// As query_row, but no row is none rather than a failure.
template <class Reader>
Result<std::optional<ReaderValue<Reader>>> query_optional_row(Connection& connection, std::string_view sql,
                                                              std::initializer_list<Param> params,
                                                              Reader&& reader) {
  using T = ReaderValue<Reader>;
  auto value = query_row(connection, sql, params, std::forward<Reader>(reader));
  if (value) return std::optional<T>(std::move(*value));
  if (is_no_rows(value.error())) return std::optional<T>();
  return std::unexpected(value.error());
}

// Calls `visit` (Row -> Result<void>) for every row; its first failure ends the walk.
template <class Visit>
Result<void> for_each_row(Connection& connection, std::string_view sql, std::span<const Param> params,
                          Visit&& visit) {
  auto statement = TRY(conn_prepare_cached(connection, sql));
  TRY(statement.bind(params));
  while (true) {
    auto row = TRY(statement.step());
    if (!row) return {};
    TRY(visit(std::as_const(*row)));
  }
}

// Reads every row with `reader`; the first failing row fails the query.
template <class Reader>
Result<std::vector<ReaderValue<Reader>>> query_rows(Connection& connection, std::string_view sql,
                                                    std::initializer_list<Param> params, Reader&& reader) {
  std::vector<ReaderValue<Reader>> rows;
  TRY(for_each_row(connection, sql, Statement::as_span(params), [&](const Row& row) -> Result<void> {
    rows.push_back(TRY(reader(row)));
    return {};
  }));
  return rows;
}

template <class T>
Result<T> Row::get(int index) const {
  if constexpr (std::is_same_v<T, std::int64_t>) return get_int64(index);
  else if constexpr (std::is_same_v<T, std::int32_t>) return get_int32(index);
  else if constexpr (std::is_same_v<T, std::optional<std::int32_t>>) return get_optional_int32(index);
  else if constexpr (std::is_same_v<T, std::optional<std::int64_t>>) return get_optional_int64(index);
  else if constexpr (std::is_same_v<T, bool>) return get_bool(index);
  else if constexpr (std::is_same_v<T, std::optional<bool>>) return get_optional_bool(index);
  else if constexpr (std::is_same_v<T, double>) return get_double(index);
  else if constexpr (std::is_same_v<T, std::optional<double>>) return get_optional_double(index);
  else if constexpr (std::is_same_v<T, std::string>) return get_text(index);
  else if constexpr (std::is_same_v<T, std::optional<std::string>>) return get_optional_text(index);
  else if constexpr (std::is_same_v<T, Bytes>) return get_blob(index);
  else if constexpr (std::is_same_v<T, std::optional<Bytes>>) return get_optional_blob(index);
  else if constexpr (std::is_same_v<T, SqlValue>) return get_value(index);
  else static_assert(sizeof(T) == 0, "no column reader for this type");
}

// Row readers of column 0, for query_row.
inline Result<std::int64_t> read_int64(const Row& row) { return row.get_int64(0); }
inline Result<std::optional<std::int64_t>> read_optional_int64(const Row& row) {
  return row.get_optional_int64(0);
}
inline Result<std::string> read_text(const Row& row) { return row.get_text(0); }
inline Result<std::optional<std::string>> read_optional_text(const Row& row) {
  return row.get_optional_text(0);
}

}  // namespace pos::db
