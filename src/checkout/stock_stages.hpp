// Stock at sale time: availability, variant and product decrements, voucher
// codes, cost layers and batch decrements (steps inside record_sale).
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "checkout/sale_request.hpp"
#include "db/connection.hpp"

namespace pos::checkout {

// Availability pre-check of every line, before the sale row.
Result<void> check_stock_availability(db::Connection& connection, const std::vector<SaleItem>& lines);
// A line with a variant: takes the variant's stock.
Result<void> take_variant_stock(db::Connection& connection, const SaleItem& line);
// Product type, voucher codes and product stock of one line. False when the
// line's work ends here (a service or a prepaid voucher).
Result<bool> take_product_stock(db::Connection& connection, const SaleRequest& request, const SaleItem& line,
                                std::int64_t sale_id, std::int64_t line_id);
// Assigns the line's units to FIFO cost layers.
Result<void> consume_line_cost_layers(db::Connection& connection, const SaleItem& line, std::int64_t line_id);
// The request's batch decrements against the lines' batches.
Result<void> apply_batch_decrements(db::Connection& connection, const SaleRequest& request);

}  // namespace pos::checkout
