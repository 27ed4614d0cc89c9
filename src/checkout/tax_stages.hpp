// The tax snapshot of a sale: checks against the tax configuration and the
// rows written with the sale.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "checkout/sale_request.hpp"
#include "db/connection.hpp"

namespace pos::checkout {

// Settles whether the tax engine is on and checks the request's tax amount
// and snapshot against it (inside the transaction). Answers "engine on".
Result<bool> check_sale_tax(db::Connection& connection, const SaleRequest& request, std::string_view today);
// The snapshot against the discounted subtotal (cents).
Result<void> check_snapshot_against_subtotal(const SaleRequest& request, std::int64_t discount_cents,
                                             std::int64_t subtotal_cents);
// The snapshot's summary row and line rows.
Result<void> write_tax_snapshot(db::Connection& connection, const SaleTaxSnapshot& snapshot, std::int64_t sale_id);

}  // namespace pos::checkout
