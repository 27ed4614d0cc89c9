// Stock questions answered by the bot: the low-stock list, the inventory
// snapshot, the paged lists of low, out-of-stock and healthy products, and
// the two small inventory keyboards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"
#include "json/value.hpp"
#include "notifications/report_text.hpp"

namespace pos::notifications {

enum class InventoryListKind { Low, Out, Healthy };

// "low", "out", "ok".
std::string_view inventory_list_key(InventoryListKind kind);
std::optional<InventoryListKind> inventory_list_kind_from_key(std::string_view key);

std::string build_low_stock_report(db::Database& db, BotLanguage lang);
std::string build_inventory_snapshot(db::Database& db, BotLanguage lang);
ReportReply build_inventory_list(db::Database& db, InventoryListKind kind, std::uint64_t page, BotLanguage lang);
json::Value inventory_keyboard(BotLanguage lang);
json::Value inventory_items_keyboard(BotLanguage lang);

}  // namespace pos::notifications
