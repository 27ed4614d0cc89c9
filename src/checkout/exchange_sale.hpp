// The exchange of sold goods: units of an earlier sale come back, new goods go
// out, and the difference is settled on a new sale that points to the first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "checkout/exchange_records.hpp"
#include "commands/command_context.hpp"
#include "commands/command_answer.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"

namespace pos::checkout {

struct ExchangeRequest {
  std::int64_t original_sale_id = 0;
  std::vector<ExchangeItemToReturn> items_to_return;
  std::vector<ExchangeNewItem> items_to_add;
  std::optional<std::string> payment_method;
  std::optional<std::int64_t> cashier_id;
  std::string device_id;
};

// One immediate transaction: restock, take out, the new sale with its lines,
// the returned units and the audit row; all or nothing. Answers the new
// sale's id.
Result<std::int64_t> db_create_exchange_sale(db::Database& db, const ExchangeRequest& request);

// Creates the table of units given back through exchanges when it is missing.
Result<void> ensure_exchange_returns_table(db::Connection& connection);

Result<commands::CommandAnswer> create_exchange_sale_command(commands::CommandContext& ctx);

}  // namespace pos::checkout
