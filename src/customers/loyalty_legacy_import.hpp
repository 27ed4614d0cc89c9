// One-time imports of the loyalty history and rewards that older releases kept
// as JSON arrays in the settings "pos_loyalty_transactions" and
// "pos_loyalty_rewards". Each runs on the caller's connection, inside the
// caller's savepoint, records its outcome in loyalty_migration_state and never
// runs again once complete. A record that cannot be imported is kept in
// loyalty_migration_quarantine with its raw JSON and the reason; the settings
// values themselves are only read. Customers' balances are not touched.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

namespace pos::customers {

// Migration "loyalty-transactions-v82" into loyalty_transactions.
Result<void> import_legacy_loyalty_transactions(db::Connection& connection);

// Migration "loyalty-rewards-v82" into loyalty_rewards.
Result<void> import_legacy_loyalty_rewards(db::Connection& connection);

// One quarantine row of the transaction import; `position` is −1 for a fault
// of the whole settings value. The id is derived from position and content,
// so the same fault is kept once however often it is met.
Result<void> quarantine_legacy_loyalty_transaction(db::Connection& connection, std::int64_t position,
                                                   const json::Value& raw, std::string_view code,
                                                   std::string_view message);

}  // namespace pos::customers
