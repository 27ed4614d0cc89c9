// Sign-in with a PIN, counted wrong PINs with growing lock-outs, the pinless
// sign-in, and the PIN check without sign-in. The session itself is written
// by the command layer with the account these answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/records.hpp"
#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::accounts {

// The security alert raised from the third wrong PIN on.
struct FailedLoginAlert {
  std::string username;
  std::string ip_or_device;  // "POS Terminal"
  std::string timestamp;     // local time, "%Y-%m-%d %H:%M:%S"
  std::uint32_t attempts = 0;
};
// Hands an alert to the notification service; never fails the caller.
using AlertSink = std::function<void(const FailedLoginAlert&)>;

struct SignInOutcome {
  PinStatus status;
  // The account as signed in (after any PIN rehash); set when status.valid.
  std::optional<User> user;
};

// Checks the PIN of `user_id` against its stored value, counting wrong PINs in
// `pin_lockouts` and answering locked without a check while a lock runs. A
// right PIN clears the count and replaces a legacy digest by an Argon2 hash.
Result<SignInOutcome> sign_in_with_pin(db::Database& db, std::int64_t user_id, std::string_view pin,
                                       std::chrono::system_clock::time_point now, const AlertSink& alert = {});

// A PIN check without sign-in (re-confirming the signed-in user, for example).
// Counted like a sign-in, and refused while the account is locked, so it can
// never serve as an unlimited guessing road.
inline constexpr std::string_view kPinLockedPrefix = "Too many incorrect PINs. Try again in ";
Result<bool> check_account_pin(db::Database& db, std::int64_t user_id, std::string_view pin,
                               std::chrono::system_clock::time_point now, const AlertSink& alert = {});

// The account a pinless sign-in may open: active, without a PIN, and not an
// administrator (whose account must always be opened with a PIN).
Result<User> pinless_sign_in_account(db::Database& db, std::int64_t user_id);

}  // namespace pos::accounts
