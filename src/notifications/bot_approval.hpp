// The approve and reject buttons of a remote approval request ("ra:a:<id>",
// "ra:r:<id>"). A press decides only when the chat is an owner or manager
// chat of an active channel of this bot, read again from the database, that
// holds the flag of the request's type.
#pragma once

#include <cstdint>
#include <string_view>

#include "notifications/bot_menu.hpp"
#include "notifications/poll_bot_set.hpp"

namespace pos::notifications {

struct ApprovalPress {
  std::string_view chat_id;
  std::int64_t message_id = 0;
  std::string_view data;
  BotRole role = BotRole::Owner;
  const BotPermissions& permissions;
  BotLanguage language = BotLanguage::English;
};

// The flag a request type needs; other types need approve_requests.
bool BotPermissions::*approval_flag_for(std::string_view request_type);
// The answer shown in place of the buttons for a decision's status text.
std::string_view approval_answer_text(std::string_view status, BotLanguage language);

void decide_from_bot(const BotContext& ctx, const BotEntry& bot, const ApprovalPress& press);

}  // namespace pos::notifications
