// Opening a restaurant order: the bill of a seating or of a takeout or
// delivery ticket. A dine-in order at a table finds or opens the table's
// seating session and the two point at each other; a table carries at most
// one active order. One immediate transaction: the order (and the session it
// needed) exists afterwards, or nothing changed.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "restaurant/order_records.hpp"

namespace pos::restaurant {

// Everything is optional: no table, the acting user as server, 1 guest,
// "dine_in", "MAD", no reservation.
struct OpenOrderRequest {
  std::optional<std::int64_t> table_id;
  std::optional<std::int64_t> server_id;
  std::optional<std::int32_t> guest_count;
  std::optional<std::string> order_type;
  std::optional<std::string> currency;
  std::optional<std::int64_t> reservation_id;
};

// "rorder_new_" + milliseconds since 1970 at `now` + "_" + 8 random
// lower-case hex digits, drawn anew for every order.
std::string new_order_public_id(std::chrono::system_clock::time_point now);

// Opens the order on a held connection; answers it as read back.
Result<RestaurantOrder> open_order(db::Connection& connection, const ActingUser& actor,
                                   const OpenOrderRequest& request, std::chrono::system_clock::time_point now);
Result<RestaurantOrder> db_restaurant_open_order(const db::Database& database, const ActingUser& actor,
                                                 const OpenOrderRequest& request,
                                                 std::chrono::system_clock::time_point now);

}  // namespace pos::restaurant
