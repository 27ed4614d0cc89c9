#include "history/rewind_schema.hpp"

#include <string>
#include <string_view>

#include "customers/loyalty_legacy_import.hpp"
#include "db/schema_steps.hpp"
#include "db/transaction.hpp"
#include "history/rewind_backfill.hpp"
#include "history/rewind_tables.hpp"

namespace pos::history {

namespace {

// The tables whose rows are never changed or removed, in installation order.
constexpr std::string_view kAppendOnlyTables[] = {
    "rewind_business_events", "rewind_event_entities", "rewind_event_links",
    "rewind_repair_previews", "rewind_repair_executions", "rewind_compensations",
    "rewind_invariant_results", "loyalty_transactions", "customer_sale_effects",
};

Result<void> install_append_only_triggers(db::Connection& connection, std::string_view table) {
  std::string t(table);
  std::string sql = "CREATE TRIGGER IF NOT EXISTS " + t + "_immutable_update BEFORE UPDATE ON " + t +
                    " BEGIN SELECT RAISE(ABORT, 'REWIND_IMMUTABLE'); END;"
                    "CREATE TRIGGER IF NOT EXISTS " + t + "_immutable_delete BEFORE DELETE ON " + t +
                    " BEGIN SELECT RAISE(ABORT, 'REWIND_IMMUTABLE'); END;";
  return db::run_required_batch(connection, sql);
}

Result<void> run_set_up(db::Connection& connection) {
  TRY(db::run_required_batch(connection, rewind_creation_batch_sql()));
  TRY(db::add_column_if_missing(connection, "grn_lines", "unit_cost_cents", "INTEGER"));
  TRY(db::add_column_if_missing(connection, "grn_lines", "source_po_line_id", "TEXT"));
  for (auto table : kAppendOnlyTables) TRY(install_append_only_triggers(connection, table));
  TRY(customers::import_legacy_loyalty_transactions(connection));
  TRY(customers::import_legacy_loyalty_rewards(connection));
  TRY(backfill_customer_sale_effects(connection));
  TRY(backfill_legacy_events(connection));
  return migrate_rewind_actor_columns(connection);
}

}  // namespace

Result<void> create_rewind_schema(db::Connection& connection) {
  auto savepoint = TRY(db::Savepoint::begin(connection, "create_rewind_schema"));
  TRY(run_set_up(connection));
  return savepoint.release();
}

}  // namespace pos::history
