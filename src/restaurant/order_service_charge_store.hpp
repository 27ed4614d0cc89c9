// Overriding an order's service charge: the total and the balance are worked
// out again from the order's own amounts and its live payments, and the
// override is logged with the charge it replaced.
#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "restaurant/order_records.hpp"

namespace pos::restaurant {

// The charge is taken as given (zero and negative included). The service
// status stays; an "unpaid", "partial" or "paid" order's payment status
// follows the new total against its live payments.
Result<RestaurantOrder> update_service_charge(db::Connection& connection, const ActingUser& actor,
                                              std::int64_t order_id, std::int64_t service_charge_cents);
Result<RestaurantOrder> db_restaurant_update_service_charge(const db::Database& database, const ActingUser& actor,
                                                            std::int64_t order_id, std::int64_t service_charge_cents);

}  // namespace pos::restaurant
