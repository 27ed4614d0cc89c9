// Failed pharmacist PIN attempts per licence key (side table
// `pharmacist_pin_attempts`). The count is stored, so a restart of the
// program does not hand out a fresh set of guesses.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::pharmacy {

inline constexpr std::int64_t kPinFailureLimit = 5;
inline constexpr std::chrono::seconds kPinLockWindow{60};

Result<void> ensure_pin_attempts_table(db::Connection& connection);

// True when the key has 5 or more failures, the last less than 60 s ago. A
// last failure stamped in the future (the clock was set back) is taken as
// happening now, so a clock change never locks a key for longer than a minute.
Result<bool> pin_attempts_locked(db::Connection& connection, std::string_view key,
                                 std::chrono::system_clock::time_point now);

// Counts one failure: the first after a quiet minute starts again at 1.
Result<void> count_pin_failure(db::Connection& connection, std::string_view key,
                               std::chrono::system_clock::time_point now);

Result<void> clear_pin_failures(db::Connection& connection, std::string_view key);

}  // namespace pos::pharmacy
