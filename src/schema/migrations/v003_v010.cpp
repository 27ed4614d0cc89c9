// v3 to v10: a tip on sales, the PIN-length column, optimistic-locking
// versions, the sale idempotency key and the indexes of the paged queries.
#include "schema/migrations/v003_v025.hpp"
#include "schema/migrations/v003_v025_steps.hpp"

namespace pos::db {

using enum StepKind;

Migration migration_v3() {
  return {3, "tip_amount columns on sales", [](Connection& c) {
            return run_schema_steps(c, {
                {Tolerant, "ALTER TABLE sales ADD COLUMN tip_amount REAL DEFAULT 0"},
                {Tolerant, "ALTER TABLE sales ADD COLUMN tip_amount_cents INTEGER NOT NULL DEFAULT 0"},
            });
          }};
}

Migration migration_v4() {
  return {4, "performance indexes for paginated queries", [](Connection& c) {
            return run_schema_steps(c, {
                {Required, R"sql(CREATE INDEX IF NOT EXISTS idx_sales_paid_ts_desc
                                 ON sales (timestamp DESC) WHERE payment_status = 'paid')sql"},
                {Required, R"sql(CREATE INDEX IF NOT EXISTS idx_sales_paid_id_desc
                                 ON sales (id DESC) WHERE payment_status = 'paid')sql"},
                {Required, "CREATE INDEX IF NOT EXISTS idx_products_category ON products (category)"},
                {Required, "CREATE INDEX IF NOT EXISTS idx_products_stock_qty ON products (stock_quantity)"},
                {Required, "CREATE INDEX IF NOT EXISTS idx_sale_items_barcode ON sale_items (barcode)"},
            });
          }};
}

Migration migration_v5() {
  return {5, "composite query indexes", [](Connection& c) {
            return run_schema_steps(c, {
                {Required, "CREATE INDEX IF NOT EXISTS idx_products_category_name ON products (category, name)"},
                {Required, "CREATE INDEX IF NOT EXISTS idx_sale_items_sale_status ON sale_items (sale_id, item_status)"},
                {Required, R"sql(CREATE INDEX IF NOT EXISTS idx_time_entries_user_timestamp
                                 ON time_entries (user_id, timestamp DESC))sql"},
            });
          }};
}

Migration migration_v6() {
  // The base table has the column; only databases from before it gain it.
  return {6, "user PIN length column", [](Connection& c) {
            return run_schema_steps(c, {{Tolerant, "ALTER TABLE users ADD COLUMN pin_length INTEGER"}});
          }};
}

Migration migration_v7() {
  return {7, "no-op version bump", [](Connection&) -> Result<void> { return {}; }};
}

Migration migration_v8() {
  // Older releases wrote 4 for every PIN whose length they did not know;
  // only a recorded 4 beside a real PIN is such a guess.
  return {8, "clear assumed PIN lengths", [](Connection& c) {
            return run_schema_steps(c, {{Required, R"sql(
                UPDATE users SET pin_length = NULL
                WHERE pin_length = 4 AND pin IS NOT NULL AND TRIM(pin) != '')sql"}});
          }};
}

Migration migration_v9() {
  return {9, "optimistic locking version columns", [](Connection& c) {
            return run_schema_steps(c, {
                {Tolerant, "ALTER TABLE customers ADD COLUMN version INTEGER NOT NULL DEFAULT 1"},
                {Tolerant, "ALTER TABLE expenses ADD COLUMN version INTEGER NOT NULL DEFAULT 1"},
            });
          }};
}

Migration migration_v10() {
  // Sales that already share a request id keep the index from being made;
  // the column is still added and the version recorded.
  return {10, "sale idempotency request_id column", [](Connection& c) {
            return run_schema_steps(c, {
                {Tolerant, "ALTER TABLE sales ADD COLUMN request_id TEXT"},
                {Tolerant, R"sql(CREATE UNIQUE INDEX IF NOT EXISTS idx_sales_request_id
                                 ON sales (request_id) WHERE request_id IS NOT NULL)sql"},
            });
          }};
}

}  // namespace pos::db
