// What the owner's notices about sales share: the way out to the notification
// service and the shop's currency they are written in.
#pragma once

#include <string>
#include <string_view>

#include "commands/command_context.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::checkout {

// Hands the event to the notification service; before it is running the
// event is dropped with a debug line.
void notify_owner(commands::AppServices& app, std::string_view type, const json::Value& event);

// The setting "currency_code", "DZD" when it is missing or unreadable.
std::string shop_currency_code(db::Database& db);

}  // namespace pos::checkout
