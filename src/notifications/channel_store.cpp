#include "notifications/channel_store.hpp"

#include <algorithm>
#include <cctype>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::notifications {
namespace {

constexpr std::string_view kColumns =
    "id, kind, label, status, chat_id, bot_username, verification_pin, last_update_id, created_at, verified_at, "
    "last_error, failure_count, permissions, snoozed_until, last_message_sent_at, last_error_at, last_error_message, "
    "language, role";

std::string select_sql(std::string_view extra, std::string_view tail) {
  std::string sql = "SELECT ";
  sql += kColumns;
  sql += extra;
  sql += " FROM notification_channels ";
  sql += tail;
  return sql;
}

std::string first_chars(std::string_view text, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == count) return std::string(text.substr(0, i));
    ++chars;
  }
  return std::string(text);
}

Result<void> changed_one(std::int64_t changed) {
  if (changed == 0) return fail(std::string(kChannelNotFound), ErrorKind::NotFound);
  return {};
}

}  // namespace

Result<CreatedChannel> create_channel(const db::Database& db, const SealingKey& key, std::string_view label,
                                      const std::optional<std::string>& bot_username, std::string_view token,
                                      std::optional<BotRole> role) {
  const std::string normalized = normalize_channel_label(label);
  if (normalized.empty()) return fail("Label cannot be empty", ErrorKind::InvalidInput);
  const std::string_view trimmed = db::trim_unicode(token);
  if (trimmed.empty()) return fail("Token cannot be empty", ErrorKind::InvalidInput);
  const std::string sealed = TRY(seal_secret(key.key, trimmed));
  CreatedChannel created{.id = 0, .pin = generate_verification_pin()};
  const std::string role_text(bot_role_text(role.value_or(BotRole::Owner)));
  std::optional<std::string> permissions;
  if (role) permissions = json_text_from_bot_permissions(role_default_permissions(*role));
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard,
                       "INSERT INTO notification_channels (kind, label, status, chat_id, bot_username, "
                       "verification_pin, encrypted_token, last_update_id, created_at, failure_count, role, "
                       "permissions) "
                       "VALUES ('telegram', ?1, 'pending_verification', NULL, ?2, ?3, ?4, 0, datetime('now'), 0, ?5, ?6)",
                       {normalized, bot_username ? db::Param(*bot_username) : db::Param(nullptr), created.pin, sealed,
                        role_text, permissions ? db::Param(*permissions) : db::Param(nullptr)}));
  created.id = db::last_insert_rowid(*guard);
  TRY(db::conn_execute(*guard,
                       "INSERT OR REPLACE INTO notification_channel_invites (channel_id, shared_at) "
                       "VALUES (?1, datetime('now'))",
                       {created.id}));
  return created;
}

Result<std::optional<NotificationChannel>> get_channel(const db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard, select_sql("", "WHERE id = ?1"), {id}, read_channel_row);
}

Result<std::optional<ChannelWithToken>> get_channel_with_token(const db::Database& db, const SealingKey& key,
                                                               std::int64_t id) {
  std::optional<std::pair<NotificationChannel, std::string>> row;
  {
    auto guard = TRY(db.conn());
    row = TRY(db::query_optional_row(*guard, select_sql(", encrypted_token", "WHERE id = ?1"), {id},
                                     [](const db::Row& r) -> Result<std::pair<NotificationChannel, std::string>> {
                                       auto channel = TRY(read_channel_row(r));
                                       const int at = TRY(r.column_index("encrypted_token"));
                                       return std::pair{std::move(channel), TRY(r.get_text(at))};
                                     }));
  }
  if (!row) return std::optional<ChannelWithToken>();
  std::string token = TRY(unseal_secret(key, row->second));
  return std::optional<ChannelWithToken>(ChannelWithToken{std::move(row->first), std::move(token)});
}

Result<std::vector<NotificationChannel>> list_channels(const db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, select_sql("", "ORDER BY id ASC"), {}, read_channel_row);
}

Result<std::int64_t> count_bot_channels(const db::Database& db, std::string_view bot_username) {
  auto guard = TRY(db.conn());
  return db::query_row(*guard, "SELECT COUNT(*) FROM notification_channels WHERE bot_username = ?1", {bot_username},
                       db::read_int64);
}

Result<void> rename_channel(const db::Database& db, std::int64_t id, std::string_view label) {
  const std::string normalized = normalize_channel_label(label);
  if (normalized.empty()) return fail("Label cannot be empty", ErrorKind::InvalidInput);
  auto guard = TRY(db.conn());
  return changed_one(TRY(db::conn_execute(*guard, "UPDATE notification_channels SET label = ?1 WHERE id = ?2",
                                          {normalized, id})));
}

Result<void> set_channel_language(const db::Database& db, std::int64_t id, const std::optional<std::string>& language) {
  std::optional<std::string> code;
  if (language) {
    std::string c(db::trim_unicode(*language));
    std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return ch < 0x80 ? std::tolower(ch) : ch; });
    if (c != "en" && c != "fr" && c != "ar" && c != "es")
      return fail("Unsupported language (use en, fr or ar)", ErrorKind::InvalidInput);
    code = std::move(c);
  }
  auto guard = TRY(db.conn());
  return changed_one(TRY(db::conn_execute(*guard, "UPDATE notification_channels SET language = ?1 WHERE id = ?2",
                                          {code ? db::Param(*code) : db::Param(nullptr), id})));
}

Result<void> set_channel_enabled(const db::Database& db, std::int64_t id, bool enabled) {
  auto guard = TRY(db.conn());
  if (!enabled) {
    return changed_one(
        TRY(db::conn_execute(*guard, "UPDATE notification_channels SET status = 'disabled' WHERE id = ?1", {id})));
  }
  auto chat = db::query_row(*guard, "SELECT chat_id FROM notification_channels WHERE id = ?1", {id},
                            [](const db::Row& r) { return r.get_optional_text(0); });
  if (!chat) return std::unexpected(chat.error());  // no row: "Query returned no rows"
  const std::string_view status = *chat ? "active" : "pending_verification";
  TRY(db::conn_execute(*guard, "UPDATE notification_channels SET status = ?1 WHERE id = ?2", {status, id}));
  return {};
}

Result<void> set_channel_permissions(const db::Database& db, std::int64_t id,
                                     const std::optional<BotPermissions>& permissions) {
  std::optional<std::string> text;
  if (permissions) text = json_text_from_bot_permissions(*permissions);
  auto guard = TRY(db.conn());
  return changed_one(TRY(db::conn_execute(*guard, "UPDATE notification_channels SET permissions = ?1 WHERE id = ?2",
                                          {text ? db::Param(*text) : db::Param(nullptr), id})));
}

Result<BotPermissions> set_channel_role(const db::Database& db, std::int64_t id, BotRole role) {
  const BotPermissions defaults = role_default_permissions(role);
  const std::string text = json_text_from_bot_permissions(defaults);
  auto guard = TRY(db.conn());
  TRY(changed_one(TRY(db::conn_execute(
      *guard, "UPDATE notification_channels SET role = ?1, permissions = ?2 WHERE id = ?3",
      {bot_role_text(role), text, id}))));
  return defaults;
}

Result<std::string> reset_channel_verification(const db::Database& db, std::int64_t id) {
  std::string pin = generate_verification_pin();
  auto guard = TRY(db.conn());
  TRY(changed_one(TRY(db::conn_execute(*guard,
                                       "UPDATE notification_channels SET verification_pin = ?1, "
                                       "status = 'pending_verification', chat_id = NULL, verified_at = NULL, "
                                       "last_error = NULL, failure_count = 0 WHERE id = ?2",
                                       {pin, id}))));
  TRY(db::conn_execute(*guard,
                       "INSERT OR REPLACE INTO notification_channel_invites (channel_id, shared_at) "
                       "VALUES (?1, datetime('now'))",
                       {id}));
  return pin;
}

Result<void> activate_channel(const db::Database& db, std::int64_t id, std::string_view chat_id) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard,
                       "UPDATE notification_channels SET status = 'active', chat_id = ?1, verification_pin = NULL, "
                       "verified_at = datetime('now'), last_error = NULL, failure_count = 0 WHERE id = ?2",
                       {chat_id, id}));
  return {};
}

Result<void> delete_channel(const db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  TRY(changed_one(TRY(db::conn_execute(*guard, "DELETE FROM notification_channels WHERE id = ?1", {id}))));
  TRY(db::conn_execute(*guard, "DELETE FROM notification_channel_invites WHERE channel_id = ?1", {id}));
  return {};
}

Result<void> set_channel_snooze(const db::Database& db, std::int64_t id, std::optional<std::int64_t> until) {
  auto guard = TRY(db.conn());
  return changed_one(TRY(db::conn_execute(*guard, "UPDATE notification_channels SET snoozed_until = ?1 WHERE id = ?2",
                                          {until ? db::Param(*until) : db::Param(nullptr), id})));
}

void record_channel_failure(const db::Database& db, std::int64_t id, std::string_view error, std::int64_t now_unix) {
  auto guard = db.conn();
  if (!guard) return;
  (void)db::conn_execute(**guard,
                         "UPDATE notification_channels SET last_error = ?1, last_error_at = ?2, "
                         "last_error_message = ?3, failure_count = COALESCE(failure_count, 0) + 1, "
                         "status = CASE WHEN COALESCE(failure_count, 0) >= 9 THEN 'errored' ELSE status END "
                         "WHERE id = ?4",
                         {first_chars(error, 500), now_unix, first_chars(error, 200), id});
}

void record_channel_success(const db::Database& db, std::int64_t id, std::int64_t now_unix) {
  auto guard = db.conn();
  if (!guard) return;
  (void)db::conn_execute(**guard,
                         "UPDATE notification_channels SET last_error = NULL, last_message_sent_at = ?1, "
                         "failure_count = 0 WHERE id = ?2",
                         {now_unix, id});
}

Result<void> mark_channels_key_lost(const db::Database& db) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard,
                       "UPDATE notification_channels SET status = 'errored', "
                       "last_error = 'Encryption key lost - please delete and re-add this bot token', "
                       "failure_count = 99 WHERE status IN ('active', 'pending_verification')",
                       {}));
  return {};
}

Result<void> ensure_channel_invites_table(db::Connection& connection) {
  return db::conn_execute_batch(connection,
                                "CREATE TABLE IF NOT EXISTS notification_channel_invites ("
                                "channel_id INTEGER PRIMARY KEY, "
                                "shared_at TEXT NOT NULL)");
}

Result<void> note_invite_shared(const db::Database& db, std::int64_t channel_id) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard,
                       "INSERT OR REPLACE INTO notification_channel_invites (channel_id, shared_at) "
                       "VALUES (?1, datetime('now'))",
                       {channel_id}));
  return {};
}

namespace {
constexpr std::string_view kStaleWhere =
    "FROM notification_channels c LEFT JOIN notification_channel_invites i ON i.channel_id = c.id "
    "WHERE c.status = 'pending_verification' AND c.verified_at IS NULL "
    "AND datetime(COALESCE(i.shared_at, c.created_at)) < datetime('now', '-1 day')";
}

Result<std::vector<std::int64_t>> stale_pending_channel_ids(const db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, "SELECT c.id " + std::string(kStaleWhere) + " ORDER BY c.id", {}, db::read_int64);
}

Result<std::int64_t> delete_stale_pending_channels(const db::Database& db) {
  auto guard = TRY(db.conn());
  const std::int64_t deleted = TRY(db::conn_execute(
      *guard, "DELETE FROM notification_channels WHERE id IN (SELECT c.id " + std::string(kStaleWhere) + ")", {}));
  TRY(db::conn_execute(*guard,
                       "DELETE FROM notification_channel_invites WHERE channel_id NOT IN "
                       "(SELECT id FROM notification_channels)",
                       {}));
  return deleted;
}

}  // namespace pos::notifications
