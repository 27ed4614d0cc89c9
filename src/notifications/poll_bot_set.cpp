#include "notifications/poll_bot_set.hpp"

#include <string>

#include "base/log.hpp"
#include "db/settings.hpp"
#include "notifications/bot_update_numbers.hpp"
#include "notifications/channel_settings.hpp"
#include "notifications/channel_store.hpp"

namespace pos::notifications {
namespace {

auto logger() { return log::target("app_lib::notifications::bot"); }

std::string cursor_key(std::string_view bot_username) { return std::string(kBotCursorSettingPrefix) + std::string(bot_username); }

bool is_polled_status(ChannelStatus status) {
  return status == ChannelStatus::PendingVerification || status == ChannelStatus::Active;
}

}  // namespace

std::int64_t read_bot_cursor(db::Database& db, std::string_view bot_username) {
  const auto stored = db::read_setting(db, cursor_key(bot_username));
  if (!stored || !*stored) return 0;
  return read_signed64(**stored).value_or(0);
}

void save_bot_cursor(db::Database& db, std::string_view bot_username, std::int64_t cursor) {
  (void)db::write_setting(db, cursor_key(bot_username), std::to_string(cursor));
}

Result<BotSet> collect_active_bots(db::Database& db, const SealingKey& key) {
  const auto channels = TRY(list_channels(db));
  // Groups in first-seen order keep the channels of each bot in id order.
  std::map<std::string, std::vector<const NotificationChannel*>> groups;
  for (const auto& channel : channels)
    if (channel.bot_username) groups[*channel.bot_username].push_back(&channel);

  BotSet bots;
  for (const auto& [username, members] : groups) {
    BotEntry entry;
    entry.bot_username = username;
    const NotificationChannel* token_channel = nullptr;
    for (const auto* channel : members) {
      if (channel->status == ChannelStatus::PendingVerification) entry.pending_channels.push_back(*channel);
      if (channel->status == ChannelStatus::Active && channel->chat_id) {
        entry.active_chats.push_back(*channel->chat_id);
        entry.chat_channels.insert_or_assign(*channel->chat_id, *channel);
      }
      if (token_channel == nullptr && is_polled_status(channel->status)) token_channel = channel;
    }
    // Nothing to pair and no chat to answer: the token stays sealed.
    if (entry.pending_channels.empty() && entry.active_chats.empty()) continue;
    if (token_channel == nullptr) continue;
    auto with_token = get_channel_with_token(db, key, token_channel->id);
    if (!with_token) {
      logger()->debug("notifications: bot token fetch failed for @{}: {}", username, with_token.error().message);
      continue;
    }
    if (!*with_token) continue;
    entry.token = (*with_token)->token;
    entry.cursor = read_bot_cursor(db, username);
    bots.emplace(username, std::move(entry));
  }
  return bots;
}

void cleanup_stale_pending(db::Database& db) {
  const auto removed = delete_stale_pending_channels(db);
  if (!removed) {
    // A lock that cannot be taken is the lock's own log line; the clean-up
    // runs again 900 passes later.
    const auto& message = removed.error().message;
    if (message.starts_with("Database is busy") || message == "Database mutex poisoned") return;
    logger()->warn("notifications: cleanup_stale_pending failed: {}", removed.error().message);
    return;
  }
  if (*removed > 0) logger()->info("notifications: cleanup_stale_pending removed {} stuck channels", *removed);
}

}  // namespace pos::notifications
