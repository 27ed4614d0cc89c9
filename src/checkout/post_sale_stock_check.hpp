// After a paid sale, the products it pushed to or below their minimum stock
// are reported at once instead of at the scheduler's next scan. The check
// runs beside the checkout, which neither waits for it nor learns its outcome.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "checkout/sale_item.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::checkout {

using NotificationSink = std::function<void(std::string_view type, const json::Value& event)>;

// Reads each line's product stock under one hold of the connection, then
// hands "stock.out" ({product, barcode}) or "stock.low" ({product, barcode,
// remaining, min_stock}) to the sink. Failures only reach the log.
void check_stock_after_sale(db::Database& db, std::int64_t sale_id, const std::vector<SaleItem>& lines,
                            const NotificationSink& dispatch);

// Starts check_stock_after_sale on the blocking pool and returns at once.
void run_post_sale_stock_check(db::Database db, std::int64_t sale_id, std::vector<SaleItem> lines,
                               NotificationSink dispatch);

}  // namespace pos::checkout
