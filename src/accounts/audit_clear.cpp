#include "accounts/audit_clear.hpp"

#include <charconv>

#include "accounts/audit_log_store.hpp"
#include "accounts/pin_check.hpp"
#include "accounts/pin_hash.hpp"
#include "accounts/time_parse.hpp"
#include "accounts/users_store.hpp"
#include "base/log.hpp"
#include "base/time_text.hpp"
#include "db/settings.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"

namespace pos::accounts {
namespace {

constexpr std::string_view kCountRecent = "SELECT COUNT(*) FROM audit_log WHERE timestamp >= ?1";
constexpr std::string_view kPurgeOld = "DELETE FROM audit_log WHERE timestamp < ?1";
constexpr std::string_view kPurgeAll = "DELETE FROM audit_log";

std::int64_t parse_count(const std::optional<std::string>& text) {
  if (!text) return 0;
  std::int64_t value = 0;
  const char* end = text->data() + text->size();
  auto [ptr, ec] = std::from_chars(text->data(), end, value);
  if (ec != std::errc() || ptr != end) return 0;
  return value;
}

std::optional<std::string> quiet_read(db::Database& db, std::string_view key) {
  auto value = db::read_setting(db, key);
  return value ? *value : std::nullopt;
}

void audit_clear_denied(db::Database& db, const std::string& actor, std::string_view reason,
                        std::optional<std::int64_t> seconds, std::chrono::system_clock::time_point now) {
  const auto details = json::json_value_to_text(json::Value::object(
      {{"reason", json::Value(reason)}, {"seconds_until_unlock", seconds ? json::Value(*seconds) : json::Value()}}));
  auto written = db_add_audit_entry(db, audit_entry_id("audit-clear-denied-", now, RandomPart::Hex8),
                                    AuditRow{.action = "audit.clear_denied",
                                             .user = actor,
                                             .details = details,
                                             .entity_type = "audit_log",
                                             .severity = "high"},
                                    now);
  if (!written) {
    log::target("app_lib")->warn("Failed to write audit.clear_denied row for actor='{}': {}", actor,
                                 written.error().message);
  }
}

// Deletion, the lock-out reset of a forced clear and the "audit.cleared" row
// commit together: the log is never emptied without its record.
Result<AuditClearResult> purge_and_record(db::Database& db, const AuditActor& actor, bool force,
                                          std::chrono::system_clock::time_point now) {
  const std::string cutoff = rfc3339_utc(now - std::chrono::seconds(kAuditRetentionSeconds));
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto tx = TRY(db::Transaction::immediate(connection));
  const auto recent = TRY(db::query_row(connection, kCountRecent, {cutoff}, db::read_int64));
  const auto deleted = force ? TRY(db::conn_execute_no_params(connection, kPurgeAll))
                             : TRY(db::conn_execute(connection, kPurgeOld, {cutoff}));
  json::Value details;
  if (force) {
    TRY(db::write_setting_on(connection, kAuditClearAttemptsKey, "0"));
    TRY(db::write_setting_on(connection, kAuditClearLockoutKey, ""));
    details = json::Value::object({{"deleted", deleted}, {"force_recent", true}, {"retained_recent_at_call", recent}});
  } else {
    details = json::Value::object({{"deleted", deleted}, {"force_recent", false}, {"retained_recent", recent}});
  }
  TRY(add_audit_entry_on(connection,
                         audit_entry_id(force ? "audit-cleared-force-" : "audit-cleared-", now, RandomPart::Hex8),
                         AuditRow{.action = "audit.cleared",
                                  .user = actor.name,
                                  .details = json::json_value_to_text(details),
                                  .entity_type = "audit_log",
                                  .severity = "high"},
                         now));
  TRY(tx.commit());
  if (force) return AuditClearResult{deleted, 0, false};
  return AuditClearResult{deleted, recent, recent > 0};
}

}  // namespace

bool verify_audit_clear_pin(std::string_view pin, std::string_view stored, std::string_view context) {
  if (stored.size() <= 6) return false;
  if (stored.starts_with("$argon2")) {
    return check_argon2_phc(stored).has_value() && verify_secret_argon2(pin, std::string(stored));
  }
  if (looks_like_legacy_digest(stored)) return constant_time_eq(legacy_pin_digest(context, pin), stored);
  return false;
}

Result<AuditClearResult> clear_audit_log(db::Database& db, const AuditActor& actor, bool force_recent,
                                         const std::optional<std::string>& pin,
                                         std::chrono::system_clock::time_point now) {
  if (!force_recent) return purge_and_record(db, actor, false, now);
  if (!pin) return fail("pin_required_for_force_clear", ErrorKind::InvalidInput);

  if (auto until_text = quiet_read(db, kAuditClearLockoutKey)) {
    if (auto until = parse_rfc3339(*until_text); until && *until > now) {
      const auto remaining = whole_seconds_until(now, *until);
      audit_clear_denied(db, actor.name, "lockout_active", remaining, now);
      return fail("audit_clear_locked_out: try again in " + std::to_string(remaining) + " seconds",
                  ErrorKind::PermissionDenied);
    }
  }

  std::optional<User> account;
  std::string context;
  {
    auto guard = TRY(db.conn());
    account = TRY(load_user_on(*guard, actor.id));
    context = legacy_pin_context(*guard);
  }
  if (!account) return fail("actor_not_found", ErrorKind::NotFound);
  if (!account->pin) return fail("actor_has_no_pin", ErrorKind::InvalidInput);

  if (verify_audit_clear_pin(*pin, *account->pin, context)) return purge_and_record(db, actor, true, now);

  const std::int64_t attempts = parse_count(quiet_read(db, kAuditClearAttemptsKey)) + 1;
  // A failed write of the counter must not turn the refusal into anything else.
  (void)db::write_setting(db, kAuditClearAttemptsKey, std::to_string(attempts));
  if (attempts < kAuditClearMaxAttempts) {
    audit_clear_denied(db, actor.name, "wrong_pin", std::nullopt, now);
    return fail("audit_clear_pin_invalid (attempt " + std::to_string(attempts) + " of 3)",
                ErrorKind::PermissionDenied);
  }
  (void)db::write_setting(db, kAuditClearLockoutKey,
                          rfc3339_utc(now + std::chrono::seconds(kAuditClearLockoutSeconds)));
  (void)db::write_setting(db, kAuditClearAttemptsKey, "0");
  audit_clear_denied(db, actor.name, "third_pin_failure_locked_out", kAuditClearLockoutSeconds, now);
  return fail("audit_clear_too_many_attempts", ErrorKind::PermissionDenied);
}

}  // namespace pos::accounts
