// v89 to v95: history triggers that allow a user's deletion, the customer of
// a return, the table of extra barcodes with the compact-code counter, the
// tax identity of a sale's snapshot and the retention columns of contracts.
#include <array>
#include <string>

#include "schema/migrations/v077_v105.hpp"
#include "db/schema_probe.hpp"
#include "db/schema_steps.hpp"
#include "db/statement.hpp"
#include "history/rewind_schema.hpp"

namespace pos::db {

namespace {

// The counter's seed and floor: compact codes start at six digits.
constexpr std::int64_t kCompactCodeFloor = 100000;
// Codes of eight digits beginning with 2 were an earlier scheme; the counter
// goes back to six digits from there.
constexpr std::int64_t kEightDigitStart = 20000000;

Result<void> migration_v90(Connection& c) {
  if (!TRY(column_exists(c, "returns", "customer_id"))) {
    TRY(run_required(c, "ALTER TABLE returns ADD COLUMN customer_id TEXT"));
  }
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_returns_customer_id ON returns(customer_id)"));
  if (TRY(column_exists(c, "sales", "customer_id"))) {
    TRY(run_tolerant(c, R"(UPDATE returns
SET customer_id = (
  SELECT s.customer_id FROM sales s
  WHERE s.id = returns.original_sale_id
    AND s.customer_id IS NOT NULL AND TRIM(s.customer_id) <> ''
  LIMIT 1)
WHERE (customer_id IS NULL OR TRIM(customer_id) = '')
  AND original_sale_id IS NOT NULL)"));
  }
  return {};
}

Result<void> create_barcode_aliases_and_counter(Connection& c) {
  TRY(run_required_batch(c, R"(
CREATE TABLE IF NOT EXISTS product_barcode_aliases (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,
  barcode TEXT NOT NULL,
  kind TEXT NOT NULL,
  created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE UNIQUE INDEX IF NOT EXISTS uq_product_barcode_aliases_barcode ON product_barcode_aliases(barcode);
CREATE UNIQUE INDEX IF NOT EXISTS uq_product_barcode_aliases_product_kind ON product_barcode_aliases(product_id, kind);
CREATE INDEX IF NOT EXISTS idx_product_barcode_aliases_product_id ON product_barcode_aliases(product_id);
CREATE TABLE IF NOT EXISTS brantel_compact_barcode_seq (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  next_value INTEGER NOT NULL
);)"));
  TRY(conn_execute(c, "INSERT OR IGNORE INTO brantel_compact_barcode_seq (id, next_value) VALUES (1, ?1)",
                   {kCompactCodeFloor}));
  return {};
}

Result<void> migration_v92(Connection& c) {
  TRY(create_barcode_aliases_and_counter(c));
  TRY(conn_execute(c, "UPDATE brantel_compact_barcode_seq SET next_value = ?1 WHERE id = 1 AND next_value >= ?2",
                   {kCompactCodeFloor, kEightDigitStart}));
  return {};
}

Result<void> migration_v93(Connection& c) {
  TRY(create_barcode_aliases_and_counter(c));
  TRY(conn_execute(c, "UPDATE brantel_compact_barcode_seq SET next_value = ?1 WHERE id = 1 AND next_value < ?1",
                   {kCompactCodeFloor}));
  return {};
}

Result<void> migration_v94(Connection& c) {
  if (!TRY(column_exists(c, "sale_tax_summaries", "tax_id_number"))) {
    TRY(run_required(c, "ALTER TABLE sale_tax_summaries ADD COLUMN tax_id_number TEXT NOT NULL DEFAULT ''"));
  }
  if (!TRY(column_exists(c, "sale_tax_summaries", "tax_id_label"))) {
    TRY(run_required(c, "ALTER TABLE sale_tax_summaries ADD COLUMN tax_id_label TEXT NOT NULL DEFAULT ''"));
  }
  return {};
}

Result<void> migration_v95(Connection& c) {
  static constexpr std::array kColumns = {"voided_at",   "void_reason",    "voided_by_id",   "voided_by_name",
                                          "archived_at", "archive_reason", "archived_by_id", "archived_by_name"};
  for (const char* column : kColumns) {
    if (!TRY(column_exists(c, "phone_shop_contracts", column))) {
      TRY(run_required(c, std::string("ALTER TABLE phone_shop_contracts ADD COLUMN ") + column + " TEXT"));
    }
  }
  return {};
}

}  // namespace

void append_migrations_v89_to_v95(std::vector<MigrationStep>& steps) {
  steps.push_back(
      Migration{89, "Rewind immutable history user deletion compatibility", history::migrate_rewind_actor_columns});
  steps.push_back(Migration{90, "returns.customer_id for return details", migration_v90});
  steps.push_back(Migration{91, "product_barcode_aliases + Brantel Compact sequence", create_barcode_aliases_and_counter});
  // The stored description keeps the characters an older release wrote in
  // place of arrows.
  steps.push_back(Migration{92, "Brantel Compact short growing codes (4\xCE\x93\xC3\xA5\xC3\x86" "6\xCE\x93\xC3\xA5\xC3\x86" "8 digits)",
                            migration_v92});
  steps.push_back(Migration{93, "Brantel Compact auto-mint starts at 6 digits", migration_v93});
  steps.push_back(Migration{94, "immutable sale tax registration identity", migration_v94});
  steps.push_back(Migration{95, "phone contract retention columns", migration_v95});
}

}  // namespace pos::db
