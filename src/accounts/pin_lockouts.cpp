#include "accounts/pin_lockouts.hpp"

#include <algorithm>

#include "accounts/time_parse.hpp"
#include "base/time_text.hpp"
#include "db/statement.hpp"

namespace pos::accounts {
namespace {

constexpr std::string_view kSelectLockout =
    "SELECT failed_attempts, locked_until FROM pin_lockouts WHERE user_id = ?1";
constexpr std::string_view kCountFailure = R"sql(
INSERT INTO pin_lockouts (user_id, failed_attempts, locked_until, updated_at) VALUES (?1, 1, NULL, ?2)
ON CONFLICT(user_id) DO UPDATE SET failed_attempts = failed_attempts + 1, updated_at = excluded.updated_at
)sql";
constexpr std::string_view kSelectCount = "SELECT failed_attempts FROM pin_lockouts WHERE user_id = ?1";
constexpr std::string_view kSetLockedUntil = "UPDATE pin_lockouts SET locked_until = ?1 WHERE user_id = ?2";
constexpr std::string_view kDeleteLockout = "DELETE FROM pin_lockouts WHERE user_id = ?1";

struct StoredLockout {
  std::int64_t failed_attempts = 0;
  std::optional<std::string> locked_until;
};

std::uint32_t clamp_count(std::int64_t stored) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(stored, 0, UINT32_MAX));
}

}  // namespace

std::int64_t lock_seconds_for(std::uint32_t n) {
  if (n < 5) return 0;
  if (n < 10) return 30;
  if (n < 15) return 300;
  return 1800;
}

std::uint32_t attempts_remaining_for(std::uint32_t n) {
  if (n < 5) return 5 - n;
  if (n < 10) return 10 - n;
  if (n < 15) return 15 - n;
  return 1;
}

Result<PinLockoutState> get_pin_lockout(db::Database& db, std::int64_t user_id,
                                        std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto row = TRY(db::query_optional_row(*guard, kSelectLockout, {user_id}, [](const db::Row& r) -> Result<StoredLockout> {
    return StoredLockout{TRY(r.get_int64(0)), TRY(r.get_optional_text(1))};
  }));
  if (!row) return PinLockoutState{};
  PinLockoutState state{clamp_count(row->failed_attempts), 0};
  if (row->locked_until) {
    if (auto until = parse_rfc3339(*row->locked_until); until && *until > now) {
      state.locked_seconds = whole_seconds_until(now, *until) + 1;
    }
  }
  return state;
}

Result<PinFailure> record_pin_failure(db::Database& db, std::int64_t user_id, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  TRY(db::conn_execute(connection, kCountFailure, {user_id, rfc3339_utc(now)}));
  const auto n = clamp_count(TRY(db::query_row(connection, kSelectCount, {user_id}, db::read_int64)));
  const auto lock = lock_seconds_for(n);
  if (lock > 0) {
    TRY(db::conn_execute(connection, kSetLockedUntil, {rfc3339_utc(now + std::chrono::seconds(lock)), user_id}));
  }
  return PinFailure{n, lock};
}

Result<void> clear_pin_lockout(db::Database& db, std::int64_t user_id) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard, kDeleteLockout, {user_id}));
  return {};
}

PinStatus pin_status_of(const PinLockoutState& state) {
  const bool locked = state.locked_seconds > 0;
  return PinStatus{.valid = false,
                   .locked = locked,
                   .locked_seconds = state.locked_seconds,
                   .failed_attempts = state.failed_attempts,
                   .attempts_remaining = locked ? 0 : attempts_remaining_for(state.failed_attempts),
                   .needs_migration = false};
}

}  // namespace pos::accounts
