// The two handlers of the poll loop: one for a text message (pairing a chat,
// or a slash command of a paired chat) and one for a button press. Both
// handle every failure themselves and never stop the loop.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "json/value.hpp"
#include "notifications/poll_bot_set.hpp"
#include "notifications/telegram_records.hpp"

namespace pos::notifications {

void handle_text_message(const BotContext& ctx, const BotEntry& bot, const Message& message);
void handle_bot_update(const BotContext& ctx, const BotEntry& bot, const CallbackQuery& query);

// Edits message `message_id` (when at least 1) to the HTML text and keyboard;
// when the edit fails, or there is no message, sends a new message instead.
// Results are dropped; a failed edit is logged at debug level with
// `failure_log` ("{}" stands for the error), when one is given.
void edit_or_send(const BotContext& ctx, const BotEntry& bot, std::string_view chat_id, std::int64_t message_id,
                  std::string_view text, const std::optional<json::Value>& keyboard,
                  std::optional<std::string_view> failure_log = std::nullopt);

}  // namespace pos::notifications
