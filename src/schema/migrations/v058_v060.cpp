// v58-v60 of the phone register: an editable device status, acquisition
// cycles (one handset bought in and sold more than once), and products that
// stand for registered handsets kept serialized with stock from the cycles.
#include <string>

#include <fmt/format.h>

#include "base/log.hpp"
#include "schema/migrations/v050_v076_bodies.hpp"
#include "db/schema_steps.hpp"
#include "db/statement.hpp"

namespace pos::db::migrations {

namespace {

constexpr const char* kFirstCyclesSql = R"sql(
  INSERT OR IGNORE INTO phone_acquisition_cycles
    (phone_registration_id, cycle_number, acquired_at, purchase_price_cents,
     seller_name, seller_phone, seller_cin, sold_at, status)
  SELECT r.id, 1, COALESCE(r.purchase_date, r.created_at, datetime('now')), r.purchase_price_cents,
         COALESCE(r.seller_name, ''), COALESCE(r.seller_phone, ''), COALESCE(r.seller_cin, ''), r.sold_at,
         CASE WHEN COALESCE(r.is_sold, 0) = 1 THEN 'sold' ELSE 'in_stock' END
    FROM phone_registrations r
   WHERE NOT EXISTS (SELECT 1 FROM phone_acquisition_cycles c WHERE c.phone_registration_id = r.id)
     {})sql";

// Both triggers only ever set the mark; removing a link never clears it.
constexpr const char* kSerializedMarkTriggersSql = R"sql(
  CREATE TRIGGER {0}trg_phone_link_marks_product_serialized
  AFTER INSERT ON phone_registrations
  WHEN NEW.product_barcode IS NOT NULL AND TRIM(NEW.product_barcode) <> ''
  BEGIN
    UPDATE products SET requires_serial = 1 WHERE barcode = NEW.product_barcode;
  END;
  CREATE TRIGGER {0}trg_phone_relink_marks_product_serialized
  AFTER UPDATE OF product_barcode ON phone_registrations
  WHEN NEW.product_barcode IS NOT NULL AND TRIM(NEW.product_barcode) <> ''
  BEGIN
    UPDATE products SET requires_serial = 1 WHERE barcode = NEW.product_barcode;
  END;)sql";

constexpr const char* kCyclesTableSql = R"sql(
  CREATE TABLE IF NOT EXISTS phone_acquisition_cycles (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    phone_registration_id INTEGER NOT NULL REFERENCES phone_registrations(id) ON DELETE CASCADE,
    cycle_number INTEGER NOT NULL DEFAULT 1,
    acquired_at TEXT NOT NULL DEFAULT (datetime('now')),
    purchase_price_cents INTEGER,
    seller_name TEXT NOT NULL DEFAULT '',
    seller_phone TEXT NOT NULL DEFAULT '',
    seller_cin TEXT NOT NULL DEFAULT '',
    acquired_by TEXT,
    acquire_reason TEXT,
    sold_at TEXT,
    sold_sale_item_id INTEGER,
    sale_price_cents INTEGER,
    status TEXT NOT NULL DEFAULT 'in_stock',
    UNIQUE(phone_registration_id, cycle_number)
  ))sql";

// A row whose sale line is gone cannot enter the rebuilt ledger (its foreign
// key is enforced); it is kept here instead, so the rebuild neither drops a
// record nor fails on every start.
constexpr const char* kOrphanCondition =
    "o.imei IS NULL OR o.sale_item_id IS NULL "
    "OR NOT EXISTS (SELECT 1 FROM sale_items si WHERE si.id = o.sale_item_id)";

Result<void> rebuild_sold_imeis_per_cycle(Connection& c) {
  auto orphans = TRY(query_row(c, fmt::format("SELECT COUNT(*) FROM sold_imeis o WHERE {}", kOrphanCondition), {},
                               read_int64));
  if (orphans > 0) {
    TRY(run_required(c, R"sql(
      CREATE TABLE IF NOT EXISTS sold_imeis_quarantine (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        imei TEXT,
        sale_item_id INTEGER,
        sold_at TEXT,
        reason TEXT NOT NULL,
        quarantined_at TEXT NOT NULL DEFAULT (datetime('now'))
      ))sql"));
    TRY(run_required(c, fmt::format("INSERT INTO sold_imeis_quarantine (imei, sale_item_id, sold_at, reason) "
                                    "SELECT o.imei, o.sale_item_id, o.sold_at, 'sale line missing' "
                                    "FROM sold_imeis o WHERE {} ORDER BY o.rowid",
                                    kOrphanCondition)));
    log::target("app_lib::database")
        ->info("v59: {} sold IMEI row(s) without their sale line kept in sold_imeis_quarantine", orphans);
  }
  TRY(run_required(c, R"sql(
    CREATE TABLE sold_imeis_cycled (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      imei TEXT NOT NULL,
      cycle_id INTEGER,
      sale_item_id INTEGER NOT NULL,
      sold_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
      FOREIGN KEY (sale_item_id) REFERENCES sale_items(id) ON DELETE CASCADE
    ))sql"));
  // cycle_id of the old table is NULL on a first run (just added); on a
  // table that already had it, a recorded cycle is kept.
  TRY(run_required(c, fmt::format(R"sql(
    INSERT INTO sold_imeis_cycled (imei, cycle_id, sale_item_id, sold_at)
    SELECT o.imei,
           COALESCE(o.cycle_id,
             (SELECT cy.id FROM phone_acquisition_cycles cy WHERE cy.sold_sale_item_id = o.sale_item_id LIMIT 1)),
           o.sale_item_id, o.sold_at
      FROM sold_imeis o
     WHERE NOT ({})
     ORDER BY o.rowid)sql",
                                  kOrphanCondition)));
  TRY(run_required(c, "DROP TABLE sold_imeis"));
  TRY(run_required(c, "ALTER TABLE sold_imeis_cycled RENAME TO sold_imeis"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_sold_imeis_sale_item ON sold_imeis(sale_item_id)"));
  TRY(run_tolerant(c, "CREATE UNIQUE INDEX IF NOT EXISTS idx_sold_imeis_cycle_unique ON sold_imeis(imei, cycle_id) "
                      "WHERE cycle_id IS NOT NULL"));
  TRY(run_tolerant(c, "CREATE UNIQUE INDEX IF NOT EXISTS idx_sold_imeis_legacy_unique ON sold_imeis(imei) "
                      "WHERE cycle_id IS NULL"));
  return {};
}

}  // namespace

Result<void> insert_first_phone_cycles(Connection& c, bool live_only) {
  return run_required(c, fmt::format(kFirstCyclesSql, live_only ? "AND r.deleted_at IS NULL" : ""));
}

Result<void> create_serialized_mark_triggers(Connection& c) {
  return run_required_batch(c, fmt::format(kSerializedMarkTriggersSql, "IF NOT EXISTS "));
}

Result<void> recreate_serialized_mark_triggers(Connection& c) {
  return run_required_batch(c, "DROP TRIGGER IF EXISTS trg_phone_link_marks_product_serialized;"
                               "DROP TRIGGER IF EXISTS trg_phone_relink_marks_product_serialized;" +
                                   fmt::format(kSerializedMarkTriggersSql, ""));
}

Result<void> migration_v58(Connection& c) {
  for (const char* sql : {
           "ALTER TABLE phone_registrations ADD COLUMN device_status TEXT NOT NULL DEFAULT 'clear'",
           "ALTER TABLE phone_registrations ADD COLUMN status_reason TEXT",
           "ALTER TABLE phone_registrations ADD COLUMN status_updated_at TEXT",
           "ALTER TABLE phone_registrations ADD COLUMN status_updated_by TEXT",
           "CREATE INDEX IF NOT EXISTS idx_phone_registrations_device_status "
           "ON phone_registrations(device_status) WHERE deleted_at IS NULL",
       }) {
    TRY(run_tolerant(c, sql));
  }
  log::target("app_lib::database")->info("v58: phone registry device status");
  return {};
}

Result<void> migration_v59(Connection& c) {
  TRY(run_required(c, kCyclesTableSql));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_phone_cycles_registration "
                      "ON phone_acquisition_cycles(phone_registration_id)"));
  TRY(run_tolerant(c, "CREATE UNIQUE INDEX IF NOT EXISTS idx_phone_cycles_one_open "
                      "ON phone_acquisition_cycles(phone_registration_id) WHERE status = 'in_stock'"));
  TRY(insert_first_phone_cycles(c, false));
  // A sold cycle points at the newest paid sale line of its handset.
  TRY(run_tolerant(c, R"sql(
    UPDATE phone_acquisition_cycles
       SET sold_sale_item_id = (
         SELECT MAX(si.id) FROM sale_items si JOIN sales s ON s.id = si.sale_id
          WHERE si.phone_registration_id = phone_acquisition_cycles.phone_registration_id
            AND s.payment_status = 'paid')
     WHERE status = 'sold' AND sold_sale_item_id IS NULL)sql"));
  TRY(run_tolerant(c, "ALTER TABLE sold_imeis ADD COLUMN cycle_id INTEGER"));
  TRY(run_tolerant(c, "ALTER TABLE sold_serials ADD COLUMN cycle_id INTEGER"));

  auto no_staging_table = query_row(
      c, "SELECT COUNT(*) = 0 FROM sqlite_master WHERE type = 'table' AND name = 'sold_imeis_cycled'", {},
      [](const Row& row) { return row.get_bool(0); });
  if (!no_staging_table || *no_staging_table) TRY(rebuild_sold_imeis_per_cycle(c));

  for (const char* sql : {
           "ALTER TABLE sale_items ADD COLUMN phone_cycle_id INTEGER",
           R"sql(
    UPDATE sale_items
       SET phone_cycle_id = (SELECT cy.id FROM phone_acquisition_cycles cy WHERE cy.sold_sale_item_id = sale_items.id LIMIT 1)
     WHERE phone_registration_id IS NOT NULL AND phone_cycle_id IS NULL)sql",
           "DROP INDEX IF EXISTS idx_sale_items_phone_registration_unique",
           "CREATE UNIQUE INDEX IF NOT EXISTS idx_sale_items_phone_cycle_unique "
           "ON sale_items(phone_cycle_id) WHERE phone_cycle_id IS NOT NULL",
       }) {
    TRY(run_tolerant(c, sql));
  }
  log::target("app_lib::database")->info("v59: phone acquisition cycles + per-cycle anti-fraud ledgers");
  return {};
}

Result<void> migration_v60(Connection& c) {
  TRY(insert_first_phone_cycles(c, false));

  // Product links that older releases kept in settings. A value that is not a
  // JSON object is left alone: json_each would fail on every start, and the
  // members of an array are positions, not registration ids.
  for (const char* key : {"phone_register_barcodes", "phone_barcode_map"}) {
    auto usable = TRY(query_optional_row(
        c, "SELECT CASE WHEN json_valid(value) THEN json_type(value) = 'object' ELSE 0 END "
           "FROM settings WHERE key = ?1",
        {key}, [](const Row& row) { return row.get_bool(0); }));
    if (!usable.value_or(false)) continue;
    auto done = conn_execute(c, R"sql(
      UPDATE phone_registrations
         SET product_barcode = (
           SELECT p.barcode FROM json_each((SELECT value FROM settings WHERE key = ?1)) j
             JOIN products p ON p.barcode = j.value
            WHERE CAST(j.key AS INTEGER) = phone_registrations.id LIMIT 1)
       WHERE (product_barcode IS NULL OR TRIM(product_barcode) = '')
         AND EXISTS (
           SELECT 1 FROM json_each((SELECT value FROM settings WHERE key = ?1)) j
             JOIN products p ON p.barcode = j.value
            WHERE CAST(j.key AS INTEGER) = phone_registrations.id))sql",
                             {key});
    if (!done && !is_tolerable_schema_failure(done.error())) return std::unexpected(done.error());
  }

  TRY(run_required(c, R"sql(
    UPDATE products SET requires_serial = 1
     WHERE barcode IN (SELECT product_barcode FROM phone_registrations
                        WHERE deleted_at IS NULL AND product_barcode IS NOT NULL))sql"));
  // 0 or 1 here: the stock-ceiling triggers of older releases may still
  // refuse more than 1 (v63 drops them; v64 then counts the open cycles).
  TRY(run_required(c, R"sql(
    UPDATE products
       SET stock_quantity = CASE WHEN EXISTS (
             SELECT 1 FROM phone_registrations r JOIN phone_acquisition_cycles cy ON cy.phone_registration_id = r.id
              WHERE r.deleted_at IS NULL AND r.product_barcode = products.barcode AND cy.status = 'in_stock')
           THEN 1 ELSE 0 END
     WHERE barcode IN (SELECT product_barcode FROM phone_registrations
                        WHERE deleted_at IS NULL AND product_barcode IS NOT NULL))sql"));
  TRY(create_serialized_mark_triggers(c));
  log::target("app_lib::database")->info("v60: repaired acquisition cycles and derived linked handset stock");
  return {};
}

}  // namespace pos::db::migrations
