// The money rules of one sale that need no database: the insurer's share,
// amounts in messages, and the notes of a trade-in deal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checkout/sale_item.hpp"
#include "json/value.hpp"

namespace pos::checkout {

// Each line's percent of its own subtotal, remainder dropped, summed and
// kept within 0..total (0 when the total is not positive).
std::int64_t insurer_coverage_cents(const std::vector<SaleItem>& lines, std::int64_t total_cents);

// Cents as units in the shortest decimal form: 1250 -> "12.5", 1000 -> "10".
std::string shortest_amount_text(std::int64_t cents);

// The deal with "Sale #<id>" in its notes; a value that is not an object is
// answered unchanged.
json::Value deal_with_sale_reference(json::Value deal, std::int64_t sale_id);

}  // namespace pos::checkout
