// Tying a restaurant order to the counter kitchen sale it mirrors. The link
// is set once; the cancel of kitchen orders follows it to the sale.
#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "restaurant/order_records.hpp"

namespace pos::restaurant {

// The sale must be an unpaid counter kitchen order (a `sales` row with
// payment_status 'unpaid' and a kitchen status), else "sale is not an unpaid
// kitchen order"; the order must exist, not be cancelled and not be linked
// yet, else "restaurant order not found or already linked". A sale already
// linked to another order fails with "link legacy sale failed: " and the
// unique-constraint text.
Result<void> link_legacy_sale(db::Connection& connection, std::int64_t order_id, std::int64_t sale_id);
Result<void> db_restaurant_link_legacy_sale(const db::Database& database, std::int64_t order_id,
                                            std::int64_t sale_id);

}  // namespace pos::restaurant
