// v62-v65 of the phone register: donor teardowns with their salvaged parts,
// removal of the stock-ceiling triggers of older releases, possession
// reconciled to the acquisition cycles, and a late teardown column.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/log.hpp"
#include "schema/migrations/v050_v076_bodies.hpp"
#include "db/schema_probe.hpp"
#include "db/schema_steps.hpp"
#include "db/statement.hpp"

namespace pos::db::migrations {

namespace {

// The ceiling triggers of older releases carried different names over time;
// they are found by what they do (abort when stock exceeds one).
constexpr const char* kCeilingTriggerNamesSql =
    "SELECT name FROM sqlite_master "
    "WHERE type = 'trigger' AND tbl_name = 'products' "
    "AND sql LIKE '%RAISE(ABORT%' "
    "AND (sql LIKE '%stock_quantity > 1%' OR sql LIKE '%0 or 1%')";

Result<std::string> read_trigger_name_row(const Row& row) { return row.get_text(0); }

// A name from the schema catalogue as a quoted identifier.
std::string quoted_identifier(std::string_view name) {
  std::string quoted = "\"";
  for (char ch : name) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  quoted += '"';
  return quoted;
}

}  // namespace

Result<void> migration_v62(Connection& c) {
  TRY(run_required(c, R"sql(
    CREATE TABLE IF NOT EXISTS phone_teardowns (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      teardown_number INTEGER NOT NULL,
      phone_registration_id INTEGER REFERENCES phone_registrations(id) ON DELETE SET NULL,
      phone_cycle_id INTEGER,
      donor_brand TEXT NOT NULL DEFAULT '',
      donor_model TEXT NOT NULL DEFAULT '',
      donor_imei TEXT,
      donor_cost_cents INTEGER NOT NULL DEFAULT 0,
      scrap_value_cents INTEGER NOT NULL DEFAULT 0,
      allocation_method TEXT NOT NULL DEFAULT 'value',
      allocated_cents INTEGER NOT NULL DEFAULT 0,
      technician TEXT,
      notes TEXT NOT NULL DEFAULT '',
      donor_prior_for_parts INTEGER NOT NULL DEFAULT 0,
      torn_down_at TEXT NOT NULL DEFAULT (datetime('now')),
      created_at TEXT NOT NULL DEFAULT (datetime('now')),
      reversed_at TEXT,
      reversed_by TEXT,
      reversed_reason TEXT
    ))sql"));
  for (const char* sql : {
           "CREATE UNIQUE INDEX IF NOT EXISTS idx_phone_teardowns_number ON phone_teardowns(teardown_number)",
           "CREATE INDEX IF NOT EXISTS idx_phone_teardowns_registration ON phone_teardowns(phone_registration_id)",
           "CREATE INDEX IF NOT EXISTS idx_phone_teardowns_torn_down ON phone_teardowns(torn_down_at DESC)",
           "CREATE UNIQUE INDEX IF NOT EXISTS idx_phone_teardowns_one_per_donor ON phone_teardowns(phone_registration_id) "
           "WHERE reversed_at IS NULL AND phone_registration_id IS NOT NULL",
       }) {
    TRY(run_tolerant(c, sql));
  }
  TRY(run_required(c, R"sql(
    CREATE TABLE IF NOT EXISTS phone_teardown_lines (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      teardown_id INTEGER NOT NULL REFERENCES phone_teardowns(id) ON DELETE CASCADE,
      component_id TEXT NOT NULL,
      disposition TEXT NOT NULL DEFAULT 'harvested',
      functional_grade TEXT NOT NULL DEFAULT 'untested',
      cosmetic_grade TEXT,
      qty INTEGER NOT NULL DEFAULT 1,
      product_barcode TEXT,
      product_id INTEGER,
      pull_code TEXT,
      allocated_cost_cents INTEGER NOT NULL DEFAULT 0,
      expected_price_cents INTEGER NOT NULL DEFAULT 0,
      notes TEXT NOT NULL DEFAULT '',
      stocked_at TEXT,
      voided_at TEXT
    ))sql"));
  for (const char* sql : {
           "CREATE INDEX IF NOT EXISTS idx_phone_teardown_lines_teardown ON phone_teardown_lines(teardown_id)",
           "CREATE INDEX IF NOT EXISTS idx_phone_teardown_lines_barcode ON phone_teardown_lines(product_barcode) "
           "WHERE product_barcode IS NOT NULL",
           "CREATE UNIQUE INDEX IF NOT EXISTS idx_phone_teardown_lines_pull_code ON phone_teardown_lines(pull_code) "
           "WHERE pull_code IS NOT NULL AND voided_at IS NULL",
       }) {
    TRY(run_tolerant(c, sql));
  }
  TRY(add_column_if_missing(c, "phone_registrations", "acquired_for_parts", "INTEGER NOT NULL DEFAULT 0"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_phone_registrations_for_parts "
                      "ON phone_registrations(acquired_for_parts) WHERE acquired_for_parts = 1"));
  log::target("app_lib::database")->info("v62: donor teardowns and salvage cost allocation ready");
  return {};
}

Result<void> migration_v63(Connection& c) {
  TRY(run_required_batch(c, "DROP TRIGGER IF EXISTS trg_products_serialized_stock_insert;"
                            "DROP TRIGGER IF EXISTS trg_products_serialized_stock_update;"));
  // Every name is read before the first drop changes the catalogue.
  auto names = TRY(query_rows(c, kCeilingTriggerNamesSql, {}, read_trigger_name_row));
  for (const auto& name : names) {
    TRY(run_required_batch(c, "DROP TRIGGER IF EXISTS " + quoted_identifier(name)));
  }
  TRY(recreate_serialized_mark_triggers(c));
  log::target("app_lib::database")
      ->info("v63: serialized stock ceiling removed ({} stale trigger(s) dropped)", names.size());
  return {};
}

Result<void> migration_v64(Connection& c) {
  TRY(insert_first_phone_cycles(c, true));
  // A product that stands for a handset holds 1 while the shop has it and 0
  // otherwise; only products whose stock differs are written and counted.
  auto stock_changes = TRY(conn_execute_no_params(c, R"sql(
    WITH wanted AS (
      SELECT r.product_barcode AS barcode,
             MAX(EXISTS (SELECT 1 FROM phone_acquisition_cycles cy
                          WHERE cy.phone_registration_id = r.id AND cy.status = 'in_stock')) AS stock
        FROM phone_registrations r
       WHERE r.deleted_at IS NULL AND r.product_barcode IS NOT NULL
       GROUP BY r.product_barcode)
    UPDATE products
       SET stock_quantity = (SELECT w.stock FROM wanted w WHERE w.barcode = products.barcode)
     WHERE barcode IN (SELECT barcode FROM wanted)
       AND stock_quantity IS NOT (SELECT w.stock FROM wanted w WHERE w.barcode = products.barcode))sql"));
  auto flag_changes = TRY(conn_execute_no_params(c, R"sql(
    UPDATE phone_registrations SET is_sold = 0, sold_at = NULL
     WHERE deleted_at IS NULL
       AND (COALESCE(is_sold, 0) = 1 OR sold_at IS NOT NULL)
       AND EXISTS (SELECT 1 FROM phone_acquisition_cycles cy
                    WHERE cy.phone_registration_id = phone_registrations.id AND cy.status = 'in_stock'))sql"));
  log::target("app_lib::database")
      ->info("v64: reconciled handset possession ({} stock count(s), {} legacy sold flag(s) repaired)", stock_changes,
             flag_changes);
  return {};
}

Result<void> migration_v65(Connection& c) {
  if (TRY(table_exists(c, "phone_teardowns"))) {
    TRY(add_column_if_missing(c, "phone_teardowns", "donor_prior_for_parts", "INTEGER NOT NULL DEFAULT 0"));
  }
  log::target("app_lib::database")->info("v65: phone_teardowns.donor_prior_for_parts ready");
  return {};
}

}  // namespace pos::db::migrations
