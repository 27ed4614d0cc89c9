// v26 to v30: the notification system's storage (Telegram channels, rules per
// event type, the outbox, templates per language) and the later per-channel
// columns and default settings.
#include "base/log.hpp"
#include "schema/migrations/v026_v049.hpp"
#include "db/schema_steps.hpp"

namespace pos::db {
namespace {

constexpr std::string_view kChannelsTable = R"(CREATE TABLE IF NOT EXISTS notification_channels (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    kind TEXT NOT NULL DEFAULT 'telegram',
    label TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending_verification',
    chat_id TEXT,
    bot_username TEXT,
    verification_pin TEXT,
    encrypted_token TEXT NOT NULL,
    last_update_id INTEGER NOT NULL DEFAULT 0,
    created_at TIMESTAMP NOT NULL DEFAULT (datetime('now')),
    verified_at TIMESTAMP,
    last_error TEXT,
    failure_count INTEGER NOT NULL DEFAULT 0
))";

constexpr std::string_view kRulesTable = R"(CREATE TABLE IF NOT EXISTS notification_rules (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    channel_id INTEGER NOT NULL REFERENCES notification_channels(id) ON DELETE CASCADE,
    event_type TEXT NOT NULL,
    enabled INTEGER NOT NULL DEFAULT 1,
    min_amount_cents INTEGER NOT NULL DEFAULT 0,
    quiet_hours_start INTEGER,
    quiet_hours_end INTEGER,
    dedupe_window_seconds INTEGER NOT NULL DEFAULT 86400,
    language TEXT NOT NULL DEFAULT 'en',
    template_override TEXT,
    created_at TIMESTAMP NOT NULL DEFAULT (datetime('now')),
    updated_at TIMESTAMP NOT NULL DEFAULT (datetime('now')),
    UNIQUE (channel_id, event_type)
))";

constexpr std::string_view kOutboxTable = R"(CREATE TABLE IF NOT EXISTS notification_outbox (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    channel_id INTEGER NOT NULL REFERENCES notification_channels(id) ON DELETE CASCADE,
    event_type TEXT NOT NULL,
    dedupe_key TEXT NOT NULL DEFAULT '',
    body TEXT NOT NULL,
    parse_mode TEXT NOT NULL DEFAULT 'HTML',
    disable_preview INTEGER NOT NULL DEFAULT 1,
    status TEXT NOT NULL DEFAULT 'pending',
    attempts INTEGER NOT NULL DEFAULT 0,
    next_retry_at TIMESTAMP,
    last_error TEXT,
    created_at TIMESTAMP NOT NULL DEFAULT (datetime('now')),
    sent_at TIMESTAMP
))";

constexpr std::string_view kTemplatesTable = R"(CREATE TABLE IF NOT EXISTS notification_templates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    event_type TEXT NOT NULL,
    language TEXT NOT NULL DEFAULT 'en',
    body TEXT NOT NULL,
    updated_at TIMESTAMP NOT NULL DEFAULT (datetime('now')),
    UNIQUE (event_type, language)
))";

std::shared_ptr<spdlog::logger> logger() { return log::target("app_lib::database"); }

// The later channel columns are added only when the probe finds them
// missing; a probe that cannot read the table stops the migration rather
// than letting a blind ADD COLUMN fail on a column that is there.
Result<void> add_channel_column(Connection& c, std::string_view column, std::string_view definition) {
  return add_column_if_missing(c, "notification_channels", column, definition);
}

}  // namespace

Result<void> migration_v26(Connection& c) {
  TRY(run_required(c, kChannelsTable));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_notification_channels_status ON notification_channels(status)"));
  TRY(run_required(c, kRulesTable));
  TRY(run_tolerant(c,
                   "CREATE INDEX IF NOT EXISTS idx_notification_rules_event ON notification_rules(event_type, enabled)"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_notification_rules_channel ON notification_rules(channel_id)"));
  TRY(run_required(c, kOutboxTable));
  TRY(run_tolerant(
      c, "CREATE INDEX IF NOT EXISTS idx_notification_outbox_due ON notification_outbox(status, next_retry_at)"));
  TRY(run_tolerant(
      c, "CREATE INDEX IF NOT EXISTS idx_notification_outbox_channel ON notification_outbox(channel_id, status)"));
  TRY(run_tolerant(c,
                   "CREATE INDEX IF NOT EXISTS idx_notification_outbox_dedupe "
                   "ON notification_outbox(channel_id, dedupe_key, created_at)"));
  TRY(run_required(c, kTemplatesTable));
  logger()->info("Added Telegram push notifications: channels, rules, outbox, templates");
  return {};
}

Result<void> migration_v27(Connection& c) {
  TRY(add_channel_column(c, "permissions", "TEXT"));
  logger()->info("Added per-channel Telegram bot permissions column");
  return {};
}

Result<void> migration_v28(Connection& c) {
  TRY(add_channel_column(c, "daily_summary_hour", "INTEGER"));
  logger()->info("Added per-channel daily_summary_hour column");
  return {};
}

Result<void> migration_v29(Connection& c) {
  TRY(add_channel_column(c, "snoozed_until", "INTEGER"));
  TRY(add_channel_column(c, "last_message_sent_at", "INTEGER"));
  TRY(add_channel_column(c, "last_error_at", "INTEGER"));
  TRY(add_channel_column(c, "last_error_message", "TEXT"));
  // A shop's own thresholds are kept.
  TRY(run_required(c,
                   "INSERT OR IGNORE INTO settings (key, value) VALUES ('notif_large_discount_threshold_pct', '20')"));
  TRY(run_required(c,
                   "INSERT OR IGNORE INTO settings (key, value) VALUES ('notif_large_discount_threshold_amount', '0')"));
  logger()->info("Added notification snooze, health tracking columns and discount/void threshold settings");
  return {};
}

Result<void> migration_v30(Connection& c) {
  TRY(add_channel_column(c, "language", "TEXT"));
  TRY(run_required(c, "INSERT OR IGNORE INTO settings (key, value) VALUES ('notif_default_bot_language', 'en')"));
  logger()->info("Added per-channel bot menu language column and default-language setting");
  return {};
}

}  // namespace pos::db
