// The tax snapshot of a sale: checks against the tax configuration and the
// rows written with the sale.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "checkout/sale_request.hpp"
#include "checkout/tax_rules.hpp"
#include "db/connection.hpp"

namespace pos::checkout {

// Settles whether the tax engine is on and checks the request's tax amount
// and snapshot against it (inside the transaction). Answers "engine on".
// `split_tenders` are the request's split tenders as sent (method untouched,
// amount in cents), none when the request carries no list; the fiscal charge
// is computed on them.
Result<bool> check_sale_tax(db::Connection& connection, const SaleRequest& request, std::string_view today,
                            const std::optional<std::vector<FiscalChargeTender>>& split_tenders);
// Whether a "tax" line carries the tax its rule asks for: a percentage of its
// taxable base, or a whole number of the rule's fixed amount (an inclusive
// fixed rule may take a whole line cheaper than that amount).
bool line_tax_matches(const SaleTaxLineSnapshot& line, const StoredCheckoutTaxRate& rate);
// The snapshot against the discounted subtotal (cents).
Result<void> check_snapshot_against_subtotal(const SaleRequest& request, std::int64_t discount_cents,
                                             std::int64_t subtotal_cents);
// The snapshot's summary row and line rows.
Result<void> write_tax_snapshot(db::Connection& connection, const SaleTaxSnapshot& snapshot, std::int64_t sale_id);

}  // namespace pos::checkout
