// Read-only views of the loyalty ledger: the programme's figures over the
// last 30 days and the 30 before, and a searchable page of ledger rows with a
// two-part cursor (time, id), newest first.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "customers/loyalty_records.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"

namespace pos::customers {

Result<LoyaltyStats> loyalty_stats(db::Connection& connection, std::chrono::system_clock::time_point now);
Result<LoyaltyStats> db_loyalty_analytics_summary(db::Database& db, std::chrono::system_clock::time_point now);

struct LoyaltyPageQuery {
  std::optional<std::string> customer_id;
  std::optional<std::string> search;
  std::int64_t limit = 50;
  std::optional<std::string> before_created_at;
  std::optional<std::string> before_id;
};

// One cursor value without the other: "Both loyalty cursor fields are required".
// The limit is held within 1..200; the search matches name, reference or
// type literally, ignoring ASCII case.
Result<LoyaltyTransactionPage> list_loyalty_transactions(db::Connection& connection, const LoyaltyPageQuery& query);
Result<LoyaltyTransactionPage> db_loyalty_transaction_page(db::Database& db, const LoyaltyPageQuery& query);

}  // namespace pos::customers
