// Settling unpaid counter orders into paid sales: one sale, or a table's
// whole bill, checked for its amounts and tax, then written in one immediate
// transaction.
#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "checkout/sale_transaction.hpp"
#include "db/database.hpp"
#include "restaurant/restaurant_sale_request.hpp"

namespace pos::restaurant {

// Answers the id of the sale that carries the settlement. Holds the
// connection from the first check to the answer. `before_commit` is a
// caller's write that must commit with the settlement or not at all (the
// consumption of an owner's approval); it runs last, before the COMMIT.
Result<std::int64_t> record_restaurant_sale(db::Database& db, const RestaurantSaleRequest& request,
                                            const checkout::BeforeSaleCommit& before_commit = {});

}  // namespace pos::restaurant
