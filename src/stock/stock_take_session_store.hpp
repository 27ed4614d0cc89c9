// Stock-take sessions: creation (with the lines of a snapshot), the list with
// the totals of their lines, and the status changes short of the commit.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "stock/stock_take_records.hpp"

namespace pos::stock {

// What the creator gives; unknown mode, priority or strategy texts fall back
// to their defaults.
struct NewStockTakeSession {
  std::string started_by;
  std::string notes;
  std::optional<std::string> mode;
  std::optional<std::string> name;
  std::optional<std::string> location;
  std::optional<std::string> assignees_json;
  std::optional<std::string> priority;
  std::optional<std::string> scope_json;
  std::optional<std::string> strategy;
  std::optional<bool> approval_required;
};

// A snapshot's scope: each non-empty list must admit a product.
struct StockTakeScope {
  std::vector<std::string> categories;
  std::vector<std::int64_t> supplier_ids;
  std::vector<std::string> barcodes;
};
// Text that does not read as an object with those lists gives empty lists.
StockTakeScope parse_stock_take_scope(const std::string& scope_json);

// Answers the new session number, "ST-" and the UTC milliseconds of `now`.
Result<std::string> db_create_stock_take_session(db::Database& db, const NewStockTakeSession& input,
                                                 std::chrono::system_clock::time_point now);
// The 100 newest sessions.
Result<std::vector<StockTakeSession>> db_list_stock_take_sessions(db::Database& db);
// "open", "paused" or "review"; a session that the move does not apply to
// (unknown, or in a status the move may not leave) fails with no rows.
Result<void> db_set_stock_take_session_status(db::Database& db, const std::string& session_number,
                                              const std::string& status, std::chrono::system_clock::time_point now);
Result<void> db_cancel_stock_take_session(db::Database& db, const std::string& session_number,
                                          std::chrono::system_clock::time_point now);

}  // namespace pos::stock
