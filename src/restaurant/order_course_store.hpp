// Firing a course: its pending items go to the kitchen ("preparing"), and the
// order moves from "new" to "sent_to_kitchen" or from "sent_to_kitchen" to
// "preparing". One immediate transaction ending with a "fired" event.
#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "restaurant/order_records.hpp"

namespace pos::restaurant {

// Answers the order as read back after the change.
Result<RestaurantOrder> fire_course(db::Connection& connection, const ActingUser& actor, std::int64_t order_id,
                                    std::int32_t course);
Result<RestaurantOrder> db_restaurant_fire_course(const db::Database& database, const ActingUser& actor,
                                                  std::int64_t order_id, std::int32_t course);

}  // namespace pos::restaurant
