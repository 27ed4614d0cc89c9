// The bodies of migrations v26 to v49, for the plan (v026_v049.cpp) and for
// tests that run one of them on a fixture of an older database. Each runs on
// the connection the runner holds, inside the savepoint the runner opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/statement.hpp"

namespace pos::db {

// Notification channels, rules, outbox and templates, then their columns.
Result<void> migration_v26(Connection& c);
Result<void> migration_v27(Connection& c);
Result<void> migration_v28(Connection& c);
Result<void> migration_v29(Connection& c);
Result<void> migration_v30(Connection& c);

// Stock takes of the single-table form become snapshot sessions.
Result<void> migration_v31(Connection& c);
// The ledger of sold IMEIs, filled from paid sales.
Result<void> migration_v32(Connection& c);

// Staff time records, unattributed sales, overrides and schedules.
Result<void> migration_v33(Connection& c);
Result<void> migration_v34(Connection& c);
Result<void> migration_v35(Connection& c);
Result<void> migration_v36(Connection& c);
Result<void> migration_v37(Connection& c);
Result<void> migration_v38(Connection& c);

// Employee exceptions, targets, signals, alerts and notifications.
Result<void> migration_v39(Connection& c);
Result<void> migration_v40(Connection& c);
Result<void> migration_v41(Connection& c);
Result<void> migration_v42(Connection& c);
Result<void> migration_v43(Connection& c);
Result<void> migration_v44(Connection& c);
Result<void> migration_v45(Connection& c);
Result<void> migration_v46(Connection& c);
Result<void> migration_v47(Connection& c);
Result<void> migration_v48(Connection& c);

// Restaurant order and lifecycle tables, with the data moves below.
Result<void> migration_v49(Connection& c);
// Restaurant sales of older versions become orders and order items.
Result<void> backfill_restaurant_orders(Connection& c);
// The recipes, waste entries, modifier groups and wait list that older
// versions kept as JSON lists in the settings (the keys stay in place).
Result<void> import_settings_restaurant_data(Connection& c);

// One row of the single-table stock takes. The legacy table was created by
// several releases with different constraints, so every column but the row
// id may be NULL in a stored file; the counters are kept only for display
// and read as none when they hold anything but an integer.
struct LegacyStockTake {
  std::int64_t id = 0;
  std::optional<std::string> session_id;
  std::optional<std::string> name;
  std::optional<std::string> status;
  std::optional<std::string> started_at;
  std::optional<std::string> completed_at;
  std::optional<std::string> started_by;
  std::optional<std::int64_t> total_products;
  std::optional<std::int64_t> counted_products;
  std::optional<std::int64_t> discrepancies;
  std::optional<std::string> notes;
  std::optional<std::string> items_json;
};

// Reads the twelve columns id, session_id, name, status, started_at,
// completed_at, started_by, total_products, counted_products, discrepancies,
// notes, items_json in that order.
Result<LegacyStockTake> read_legacy_stock_take_row(const Row& row);

}  // namespace pos::db
