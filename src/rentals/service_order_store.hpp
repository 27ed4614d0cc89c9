// Repair tickets: shop-wide ticket numbers that are never given twice, free
// text statuses of which "completed" takes the parts list out of stock once
// and "delivered" is final for the status change.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "rentals/service_order_records.hpp"

namespace pos::rentals {

using Clock = std::chrono::system_clock;

// The setting that keeps the highest ticket number ever given, so a deleted
// highest ticket is not handed out again.
inline constexpr std::string_view kLastTicketSetting = "service_order_last_ticket";

Result<ServiceOrder> db_service_order_create(db::Database& db, const ServiceOrderInput& input, Clock::time_point now);
// Writes the given fields only; no stock, no guard on delivered orders.
Result<ServiceOrder> db_service_order_update(db::Database& db, std::int64_t id, const ServiceOrderUpdate& update,
                                             Clock::time_point now);
Result<ServiceOrder> update_service_order_status(db::Database& db, std::int64_t id, const std::string& status,
                                                 Clock::time_point now);
// An unknown id answers "Query returned no rows".
Result<void> db_service_order_delete(db::Database& db, std::int64_t id);
// Newest first.
Result<std::vector<ServiceOrder>> db_service_order_get_all(db::Database& db);
Result<ServiceOrder> db_service_order_get(db::Database& db, std::int64_t id);

}  // namespace pos::rentals
