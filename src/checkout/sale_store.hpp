// The SQL of the sale row and its lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "checkout/sale_item.hpp"
#include "checkout/sale_request.hpp"
#include "checkout/tender_records.hpp"
#include "db/connection.hpp"

namespace pos::checkout {

// The sale already recorded under `request_id`, if any.
Result<std::optional<std::int64_t>> find_sale_by_request_id(db::Connection& connection, std::string_view request_id);

// What the transaction settled for the sale row, in cents.
struct SaleFigures {
  std::int64_t total_cents = 0;
  std::int64_t items_count = 0;
  std::int64_t discount_cents = 0;
  std::int64_t tax_cents = 0;
  std::int64_t tip_cents = 0;
  std::int64_t subtotal_cents = 0;
  std::int64_t coverage_cents = 0;
  std::int64_t copay_cents = 0;
  std::int64_t trade_in_cents = 0;
};

// Answers the new sale's id.
Result<std::int64_t> insert_sale_row(db::Connection& connection, const SaleRequest& request, const SaleFigures& figures,
                                     const SettledPayment& payment);
// A line's serial numbers as the compact JSON list of texts kept in its
// `serials` column; none for an empty list, so the column stays NULL.
std::optional<std::string> join_list_to_text(const std::vector<std::string>& texts);

// Answers the new line's id; the product's cost is frozen on the line.
Result<std::int64_t> insert_sale_line(db::Connection& connection, std::int64_t sale_id, const SaleItem& line);

}  // namespace pos::checkout
