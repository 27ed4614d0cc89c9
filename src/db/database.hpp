// The shared handle of the one connection to "store.db", and its lock.
// Every database operation of the running program takes the connection
// through conn(): it retries every 5 ms and gives up after 5 s with a busy
// failure, so a long or stuck holder makes others fail fast instead of
// freezing the till. The lock is not re-entrant: code that holds a ConnGuard
// passes the Connection& on instead of calling conn() again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <source_location>
#include <string>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::db {

// "file:line:column" of a call site.
std::string format_location(const std::source_location& location);

// The diagnostics of slow waits and lock holders. conn() calls it on the
// caller's thread; it must never take the connection lock itself.
class LockWatchdog {
 public:
  virtual ~LockWatchdog() = default;
  virtual bool enabled() const = 0;
  // After every successful acquisition.
  virtual void note_lock_acquired(const std::source_location& location) = 0;
  // At a give-up, and after an acquisition that waited 3000 ms or more.
  virtual void report_slow_lock(std::int64_t waited_ms, const std::source_location& location) = 0;
};

class Database;

// The exclusive use of the connection for one operation; the lock is
// released when the guard goes. A guard dropped while an exception unwinds
// marks the lock poisoned for good: the operation broke off half-way and the
// connection's state can no longer be trusted.
class ConnGuard {
 public:
  ConnGuard(ConnGuard&& other) noexcept;
  ConnGuard& operator=(ConnGuard&&) = delete;
  ConnGuard(const ConnGuard&) = delete;
  ConnGuard& operator=(const ConnGuard&) = delete;
  ~ConnGuard();

  Connection& connection() const;
  Connection& operator*() const { return connection(); }
  Connection* operator->() const { return &connection(); }

 private:
  friend class Database;
  struct Shared;
  explicit ConnGuard(std::shared_ptr<Shared> shared);
  std::shared_ptr<Shared> shared_;
  int uncaught_at_entry_;
};

class Database {
 public:
  // Wraps an open connection (its settings already applied).
  explicit Database(Connection connection);

  // Takes the connection; `location` is the call site, used in the busy
  // text and by the watchdog.
  Result<ConnGuard> conn(std::source_location location = std::source_location::current()) const;

  // Installs (or removes, with nullptr) the lock watchdog.
  void set_lock_watchdog(std::shared_ptr<LockWatchdog> watchdog) const;

 private:
  std::shared_ptr<ConnGuard::Shared> shared_;
};

// Runs on the new handle before open_database returns it (init_schema at
// start-up), so no other code ever sees a database whose schema is not
// current.
using SchemaInit = std::function<Result<void>(Database&)>;

// Opens (creating when missing) the database file at `path` with the fixed
// connection settings: read-write, create, URI names, no SQLite mutex,
// extended result codes, busy timeout 5 s, foreign keys on, WAL, synchronous
// FULL, temp store in memory, 64 MiB cache, 256 MiB memory map. Then runs
// `init` when given. The missing parent folders are created first.
Result<Database> open_database(const std::filesystem::path& path, const SchemaInit& init = {});

}  // namespace pos::db
