// One notification channel: one Telegram chat served by one bot, as a row of
// `notification_channels`. The token is never part of the record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"
#include "notifications/bot_permissions.hpp"

namespace pos::notifications {

enum class ChannelKind { Telegram };
POS_ENUM(ChannelKind, variant(ChannelKind::Telegram, "telegram"));

enum class ChannelStatus { PendingVerification, Active, Disabled, Errored };
POS_ENUM(ChannelStatus,
         variant(ChannelStatus::PendingVerification, "pending_verification"),
         variant(ChannelStatus::Active, "active"),
         variant(ChannelStatus::Disabled, "disabled"),
         variant(ChannelStatus::Errored, "errored"));

// Stored status text: an unknown one reads as disabled.
ChannelStatus channel_status_from_stored(std::string_view text);
std::string_view channel_status_text(ChannelStatus status);

struct NotificationChannel {
  std::int64_t id = 0;
  ChannelKind kind = ChannelKind::Telegram;
  std::string label;
  ChannelStatus status = ChannelStatus::PendingVerification;
  std::optional<std::string> chat_id;
  std::optional<std::string> bot_username;
  std::optional<std::string> verification_pin;
  std::int64_t last_update_id = 0;
  std::string created_at;
  std::optional<std::string> verified_at;
  std::optional<std::string> last_error;
  std::int32_t failure_count = 0;
  std::optional<BotPermissions> permissions;
  std::optional<std::int64_t> snoozed_until;
  std::optional<std::int64_t> last_message_sent_at;
  std::optional<std::int64_t> last_error_at;
  std::optional<std::string> last_error_message;
  std::optional<std::string> language;
  BotRole role = BotRole::Cashier;
  // True when the permissions column held text that did not read: such a
  // channel is given no flag at all (see channel_effective_permissions).
  bool permissions_unreadable = false;

  friend bool operator==(const NotificationChannel&, const NotificationChannel&) = default;
};
POS_RECORD(NotificationChannel, "NotificationChannel",
           field("id", &NotificationChannel::id, required),
           field("kind", &NotificationChannel::kind, required),
           field("label", &NotificationChannel::label, required),
           field("status", &NotificationChannel::status, required),
           field("chat_id", &NotificationChannel::chat_id, optional),
           field("bot_username", &NotificationChannel::bot_username, optional),
           field("verification_pin", &NotificationChannel::verification_pin, optional),
           field("last_update_id", &NotificationChannel::last_update_id, required),
           field("created_at", &NotificationChannel::created_at, required),
           field("verified_at", &NotificationChannel::verified_at, optional),
           field("last_error", &NotificationChannel::last_error, optional),
           field("failure_count", &NotificationChannel::failure_count, required),
           field("permissions", &NotificationChannel::permissions, optional),
           field("snoozed_until", &NotificationChannel::snoozed_until, optional),
           field("last_message_sent_at", &NotificationChannel::last_message_sent_at, optional),
           field("last_error_at", &NotificationChannel::last_error_at, optional),
           field("last_error_message", &NotificationChannel::last_error_message, optional),
           field("language", &NotificationChannel::language, optional),
           field("role", &NotificationChannel::role, required));

// What applies to a channel, failing closed: stored permissions as read;
// none stored gives the role's defaults; an unreadable column gives no flag.
BotPermissions channel_effective_permissions(const NotificationChannel& channel);
// The same for a chat that may have no channel record: no record, no flag.
BotPermissions chat_effective_permissions(const std::optional<NotificationChannel>& channel);

// Columns by name; tolerant reads for role, permissions and the later
// columns, so rows of older shapes and narrower queries still read.
Result<NotificationChannel> read_channel_row(const db::Row& row);

// Trimmed, control characters removed, first 80 characters.
std::string normalize_channel_label(std::string_view label);

// 8 symbols of "ABCDEFGHJKLMNPQRSTUVWXYZ23456789" from the strong random source.
std::string generate_verification_pin();
inline constexpr std::string_view kPinAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// Copies of the channels still waiting for their chat's PIN, in order.
std::vector<NotificationChannel> channels_awaiting_verification(const std::vector<NotificationChannel>& channels);

// True when another active channel of the same bot already serves the chat.
bool has_pairing_conflict(const std::vector<NotificationChannel>& channels, std::int64_t channel_id,
                          std::string_view bot_username, std::string_view chat_id);

}  // namespace pos::notifications
