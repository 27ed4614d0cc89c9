// The tax of a restaurant settlement: whether the shop's tax engine is on,
// and the till's tax snapshot checked against the stored configuration, the
// rate schedule and the lines being settled.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "restaurant/restaurant_sale_request.hpp"

namespace pos::restaurant {

// On the held connection, before the settlement's transaction. With tax off
// a tax amount or a snapshot is refused; with tax on the snapshot must
// reconcile with the configuration, the rates in force `today` (YYYY-MM-DD)
// and the sold lines of the sale, or of the table's unpaid sales.
Result<void> check_restaurant_sale_tax(db::Connection& connection, const RestaurantSaleRequest& request,
                                       std::string_view today);

}  // namespace pos::restaurant
