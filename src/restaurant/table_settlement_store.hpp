// The write step of settling unpaid counter orders: the settlement written
// onto the sales rows, the stored-value tenders, split tenders, post-commit
// jobs and the tax snapshot, all inside the caller's transaction.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "restaurant/restaurant_sale_request.hpp"

namespace pos::restaurant {

// A request whose amounts have been checked, with the cents worked out from
// them beforehand.
struct CheckedSettlement {
  const RestaurantSaleRequest& request;
  std::int64_t tip_cents = 0;
  std::int64_t applied_gift_card_cents = 0;
};

struct RestaurantSettlement {
  std::int64_t sale_id = 0;         // the sale that carries the payment
  std::int64_t sales_settled = 0;   // 1, or the number of the table's sales
  double total = 0.0;               // what the settlement sale was paid
};

// Runs only between "BEGIN IMMEDIATE" and "COMMIT". A table's bill is settled
// onto its lowest unpaid sale id: the other sales' lines move onto it and
// they stay behind paid, with zero amounts, so the paid sales add up to what
// was collected. Nothing left unpaid fails with "Query returned no rows".
Result<RestaurantSettlement> apply_restaurant_settlement(db::Connection& connection,
                                                         const CheckedSettlement& settlement);

// The lines' subtotal of one sale in cents (older rows through their real
// subtotal); 0 for an unknown sale.
Result<std::int64_t> sum_sale_items_subtotal_cents(db::Connection& connection, std::int64_t sale_id);

}  // namespace pos::restaurant
