// The one SQLite connection, owned. Everything that runs SQL takes a
// Connection& that its caller holds through the lock (Database::conn), so
// nothing here locks.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.hpp"

struct sqlite3;

namespace pos::db {

class Connection {
 public:
  // Opens `path` (UTF-8, no NUL) with `flags` (SQLITE_OPEN_*), switches
  // extended result codes on and sets the busy timeout. A half-opened
  // handle is closed again.
  static Result<Connection> open(const std::string& path, int flags, int busy_timeout_ms);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  sqlite3* handle() const { return db_; }

  // True when no transaction is open on the connection.
  bool autocommit() const;

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

// The row id of the most recent successful INSERT on the connection (0 when
// none). Read it right after the INSERT, under the same guard.
std::int64_t last_insert_rowid(const Connection& connection);

// The rows changed by the most recent finished INSERT, UPDATE or DELETE.
std::int64_t last_changes(const Connection& connection);

}  // namespace pos::db
