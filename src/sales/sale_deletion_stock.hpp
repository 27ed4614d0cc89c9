// Stock moves of a deleted or restored sale line. A deletion gives each unit
// back to where the checkout took it from; a restore takes it again the way
// the checkout does.
#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "checkout/sale_item.hpp"
#include "db/connection.hpp"

namespace pos::sales {

// Inside the deletion's transaction, before the line's row goes. Services
// hold no stock; a variant line goes back to its variant (the product's own
// count never moved for it), any other line to its product, a batch line
// also to its batch; the units it took from cost layers go back to those
// layers, each with a reversal movement (units sold beyond every layer were
// never in one and stay out). The line's movements are kept, unlinked from
// the row that goes. A missing product or variant refuses with
// "Missing product while deleting sale for '<name>'", a missing batch with
// "Missing batch '<batch>' while deleting sale for '<name>'".
Result<void> put_line_back(db::Connection& connection, const checkout::SaleItem& line, std::int64_t line_id);

// Inside the restore's transaction, after the new line's row exists. Refuses
// with "Insufficient stock or missing product for '<name>'" when the product,
// variant or batch lacks the units (units promised to layaways do not count
// as available). Goods take their cost layers oldest first as at the
// checkout, which sets the line's cost from them (the product's cost when
// no layer holds units).
Result<void> take_line_again(db::Connection& connection, const checkout::SaleItem& line, std::int64_t line_id);

}  // namespace pos::sales
