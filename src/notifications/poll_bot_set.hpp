// The bot set of one pass of the poll loop: every bot that serves a pending
// or paired channel, with its token, its chats and its update cursor. Built
// anew in every pass, so a channel changed between passes counts from the
// next pass on.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "notifications/bot_document_builders.hpp"
#include "notifications/channel_record.hpp"
#include "notifications/sealing.hpp"
#include "notifications/telegram_client.hpp"

namespace pos::notifications {

struct BotEntry {
  std::string bot_username;
  std::string token;
  // Chat ids of the active channels that have a chat, in channel id order
  // (duplicates kept).
  std::vector<std::string> active_chats;
  std::vector<NotificationChannel> pending_channels;
  // A later (higher id) channel of the same chat wins.
  std::map<std::string, NotificationChannel> chat_channels;
  std::int64_t cursor = 0;
};

using BotSet = std::map<std::string, BotEntry>;

// Bot user name -> entry. Fails only when the channel list cannot be read;
// a bot whose token cannot be read is left out of this pass.
Result<BotSet> collect_active_bots(db::Database& db, const SealingKey& key);

// The stored cursor of a bot, 0 when missing, unreadable or not a strict
// signed decimal.
std::int64_t read_bot_cursor(db::Database& db, std::string_view bot_username);
// A failed write is dropped: the same updates come again in the next pass.
void save_bot_cursor(db::Database& db, std::string_view bot_username, std::int64_t cursor);

// Deletes the channels that have waited more than a day for their chat.
void cleanup_stale_pending(db::Database& db);

// What every handler of one update needs.
struct BotContext {
  db::Database& db;
  TelegramClient client;
  // Sends one window event ("notifications:channel_updated"); may be empty.
  std::function<void(std::string_view name, std::string_view payload_json)> emit;
  std::function<std::chrono::system_clock::time_point()> clock;
  DocumentBuilders documents = default_document_builders();

  std::chrono::system_clock::time_point now() const {
    return clock ? clock() : std::chrono::system_clock::now();
  }
};

}  // namespace pos::notifications
