// The recovery key: kept only as an Argon2 hash in the setting "recovery_key";
// whoever holds the key can give an account a new PIN. Wrong keys are counted
// in "recovery_key_lockout", so the key cannot be guessed without limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/records.hpp"
#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::accounts {

inline constexpr std::string_view kRecoveryKeyKey = "recovery_key";
inline constexpr std::string_view kRecoveryKeyLockoutKey = "recovery_key_lockout";
inline constexpr std::int64_t kRecoveryKeyMaxAttempts = 5;
inline constexpr std::int64_t kRecoveryKeyLockoutSeconds = 60;
inline constexpr std::string_view kRecoveryLockedPrefix = "Too many invalid recovery keys. Try again in ";

Result<std::optional<std::string>> get_recovery_key_setting(db::Database& db);

// Stores the hash and writes "owner.recovery_key_rotated" in one transaction.
// A text that is no Argon2id PHC string is taken as the key itself and hashed.
Result<void> db_save_recovery_key(db::Database& db, std::string_view key, std::string_view actor,
                                  std::chrono::system_clock::time_point now);

// True or false against an Argon2 PHC string ("Parse error: ..." for one that
// does not parse); any other stored text answers false after a warning.
Result<bool> verify_recovery_key_hash(std::string_view key, std::string_view stored);

// Checks `key` against the stored hash under the attempt limit: refused while
// a lock runs; the fifth wrong key in a row locks for 60 seconds; a right key
// resets the count. "Recovery is not configured" without a stored hash.
Result<bool> check_recovery_key(db::Database& db, std::string_view key, std::chrono::system_clock::time_point now);

// Gives account `user_id` a new PIN with the recovery key and clears its
// lock-out; answers the updated account, for the caller to sign in.
Result<User> reset_pin_with_recovery(db::Database& db, std::int64_t user_id, std::string_view recovery_key,
                                     std::string_view new_pin, std::chrono::system_clock::time_point now);

}  // namespace pos::accounts
