// The phone register's side of selling a registered handset: which
// acquisition cycle is open, closing it for the sale line, and the
// registration's sold flag. Everything runs on the caller's open transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::phone {

// The newest 'in_stock' cycle of a registration, or none.
Result<std::optional<std::int64_t>> find_in_stock_cycle(db::Connection& connection, std::int64_t registration_id);
// The newest 'in_stock' cycle of any registration whose `imei` or `imei2` is
// exactly `imei` (the register compares its texts exactly), or none.
Result<std::optional<std::int64_t>> find_in_stock_cycle_by_imei(db::Connection& connection, std::string_view imei);

// Closes the registration's open cycle for a sale line (status 'sold', the
// line and its price in cents) and points the line at it. Answers the closed
// cycle, or none when no cycle was open.
Result<std::optional<std::int64_t>> close_cycle_for_sale(db::Connection& connection, std::int64_t registration_id,
                                                         std::int64_t sale_item_id, std::int64_t sale_price_cents);

// Sets the registration's sold flag; refuses a registration that does not
// exist or is already sold, so one handset is never sold twice.
Result<void> mark_registration_sold(db::Connection& connection, std::int64_t registration_id);

}  // namespace pos::phone
