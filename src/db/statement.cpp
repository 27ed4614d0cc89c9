#include "db/statement.hpp"

#include <climits>
#include <memory>

#include <sqlite3.h>

#include "db/utf8.hpp"

namespace pos::db {

std::string_view storage_class_name(int sqlite_type) {
  switch (sqlite_type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

// ---- Row ----------------------------------------------------------------------

int Row::column_count() const { return sqlite3_column_count(statement_); }

std::string_view Row::column_name(int index) const {
  const char* name = sqlite3_column_name(statement_, index);
  return name != nullptr ? std::string_view(name) : std::string_view();
}

Result<int> Row::storage_class(int index) const {
  if (index < 0 || index >= column_count()) return std::unexpected(invalid_column_index_error(index));
  return sqlite3_column_type(statement_, index);
}

DbError Row::type_error(int storage, int index) const {
  return invalid_column_type_error(storage_class_name(storage), index, column_name(index));
}

Result<std::int64_t> Row::get_int64(int index) const {
  int storage = TRY(storage_class(index));
  if (storage != SQLITE_INTEGER) return std::unexpected(type_error(storage, index));
  return sqlite3_column_int64(statement_, index);
}

Result<std::optional<std::int64_t>> Row::get_optional_int64(int index) const {
  int storage = TRY(storage_class(index));
  if (storage == SQLITE_NULL) return std::optional<std::int64_t>();
  return get_int64(index);
}

Result<std::int32_t> Row::get_int32(int index) const {
  std::int64_t value = TRY(get_int64(index));
  if (value < INT32_MIN || value > INT32_MAX) return std::unexpected(integer_out_of_range_error(value, index));
  return static_cast<std::int32_t>(value);
}

Result<std::optional<std::int32_t>> Row::get_optional_int32(int index) const {
  int storage = TRY(storage_class(index));
  if (storage == SQLITE_NULL) return std::optional<std::int32_t>();
  return get_int32(index);
}

Result<int> Row::column_index(std::string_view name) const {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const int count = column_count();
  for (int i = 0; i < count; ++i) {
    std::string_view candidate = column_name(i);
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k) same = lower(candidate[k]) == lower(name[k]);
    if (same) return i;
  }
  return std::unexpected(invalid_column_name_error(name));
}

Result<bool> Row::get_bool(int index) const { return TRY(get_int64(index)) != 0; }

Result<std::optional<bool>> Row::get_optional_bool(int index) const {
  auto value = TRY(get_optional_int64(index));
  if (!value) return std::optional<bool>();
  return std::optional<bool>(*value != 0);
}

Result<double> Row::get_double(int index) const {
  int storage = TRY(storage_class(index));
  if (storage == SQLITE_FLOAT) return sqlite3_column_double(statement_, index);
  if (storage == SQLITE_INTEGER) return static_cast<double>(sqlite3_column_int64(statement_, index));
  return std::unexpected(type_error(storage, index));
}

Result<std::optional<double>> Row::get_optional_double(int index) const {
  int storage = TRY(storage_class(index));
  if (storage == SQLITE_NULL) return std::optional<double>();
  return get_double(index);
}

Result<std::string> Row::get_text(int index) const {
  int storage = TRY(storage_class(index));
  if (storage != SQLITE_TEXT) return std::unexpected(type_error(storage, index));
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
  std::string text(data != nullptr ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(statement_, index)));
  if (auto failure = utf8_error(text)) return std::unexpected(conversion_error("Text", index, *failure));
  return text;
}

Result<std::optional<std::string>> Row::get_optional_text(int index) const {
  int storage = TRY(storage_class(index));
  if (storage == SQLITE_NULL) return std::optional<std::string>();
  return get_text(index);
}

Result<Bytes> Row::get_blob(int index) const {
  int storage = TRY(storage_class(index));
  if (storage != SQLITE_BLOB) return std::unexpected(type_error(storage, index));
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, index));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, index));
  return data != nullptr ? Bytes(data, data + size) : Bytes();
}

Result<std::optional<Bytes>> Row::get_optional_blob(int index) const {
  int storage = TRY(storage_class(index));
  if (storage == SQLITE_NULL) return std::optional<Bytes>();
  return get_blob(index);
}

Result<SqlValue> Row::get_value(int index) const {
  switch (TRY(storage_class(index))) {
    case SQLITE_INTEGER: return SqlValue(sqlite3_column_int64(statement_, index));
    case SQLITE_FLOAT: return SqlValue(sqlite3_column_double(statement_, index));
    case SQLITE_TEXT: return SqlValue(TRY(get_text(index)));
    case SQLITE_BLOB: return SqlValue(TRY(get_blob(index)));
    default: return SqlValue(SqlNull{});
  }
}

// ---- Statement ------------------------------------------------------------------

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      statement_(std::exchange(other.statement_, nullptr)),
      cache_(std::exchange(other.cache_, nullptr)),
      cached_sql_(std::move(other.cached_sql_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    release();
    db_ = std::exchange(other.db_, nullptr);
    statement_ = std::exchange(other.statement_, nullptr);
    cache_ = std::exchange(other.cache_, nullptr);
    cached_sql_ = std::move(other.cached_sql_);
  }
  return *this;
}

// A failure of finalize repeats the statement's last error, which its
// caller has already seen; it is ignored. A cached statement is reset (so it
// holds no read open) and its bindings cleared before it goes back.
void Statement::release() {
  if (statement_ == nullptr) return;
  if (cache_ != nullptr) {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    cache_->give_back(std::move(cached_sql_), statement_);
  } else {
    sqlite3_finalize(statement_);
  }
  statement_ = nullptr;
}

Statement::~Statement() { release(); }

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(statement_); }
int Statement::column_count() const { return sqlite3_column_count(statement_); }

void Statement::reset() { sqlite3_reset(statement_); }

namespace {

int bind_one(sqlite3_stmt* statement, int position, const Param& param) {
  return std::visit(
      [&](const auto& v) -> int {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, SqlNull>) {
          return sqlite3_bind_null(statement, position);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return sqlite3_bind_int64(statement, position, v);
        } else if constexpr (std::is_same_v<T, double>) {
          return sqlite3_bind_double(statement, position, v);
        } else if constexpr (std::is_same_v<T, std::string_view>) {
          // An empty view may carry no pointer at all, which SQLite would
          // bind as NULL: a text is a text, empty or not.
          return sqlite3_bind_text64(statement, position, v.data() != nullptr ? v.data() : "", v.size(),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
          // A zero-length blob still binds as a BLOB, not as NULL.
          if (v.bytes.empty()) return sqlite3_bind_zeroblob(statement, position, 0);
          return sqlite3_bind_blob64(statement, position, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT);
        }
      },
      param.view());
}

}  // namespace

Result<void> Statement::bind(std::span<const Param> params) {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  const int needed = parameter_count();
  std::int64_t got = 0;
  for (const Param& param : params) {
    if (got == needed) {
      got = needed + 1;  // a value is left over
      break;
    }
    int rc = bind_one(statement_, static_cast<int>(got + 1), param);
    if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db_, rc));
    ++got;
  }
  if (got != needed) return std::unexpected(wrong_parameter_count_error(got, needed));
  return {};
}

Result<std::optional<Row>> Statement::step() {
  int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return std::optional<Row>(Row(statement_));
  if (rc == SQLITE_DONE) return std::optional<Row>();
  return std::unexpected(sqlite_error(db_, rc));
}

Result<std::int64_t> Statement::execute(std::span<const Param> params) {
  TRY(bind(params));
  int rc = sqlite3_step(statement_);
  if (rc == SQLITE_DONE) {
    sqlite3_reset(statement_);
    return sqlite3_changes64(db_);
  }
  DbError error = rc == SQLITE_ROW ? execute_returned_rows_error() : sqlite_error(db_, rc);
  sqlite3_reset(statement_);
  return std::unexpected(error);
}

// ---- Free operations --------------------------------------------------------------

Result<Statement> conn_prepare(Connection& connection, std::string_view sql) {
  sqlite3* db = connection.handle();
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) return std::unexpected(sqlite_error_without_message(SQLITE_TOOBIG));
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db, rc));
  // Text made only of white space and comments holds no statement.
  if (statement == nullptr) return std::unexpected(sqlite_error_without_message(SQLITE_MISUSE));
  return Statement(db, statement);
}

Result<Statement> conn_prepare_cached(Connection& connection, std::string_view sql) {
  if (sqlite3_stmt* kept = connection.statement_cache().take(sql)) {
    Statement statement(connection.handle(), kept);
    statement.cache_ = &connection.statement_cache();
    statement.cached_sql_ = std::string(sql);
    return statement;
  }
  Statement statement = TRY(conn_prepare(connection, sql));
  statement.cache_ = &connection.statement_cache();
  statement.cached_sql_ = std::string(sql);
  return statement;
}

Result<std::int64_t> conn_execute(Connection& connection, std::string_view sql, std::span<const Param> params) {
  auto statement = TRY(conn_prepare_cached(connection, sql));
  return statement.execute(params);
}

Result<std::int64_t> conn_execute(Connection& connection, std::string_view sql,
                                  std::initializer_list<Param> params) {
  return conn_execute(connection, sql, Statement::as_span(params));
}

Result<std::int64_t> conn_execute_no_params(Connection& connection, std::string_view sql) {
  return conn_execute(connection, sql, std::span<const Param>());
}

Result<std::int64_t> conn_execute_boxed_params(Connection& connection, std::string_view sql,
                                               const std::vector<SqlValue>& params) {
  std::vector<Param> views(params.begin(), params.end());
  return conn_execute(connection, sql, std::span<const Param>(views));
}

Result<void> conn_execute_batch(Connection& connection, std::string_view sql) {
  sqlite3* db = connection.handle();
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) return std::unexpected(sqlite_error_without_message(SQLITE_TOOBIG));
  const char* rest = sql.data();
  const char* end = sql.data() + sql.size();
  while (rest < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, rest, static_cast<int>(end - rest), &raw, &tail);
    if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db, rc));
    rest = tail;
    if (raw == nullptr) continue;  // white space or a comment
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    // Values of a batch cannot be bound; an unbound parameter would run as NULL.
    if (int needed = sqlite3_bind_parameter_count(raw); needed > 0)
      return std::unexpected(wrong_parameter_count_error(0, needed));
    rc = sqlite3_step(raw);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return std::unexpected(sqlite_error(db, rc));
  }
  return {};
}

}  // namespace pos::db
