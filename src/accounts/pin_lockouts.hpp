// Wrong-PIN counting per account (table `pin_lockouts`). The state is stored,
// so a lock-out survives a restart of the program.
#pragma once

#include <chrono>
#include <cstdint>

#include "accounts/records.hpp"
#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::accounts {

inline constexpr std::uint32_t kPinAttemptsPerTier = 5;

struct PinLockoutState {
  std::uint32_t failed_attempts = 0;
  std::int64_t locked_seconds = 0;  // 0 when not locked
};

struct PinFailure {
  std::uint32_t failed_attempts = 0;
  std::int64_t lock_seconds = 0;  // 0, 30, 300 or 1800
};

Result<PinLockoutState> get_pin_lockout(db::Database& db, std::int64_t user_id,
                                        std::chrono::system_clock::time_point now);
// Counts one wrong PIN (one atomic upsert) and locks from the fifth on.
Result<PinFailure> record_pin_failure(db::Database& db, std::int64_t user_id,
                                      std::chrono::system_clock::time_point now);
Result<void> clear_pin_lockout(db::Database& db, std::int64_t user_id);

// The lock length for a failure count: 0 below 5, then 30 s, 300 s and 1800 s.
std::int64_t lock_seconds_for(std::uint32_t failed_attempts);
// Attempts left before the next lock, for an account that is not locked.
std::uint32_t attempts_remaining_for(std::uint32_t failed_attempts);

// The status the sign-in screen shows for a lock-out state.
PinStatus pin_status_of(const PinLockoutState& state);

}  // namespace pos::accounts
