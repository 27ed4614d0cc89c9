// The kitchen's two steps on a whole order: everything being prepared is
// declared ready, everything ready is declared served. The order follows
// once nothing of an earlier kitchen step is left; every run logs one event
// ("kitchen_ready" or "served"), also when nothing moved.
#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "restaurant/order_records.hpp"

namespace pos::restaurant {

// "preparing" items become "ready"; an order in "sent_to_kitchen" or
// "preparing" with no item left "pending" or "preparing" becomes "ready".
Result<RestaurantOrder> mark_items_ready(db::Connection& connection, const ActingUser& actor, std::int64_t order_id);
// "ready" items become "served"; an order in "sent_to_kitchen", "preparing"
// or "ready" with no item left "pending", "preparing" or "ready" becomes
// "served".
Result<RestaurantOrder> mark_items_served(db::Connection& connection, const ActingUser& actor, std::int64_t order_id);

Result<RestaurantOrder> db_restaurant_mark_items_ready(const db::Database& database, const ActingUser& actor,
                                                       std::int64_t order_id);
Result<RestaurantOrder> db_restaurant_mark_items_served(const db::Database& database, const ActingUser& actor,
                                                        std::int64_t order_id);

}  // namespace pos::restaurant
