// v61: named storage zones, the zone of each product, and the waste log's
// zone, photo and recovered value.
#include <optional>

#include "base/log.hpp"
#include "schema/migrations/v050_v076_bodies.hpp"
#include "db/schema_steps.hpp"
#include "db/statement.hpp"

namespace pos::db::migrations {

namespace {

struct DefaultZone {
  const char* id;
  const char* name;
  const char* kind;
  std::int64_t sort_order;
  std::optional<double> target_temp_c;
};

constexpr DefaultZone kDefaultZones[] = {
    {"sales-floor", "Sales Floor", "display", 0, std::nullopt},
    {"cold-storage", "Cold Storage", "fridge", 1, 4.0},
    {"freezer", "Freezer", "freezer", 2, -18.0},
    {"back-stock", "Back Stock", "warehouse", 3, std::nullopt},
};

struct AddedColumn {
  const char* table;
  const char* column;
  const char* definition;
};

constexpr AddedColumn kAddedColumns[] = {
    {"waste_log", "storage_zone_id", "TEXT"},
    {"waste_log", "photo_path", "TEXT"},
    {"waste_log", "recovered_value_cents", "INTEGER NOT NULL DEFAULT 0"},
    {"product_batches", "storage_zone_id", "TEXT"},
};

}  // namespace

Result<void> migration_v61(Connection& c) {
  TRY(run_required(c, R"sql(
    CREATE TABLE IF NOT EXISTS storage_zones (
      id TEXT PRIMARY KEY,
      name TEXT NOT NULL,
      kind TEXT NOT NULL DEFAULT 'shelf',
      sort_order INTEGER NOT NULL DEFAULT 0,
      target_temp_c REAL,
      archived_at TEXT,
      created_at TEXT NOT NULL DEFAULT (datetime('now'))
    ))sql"));
  TRY(run_required(c, R"sql(
    CREATE TABLE IF NOT EXISTS product_storage (
      product_barcode TEXT PRIMARY KEY,
      zone_id TEXT NOT NULL REFERENCES storage_zones(id) ON DELETE CASCADE,
      updated_at TEXT NOT NULL DEFAULT (datetime('now'))
    ))sql"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_product_storage_zone ON product_storage(zone_id)"));

  // A shop that already has zones of its own keeps exactly those.
  if (TRY(query_row(c, "SELECT COUNT(*) FROM storage_zones", {}, read_int64)) == 0) {
    auto insert = TRY(conn_prepare(c, "INSERT OR IGNORE INTO storage_zones (id, name, kind, sort_order, target_temp_c) "
                                      "VALUES (?1, ?2, ?3, ?4, ?5)"));
    for (const auto& zone : kDefaultZones) {
      TRY(insert.execute({zone.id, zone.name, zone.kind, zone.sort_order, zone.target_temp_c}));
    }
  }

  for (const auto& added : kAddedColumns) {
    TRY(add_column_if_missing(c, added.table, added.column, added.definition));
  }
  for (const char* sql : {
           "CREATE INDEX IF NOT EXISTS idx_waste_log_reason_recorded ON waste_log(reason, recorded_at DESC)",
           "CREATE INDEX IF NOT EXISTS idx_waste_log_zone ON waste_log(storage_zone_id)",
           "CREATE INDEX IF NOT EXISTS idx_waste_log_recorded_by ON waste_log(recorded_by)",
           "CREATE INDEX IF NOT EXISTS idx_product_batches_open_expiry "
           "ON product_batches(expiry_date, product_barcode) WHERE quantity > 0",
       }) {
    TRY(run_tolerant(c, sql));
  }
  log::target("app_lib::database")->info("v61: storage zones, waste recovery and prevention indexes ready");
  return {};
}

}  // namespace pos::db::migrations
