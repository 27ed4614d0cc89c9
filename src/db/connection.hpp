// The one SQLite connection, owned. Everything that runs SQL takes a
// Connection& that its caller holds through the lock (Database::conn), so
// nothing here locks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace pos::db {

// Prepared statements of hot reads kept for reuse (see conn_prepare_cached):
// preparing a wide select costs far more than running it.
class StatementCache {
 public:
  static constexpr std::size_t kCapacity = 64;
  StatementCache() = default;
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;
  ~StatementCache();

  // A statement prepared from exactly `sql`, taken out of the cache; none
  // when the cache holds none.
  sqlite3_stmt* take(std::string_view sql);
  // Gives a reset statement back; the oldest entry is finalized when full.
  void give_back(std::string sql, sqlite3_stmt* statement);

 private:
  struct Entry {
    std::string sql;
    sqlite3_stmt* statement;
  };
  std::vector<Entry> entries_;  // least recently given back first
};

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

  StatementCache& statement_cache() { return *cache_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  // Declared after db_ so it is finalized first.
  sqlite3* db_ = nullptr;
  std::unique_ptr<StatementCache> cache_ = std::make_unique<StatementCache>();
};

// The row id of the most recent successful INSERT on the connection (0 when
// none). Read it right after the INSERT, under the same guard.
std::int64_t last_insert_rowid(const Connection& connection);

// The rows changed by the most recent finished INSERT, UPDATE or DELETE.
std::int64_t last_changes(const Connection& connection);

}  // namespace pos::db
