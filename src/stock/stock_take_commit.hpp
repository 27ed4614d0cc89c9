// The commit of a reviewed stock-take session: every counted variance becomes
// an inventory adjustment and a change of the product's stock, in one
// transaction with the session's move to "committed".
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::stock {

// Each variance is applied to the stock as it is at the commit, so sales and
// receipts recorded since the line was counted stay counted; the adjustment
// records that stock as its "before". `committer` is who commits; `clock`
// stamps each adjustment id.
Result<void> db_commit_stock_take_session(db::Database& db, const std::string& session_number,
                                          const std::string& committer,
                                          const std::function<std::chrono::system_clock::time_point()>& clock);

}  // namespace pos::stock
