#include "accounts/sign_in.hpp"

#include <ctime>

#include "accounts/pin_check.hpp"
#include "accounts/pin_lockouts.hpp"
#include "accounts/roles.hpp"
#include "accounts/users_store.hpp"
#include "base/log.hpp"

namespace pos::accounts {
namespace {

std::string local_time_text(std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

Result<User> load_account(db::Database& db, std::int64_t user_id) {
  auto loaded = load_user(db, user_id);
  if (!loaded) return fail("Failed to load user: " + loaded.error().message, loaded.error().kind);
  if (!*loaded) return fail("User not found", ErrorKind::NotFound);
  return std::move(**loaded);
}

// The account, active and with a PIN, and the legacy context to check it with.
struct PinAccount {
  User user;
  std::string context;
};

Result<PinAccount> load_pin_account(db::Database& db, std::int64_t user_id) {
  auto user = TRY(load_account(db, user_id));
  if (!user.active) return fail("Inactive user cannot log in", ErrorKind::PermissionDenied);
  if (!user.pin || is_blank(*user.pin)) return fail("PIN is not configured for this user", ErrorKind::InvalidInput);
  auto guard = TRY(db.conn());
  return PinAccount{std::move(user), legacy_pin_context(*guard)};
}

Result<PinLockoutState> lockout_of(db::Database& db, std::int64_t user_id, std::chrono::system_clock::time_point now) {
  auto state = get_pin_lockout(db, user_id, now);
  if (!state) return fail("Failed to load PIN lockout state: " + state.error().message, state.error().kind);
  return *state;
}

Result<PinFailure> count_failure(db::Database& db, const User& user, std::chrono::system_clock::time_point now,
                                 const AlertSink& alert) {
  auto failure = record_pin_failure(db, *user.id, now);
  if (!failure) return fail("Failed to update PIN lockout state: " + failure.error().message, failure.error().kind);
  if (failure->failed_attempts >= 3 && alert) {
    alert(FailedLoginAlert{user.name, "POS Terminal", local_time_text(now), failure->failed_attempts});
  }
  if (failure->lock_seconds > 0) {
    log::target("app_lib")->info("PIN lockout for user {}: {} attempts, locked for {}s", *user.id,
                                 failure->failed_attempts, failure->lock_seconds);
  }
  return *failure;
}

Result<void> clear_failures(db::Database& db, std::int64_t user_id) {
  auto cleared = clear_pin_lockout(db, user_id);
  if (!cleared) return fail("Failed to clear PIN lockout state: " + cleared.error().message, cleared.error().kind);
  return {};
}

}  // namespace

Result<SignInOutcome> sign_in_with_pin(db::Database& db, std::int64_t user_id, std::string_view pin,
                                       std::chrono::system_clock::time_point now, const AlertSink& alert) {
  auto [user, context] = TRY(load_pin_account(db, user_id));
  const auto state = TRY(lockout_of(db, user_id, now));
  if (state.locked_seconds > 0) return SignInOutcome{pin_status_of(state), std::nullopt};

  if (!TRY(verify_pin_hash(pin, *user.pin, user_id, context))) {
    const auto failure = TRY(count_failure(db, user, now, alert));
    const bool locked = failure.lock_seconds > 0;
    return SignInOutcome{PinStatus{.valid = false,
                                   .locked = locked,
                                   .locked_seconds = failure.lock_seconds,
                                   .failed_attempts = failure.failed_attempts,
                                   .attempts_remaining = locked ? 0 : attempts_remaining_for(failure.failed_attempts),
                                   .needs_migration = false},
                         std::nullopt};
  }

  TRY(clear_failures(db, user_id));
  const bool legacy = !looks_like_argon2(*user.pin);
  const std::int32_t length = pin_character_count(pin);
  if (legacy || user.pin_length != length) {
    User copy = user;
    if (legacy) copy.pin = TRY(hash_pin_argon2(pin));
    copy.pin_length = length;
    auto saved = update_user_record(db, copy, user.name, now);
    if (!saved) return fail("Failed to migrate PIN hash: " + saved.error().message, saved.error().kind);
    user = std::move(copy);
  }
  return SignInOutcome{PinStatus{.valid = true,
                                 .locked = false,
                                 .locked_seconds = 0,
                                 .failed_attempts = 0,
                                 .attempts_remaining = kPinAttemptsPerTier,
                                 .needs_migration = legacy},
                       std::move(user)};
}

Result<bool> check_account_pin(db::Database& db, std::int64_t user_id, std::string_view pin,
                               std::chrono::system_clock::time_point now, const AlertSink& alert) {
  auto [user, context] = TRY(load_pin_account(db, user_id));
  const auto state = TRY(lockout_of(db, user_id, now));
  if (state.locked_seconds > 0) {
    return fail(std::string(kPinLockedPrefix) + std::to_string(state.locked_seconds) + " seconds",
                ErrorKind::PermissionDenied);
  }
  if (TRY(verify_pin_hash(pin, *user.pin, user_id, context))) {
    TRY(clear_failures(db, user_id));
    return true;
  }
  TRY(count_failure(db, user, now, alert));
  return false;
}

Result<User> pinless_sign_in_account(db::Database& db, std::int64_t user_id) {
  auto user = TRY(load_account(db, user_id));
  if (!user.active) return fail("Inactive user cannot log in", ErrorKind::PermissionDenied);
  if ((user.pin && !is_blank(*user.pin)) || user.role == kAdminRole) {
    return fail("PIN verification is required for this user", ErrorKind::PermissionDenied);
  }
  return user;
}

}  // namespace pos::accounts
