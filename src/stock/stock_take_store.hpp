// One-shot stock takes: one record per count whose items the counting screen
// keeps as one JSON text, saved whole, closed, or finalized onto the stock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "stock/stock_take_records.hpp"

namespace pos::stock {

struct NewStockTake {
  std::string session_id;
  std::string name;
  std::string started_at;
  std::string started_by;
  std::int64_t total_products = 0;
};

// Answers the new row id.
Result<std::int64_t> db_create_stock_take(db::Database& db, const NewStockTake& take);
// Both fail with no rows when no stock take has that id.
Result<void> db_update_stock_take(db::Database& db, const std::string& session_id, std::int64_t counted_products,
                                  std::int64_t discrepancies, const std::string& items_json);
Result<void> db_complete_stock_take(db::Database& db, const std::string& session_id, const std::string& completed_at,
                                    const std::string& notes);
// Applies every counted item to its product with a compare-and-set, records
// an adjustment "counted" for each product whose count changes, and completes
// the stock take; all or nothing.
Result<void> db_finalize_stock_take(db::Database& db, const std::string& session_id, const std::string& completed_at,
                                    const std::string& notes, const std::string& adjusted_by);
// Newest start first.
Result<std::vector<StockTakeEntry>> db_get_all_stock_takes(db::Database& db);

}  // namespace pos::stock
