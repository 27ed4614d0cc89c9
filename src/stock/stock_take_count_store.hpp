// Counting a stock-take session, listing its lines and approving variances.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "stock/stock_take_records.hpp"

namespace pos::stock {

// One count of a batch, as read from the counting screen's entry.
struct StockTakeCount {
  std::string barcode;  // trimmed; empty entries are skipped
  std::int32_t quantity = 0;
  std::string notes;
};
// Text that is not a JSON array is an empty batch.
std::vector<StockTakeCount> parse_stock_take_counts(const std::string& lines_json);

// Writes the counts onto the session's lines (a line per product, made on
// its first count) and resumes a paused session. `counter` is who counted.
// The session must be open or paused; an unknown barcode fails the batch.
Result<void> db_add_stock_take_lines_batch(db::Database& db, const std::string& session_number,
                                           const std::string& lines_json, const std::string& counter,
                                           std::chrono::system_clock::time_point now);
// Uncounted lines first, then the largest variances, then by name.
Result<std::vector<StockTakeLine>> db_list_stock_take_lines(db::Database& db, const std::string& session_number);
// Approves the counted lines named (or, for an empty or unreadable list,
// every counted line with a variance) of a session in review.
Result<void> db_approve_stock_take_lines(db::Database& db, const std::string& session_number,
                                         const std::string& line_ids_json, const std::string& reviewer,
                                         std::chrono::system_clock::time_point now);

}  // namespace pos::stock
