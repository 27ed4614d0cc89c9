#include "pharmacy/pin_attempts.hpp"

#include <string>

#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::pharmacy {
namespace {

constexpr std::string_view kCreate = R"sql(
CREATE TABLE IF NOT EXISTS pharmacist_pin_attempts (
    licence_key TEXT PRIMARY KEY,
    failures INTEGER NOT NULL,
    last_failure_utc_ms INTEGER NOT NULL
)
)sql";
constexpr std::string_view kRead =
    "SELECT failures, last_failure_utc_ms FROM pharmacist_pin_attempts WHERE licence_key = ?1";
constexpr std::string_view kRestamp =
    "UPDATE pharmacist_pin_attempts SET last_failure_utc_ms = ?2 WHERE licence_key = ?1";
constexpr std::string_view kCount = R"sql(
INSERT INTO pharmacist_pin_attempts (licence_key, failures, last_failure_utc_ms) VALUES (?1, 1, ?2)
ON CONFLICT(licence_key) DO UPDATE SET
    failures = CASE WHEN ?2 - last_failure_utc_ms >= ?3 THEN 1 ELSE MIN(failures + 1, 4294967295) END,
    last_failure_utc_ms = ?2
)sql";
// Entries a minute old are as good as absent.
constexpr std::string_view kPrune =
    "DELETE FROM pharmacist_pin_attempts WHERE last_failure_utc_ms <= ?1 - ?2 AND licence_key != ?3";
constexpr std::string_view kClear = "DELETE FROM pharmacist_pin_attempts WHERE licence_key = ?1";

std::int64_t utc_ms(std::chrono::system_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

constexpr std::int64_t kWindowMs = std::chrono::milliseconds(kPinLockWindow).count();

}  // namespace

Result<void> ensure_pin_attempts_table(db::Connection& connection) {
  TRY(db::conn_execute_no_params(connection, kCreate));
  return {};
}

Result<bool> pin_attempts_locked(db::Connection& connection, std::string_view key,
                                 std::chrono::system_clock::time_point now) {
  struct Entry {
    std::int64_t failures;
    std::int64_t last_ms;
  };
  const auto entry = TRY(db::query_optional_row(connection, kRead, {std::string(key)}, [](const db::Row& row) -> Result<Entry> {
    return Entry{TRY(row.get_int64(0)), TRY(row.get_int64(1))};
  }));
  if (!entry) return false;
  const std::int64_t now_ms = utc_ms(now);
  std::int64_t last_ms = entry->last_ms;
  if (last_ms > now_ms) {
    TRY(db::conn_execute(connection, kRestamp, {std::string(key), now_ms}));
    last_ms = now_ms;
  }
  return entry->failures >= kPinFailureLimit && now_ms - last_ms < kWindowMs;
}

Result<void> count_pin_failure(db::Connection& connection, std::string_view key,
                               std::chrono::system_clock::time_point now) {
  const std::int64_t now_ms = utc_ms(now);
  // One commit for both, so the lock is held for one sync of the file.
  auto savepoint = TRY(db::Savepoint::begin(connection, "pin_failure"));
  TRY(db::conn_execute(connection, kCount, {std::string(key), now_ms, kWindowMs}));
  TRY(db::conn_execute(connection, kPrune, {now_ms, kWindowMs, std::string(key)}));
  return savepoint.release();
}

Result<void> clear_pin_failures(db::Connection& connection, std::string_view key) {
  TRY(db::conn_execute(connection, kClear, {std::string(key)}));
  return {};
}

}  // namespace pos::pharmacy
