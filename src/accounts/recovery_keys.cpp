#include "accounts/recovery_keys.hpp"

#include "accounts/audit_log_store.hpp"
#include "accounts/pin_check.hpp"
#include "accounts/pin_hash.hpp"
#include "accounts/pin_lockouts.hpp"
#include "accounts/users_store.hpp"
#include "base/log.hpp"
#include "db/settings.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"

namespace pos::accounts {
namespace {

constexpr std::string_view kReadKey = "SELECT value FROM settings WHERE key = 'recovery_key'";
constexpr std::string_view kSaveKey = "INSERT OR REPLACE INTO settings (key, value) VALUES ('recovery_key', ?1)";

// The limiter's state in the form the sign-in screen reads:
// {"attempts": n, "lockedUntil": unix ms or null}.
struct Limit {
  std::int64_t attempts = 0;
  std::optional<std::int64_t> locked_until_ms;
};

std::int64_t unix_ms(std::chrono::system_clock::time_point now) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

Limit read_limit(db::Database& db) {
  Limit out;
  auto text = db::read_setting(db, kRecoveryKeyLockoutKey);
  if (!text || !*text) return out;
  auto value = json::parse_json_value_text(**text);
  if (!value || !value->is_object()) return out;
  if (const auto* attempts = value->get("attempts")) out.attempts = attempts->get_i64().value_or(0);
  if (const auto* until = value->get("lockedUntil")) out.locked_until_ms = until->get_i64();
  return out;
}

Result<void> write_limit(db::Database& db, const Limit& limit) {
  const auto value = json::Value::object(
      {{"attempts", limit.attempts},
       {"lockedUntil", limit.locked_until_ms ? json::Value(*limit.locked_until_ms) : json::Value()}});
  return db::write_setting(db, kRecoveryKeyLockoutKey, json::json_value_to_text(value));
}

}  // namespace

Result<std::optional<std::string>> get_recovery_key_setting(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard, kReadKey, {}, db::read_text);
}

Result<void> db_save_recovery_key(db::Database& db, std::string_view key, std::string_view actor,
                                  std::chrono::system_clock::time_point now) {
  auto prepared = TRY(prepare_pin_for_storage(std::string(key)));
  if (!prepared) return fail("Recovery key must not be empty", ErrorKind::InvalidInput);
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto tx = TRY(db::Transaction::immediate(connection));
  TRY(db::conn_execute(connection, kSaveKey, {prepared->phc}));
  TRY(add_audit_entry_on(
      connection, audit_entry_id("audit-rkey-rotated-", now, RandomPart::Hex8),
      AuditRow{.action = "owner.recovery_key_rotated",
               .user = std::string(actor),
               .details =
                   "Recovery key rotated; plaintext displayed once on the requesting session and never persisted "
                   "server-side",
               .entity_type = "system",
               .entity_id = "recovery_key",
               .severity = "high"},
      now));
  return tx.commit();
}

Result<bool> verify_recovery_key_hash(std::string_view key, std::string_view stored) {
  if (looks_like_argon2(stored)) {
    TRY(check_argon2_phc(stored));
    return verify_secret_argon2(key, std::string(stored));
  }
  log::target("app_lib")->warn(
      "Rejected plaintext recovery key verification attempt \u2014 stored value is not an argon2 hash");
  return false;
}

Result<bool> check_recovery_key(db::Database& db, std::string_view key, std::chrono::system_clock::time_point now) {
  Limit limit = read_limit(db);
  const std::int64_t now_ms = unix_ms(now);
  if (limit.locked_until_ms && *limit.locked_until_ms > now_ms) {
    const std::int64_t seconds = (*limit.locked_until_ms - now_ms + 999) / 1000;
    return fail(std::string(kRecoveryLockedPrefix) + std::to_string(seconds) + " seconds", ErrorKind::PermissionDenied);
  }
  auto stored = get_recovery_key_setting(db);
  if (!stored) return fail("Failed to load recovery key: " + stored.error().message, stored.error().kind);
  if (!*stored) return fail("Recovery is not configured", ErrorKind::NotFound);
  const bool matches = TRY(verify_recovery_key_hash(key, **stored));
  if (matches) {
    if (limit.attempts != 0 || limit.locked_until_ms) TRY(write_limit(db, Limit{}));
    return true;
  }
  limit.attempts += 1;
  limit.locked_until_ms.reset();
  if (limit.attempts >= kRecoveryKeyMaxAttempts) {
    limit = Limit{0, now_ms + kRecoveryKeyLockoutSeconds * 1000};
  }
  // An unrecorded wrong key would lift the limit: the write must succeed.
  TRY(write_limit(db, limit));
  return false;
}

Result<User> reset_pin_with_recovery(db::Database& db, std::int64_t user_id, std::string_view recovery_key,
                                     std::string_view new_pin, std::chrono::system_clock::time_point now) {
  if (new_pin.size() < 4) return fail("PIN must be at least 4 digits", ErrorKind::InvalidInput);
  auto loaded = load_user(db, user_id);
  if (!loaded) return fail("Failed to load user: " + loaded.error().message, loaded.error().kind);
  if (!*loaded) return fail("User not found", ErrorKind::NotFound);
  User user = std::move(**loaded);
  if (!user.active) return fail("Inactive user cannot reset PIN", ErrorKind::PermissionDenied);
  if (!TRY(check_recovery_key(db, recovery_key, now))) return fail("Invalid recovery key", ErrorKind::PermissionDenied);

  user.pin = TRY(hash_pin_argon2(new_pin));
  user.pin_length = pin_character_count(new_pin);
  auto saved = update_user_record(db, user, user.name, now);
  if (!saved) return fail("Failed to update PIN: " + saved.error().message, saved.error().kind);
  auto cleared = clear_pin_lockout(db, user_id);
  if (!cleared) return fail("Failed to clear PIN lockout state: " + cleared.error().message, cleared.error().kind);
  return user;
}

}  // namespace pos::accounts
