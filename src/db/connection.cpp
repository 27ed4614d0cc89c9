#include "db/connection.hpp"

#include <sqlite3.h>

#include "db/db_error.hpp"

namespace pos::db {

Result<Connection> Connection::open(const std::string& path, int flags, int busy_timeout_ms) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    DbError error = db != nullptr ? sqlite_error(db, rc) : sqlite_error_without_message(rc);
    sqlite3_close_v2(db);
    return std::unexpected(error);
  }
  Connection connection(db);
  sqlite3_extended_result_codes(db, 1);
  rc = sqlite3_busy_timeout(db, busy_timeout_ms);
  if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db, rc));
  return connection;
}

Connection::Connection(Connection&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = other.db_;
    other.db_ = nullptr;
  }
  return *this;
}

// close_v2 defers the close until the last statement is finalized, so a
// forgotten statement can never keep the file half-closed.
Connection::~Connection() { sqlite3_close_v2(db_); }

bool Connection::autocommit() const { return sqlite3_get_autocommit(db_) != 0; }

std::int64_t last_insert_rowid(const Connection& connection) {
  return sqlite3_last_insert_rowid(connection.handle());
}

std::int64_t last_changes(const Connection& connection) { return sqlite3_changes64(connection.handle()); }

}  // namespace pos::db
