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
// also to its batch; the cost-layer units it took go back to their layers,
// each with a reversal movement. Missing homes refuse with
// "Missing product while deleting sale for '<name>'".
Result<void> put_line_back(db::Connection& connection, const checkout::SaleItem& line, std::int64_t line_id);

// Inside the restore's transaction, after the new line's row exists. Refuses
// with "Insufficient stock or missing product for '<name>'" when the product,
// variant or batch lacks the units (units promised to layaways do not count
// as available).
Result<void> take_line_again(db::Connection& connection, const checkout::SaleItem& line, std::int64_t line_id);

}  // namespace pos::sales
