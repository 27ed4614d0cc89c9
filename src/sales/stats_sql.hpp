// The SQL pieces every sales figure shares: older rows keep money as a real
// amount beside the cents column, and a return's date is the first of its
// three dates that is set. Built once here so that each statistic reads the
// same cents and the same return day.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::sales {

// A product's current cost in cents (0 when the product row is absent).
std::string product_cost_cents_sql(std::string_view product_alias);
// A sale line's unit cost in cents: the cost frozen on the line (alias si),
// else the product's current cost.
std::string sale_item_cost_cents_sql(std::string_view product_alias);
// A return's refund in cents; 0 when neither column holds a value.
std::string refund_cents_sql(std::string_view return_alias);
// A return's effective date text; NULL when all three are missing or empty.
std::string return_date_sql(std::string_view return_alias);

// The unit cost a return of alias r takes back: the highest cost of the
// non-voided lines of its original sale that carry the returned barcode,
// else the current cost of the product with that barcode (alias p), else 0.
// Read per return through the sale-line index, so a figure over a few
// returns never groups every sale line of the shop.
std::string returned_unit_cost_cents_sql(std::string_view return_alias, std::string_view product_alias);

// What completed returns dated in [start, end) took back of the profit, in
// cents: refund less the goods' cost, each return floored at 0.
Result<std::int64_t> sum_completed_returns(db::Connection& connection, std::string_view start, std::string_view end);

}  // namespace pos::sales
