#include "db/database.hpp"

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include <fmt/format.h>
#include <sqlite3.h>

#include "base/log.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/utf8.hpp"

namespace pos::db {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRetryInterval = std::chrono::milliseconds(5);
constexpr auto kGiveUpAfter = std::chrono::seconds(5);
constexpr std::int64_t kSlowWaitMs = 3000;
constexpr int kBusyTimeoutMs = 5000;
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

// Run in this order, as one batch, on every open. The cache and memory-map
// sizes suit the wide whole-table reads of a shop with years of sales; the
// file always lies on a local disk (terminals use the network API), so
// mapping it is safe, and SQLite falls back to reads when it is refused.
constexpr const char* kConnectionPragmas =
    "PRAGMA foreign_keys = ON;"
    "PRAGMA journal_mode = WAL;"
    "PRAGMA synchronous = FULL;"
    "PRAGMA temp_store = MEMORY;"
    "PRAGMA cache_size = -65536;"
    "PRAGMA mmap_size = 268435456;";

std::int64_t whole_ms_since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The path between double quotes, with backslashes and quotes escaped.
std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string format_location(const std::source_location& location) {
  return fmt::format("{}:{}:{}", location.file_name(), location.line(), location.column());
}

struct ConnGuard::Shared {
  explicit Shared(Connection c) : connection(std::move(c)) {}
  std::mutex mutex;
  bool poisoned = false;  // guarded by mutex
  Connection connection;
  std::atomic<std::shared_ptr<LockWatchdog>> watchdog;
};

// ---- ConnGuard --------------------------------------------------------------------

ConnGuard::ConnGuard(std::shared_ptr<Shared> shared)
    : shared_(std::move(shared)), uncaught_at_entry_(std::uncaught_exceptions()) {}

ConnGuard::ConnGuard(ConnGuard&& other) noexcept
    : shared_(std::move(other.shared_)), uncaught_at_entry_(other.uncaught_at_entry_) {}

ConnGuard::~ConnGuard() {
  if (!shared_) return;
  if (std::uncaught_exceptions() > uncaught_at_entry_) shared_->poisoned = true;
  shared_->mutex.unlock();
}

Connection& ConnGuard::connection() const { return shared_->connection; }

// ---- Database ------------------------------------------------------------------------

Database::Database(Connection connection) : shared_(std::make_shared<ConnGuard::Shared>(std::move(connection))) {}

void Database::set_lock_watchdog(std::shared_ptr<LockWatchdog> watchdog) const {
  shared_->watchdog.store(std::move(watchdog));
}

Result<ConnGuard> Database::conn(std::source_location location) const {
  const auto start = Clock::now();
  while (!shared_->mutex.try_lock()) {
    if (Clock::now() - start < kGiveUpAfter) {
      std::this_thread::sleep_for(kRetryInterval);
      continue;
    }
    const std::int64_t waited = whole_ms_since(start);
    const std::string where = format_location(location);
    if (auto watchdog = shared_->watchdog.load(); watchdog && watchdog->enabled())
      watchdog->report_slow_lock(waited, location);
    log::target("app_lib::database")
        ->log(spdlog::source_loc{location.file_name(), static_cast<int>(location.line()), location.function_name()},
              spdlog::level::err,
              "database lock acquisition timed out after {}ms at {}; returning SQLITE_BUSY to keep the POS responsive",
              waited, where);
    return std::unexpected(sqlite_error_with_message(
        SQLITE_BUSY, fmt::format("Database is busy (lock wait exceeded {}ms at {})", waited, where)));
  }
  if (shared_->poisoned) {
    shared_->mutex.unlock();
    return std::unexpected(sqlite_error_with_message(SQLITE_BUSY, "Database mutex poisoned"));
  }
  ConnGuard guard(shared_);
  if (auto watchdog = shared_->watchdog.load(); watchdog && watchdog->enabled()) {
    if (const std::int64_t waited = whole_ms_since(start); waited >= kSlowWaitMs)
      watchdog->report_slow_lock(waited, location);
    watchdog->note_lock_acquired(location);
  }
  return guard;
}

// ---- Opening ----------------------------------------------------------------------------

Result<Database> open_database(const std::filesystem::path& path, const SchemaInit& init) {
  const std::string& text = path.native();
  log::target("app_lib::database")->info("Opening database at: {}", debug_quoted(text));

  // A failure here shows up as SQLite's own failure to open the file.
  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);

  if (text.find('\0') != std::string::npos || utf8_error(text))
    return std::unexpected(invalid_path_error(text));

  auto connection = TRY(Connection::open(text, kOpenFlags, kBusyTimeoutMs));
  TRY(conn_execute_batch(connection, kConnectionPragmas));

  Database database(std::move(connection));
  if (init) TRY(init(database));
  return database;
}

}  // namespace pos::db
