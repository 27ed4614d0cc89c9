#include "db/connection.hpp"

#include <sqlite3.h>

#include <iterator>
#include <utility>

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

StatementCache::~StatementCache() {
  for (auto& entry : entries_) sqlite3_finalize(entry.statement);
}

sqlite3_stmt* StatementCache::take(std::string_view sql) {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->sql == sql) {
      sqlite3_stmt* statement = it->statement;
      entries_.erase(std::next(it).base());
      return statement;
    }
  }
  return nullptr;
}

void StatementCache::give_back(std::string sql, sqlite3_stmt* statement) {
  if (entries_.size() >= kCapacity) {
    sqlite3_finalize(entries_.front().statement);
    entries_.erase(entries_.begin());
  }
  entries_.push_back({std::move(sql), statement});
}

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), cache_(std::exchange(other.cache_, std::make_unique<StatementCache>())) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    cache_ = std::make_unique<StatementCache>();  // finalizes this connection's statements
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
    cache_ = std::exchange(other.cache_, std::make_unique<StatementCache>());
  }
  return *this;
}

// close_v2 defers the close until the last statement is finalized, so a
// forgotten statement can never keep the file half-closed.
Connection::~Connection() {
  cache_.reset();
  sqlite3_close_v2(db_);
}

bool Connection::autocommit() const { return sqlite3_get_autocommit(db_) != 0; }

std::int64_t last_insert_rowid(const Connection& connection) {
  return sqlite3_last_insert_rowid(connection.handle());
}

std::int64_t last_changes(const Connection& connection) { return sqlite3_changes64(connection.handle()); }

}  // namespace pos::db
