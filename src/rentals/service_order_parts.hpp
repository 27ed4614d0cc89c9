// Parts leaving stock for a repair. Two roads lead there, the completion of
// the ticket (its stored parts list) and the explicit record of parts used;
// whichever comes first takes the stock, and both flags on the ticket stop
// the other, so an order's parts leave stock once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "rentals/service_order_records.hpp"

namespace pos::rentals {

// True when the order's parts have left stock by either road.
Result<bool> service_order_parts_taken(db::Connection& c, std::int64_t order_id);

// The completion road, inside the caller's transaction: takes each listed
// part from stock by barcode (never below 0) and stamps `parts_deducted_at`.
// A list that is not an array of objects takes nothing; a quantity outside
// signed 32 bits refuses the whole completion.
Result<void> take_parts_list_from_stock(db::Connection& c, std::int64_t order_id, std::string_view parts_json,
                                        std::string_view now);

// The record road: each part with a positive whole quantity leaves stock
// (no floor) and writes a ledger row by `deducted_by` ("system" when none).
// Nothing happens once the order's parts were taken.
Result<void> db_service_order_record_parts_usage(db::Database& db, std::int64_t order_id,
                                                 const std::vector<RepairPartInput>& parts,
                                                 const std::optional<std::string>& deducted_by, std::string_view now);

}  // namespace pos::rentals
