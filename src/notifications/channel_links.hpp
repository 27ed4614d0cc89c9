// The answers of the pairing commands: how to pair a chat, and whether it
// has paired. Written once, compact, keys in declaration order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::notifications {

struct ChannelLink {
  std::int64_t channel_id = 0;
  std::string bot_username;
  std::string deep_link;
  std::string verification_pin;
};
POS_RECORD(ChannelLink, "ChannelLink",
           field("channel_id", &ChannelLink::channel_id, required),
           field("bot_username", &ChannelLink::bot_username, required),
           field("deep_link", &ChannelLink::deep_link, required),
           field("verification_pin", &ChannelLink::verification_pin, required));

struct ChannelChatLink {
  std::string status;
  std::optional<std::string> chat_id;
  std::optional<std::string> chat_title;
};
POS_RECORD(ChannelChatLink, "ChannelChatLink",
           field("status", &ChannelChatLink::status, required),
           field("chat_id", &ChannelChatLink::chat_id, optional),
           field("chat_title", &ChannelChatLink::chat_title, optional));

}  // namespace pos::notifications
