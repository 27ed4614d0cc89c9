#include "catalogs/catalog_tables.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "db/schema_steps.hpp"
#include "db/statement.hpp"

namespace pos::catalogs {
namespace {

constexpr std::string_view kScreenProtectorTables = R"sql(
CREATE TABLE IF NOT EXISTS screen_protector_catalog_meta (
    provider TEXT PRIMARY KEY NOT NULL,
    catalog_version TEXT NOT NULL,
    built_at TEXT NOT NULL,
    installed_at TEXT NOT NULL,
    bundle_sha256 TEXT NOT NULL,
    group_count INTEGER NOT NULL CHECK(group_count >= 0)
);
CREATE TABLE IF NOT EXISTS screen_protector_catalog_lines (
    provider TEXT NOT NULL,
    line_id TEXT NOT NULL,
    line_name TEXT NOT NULL,
    source_date TEXT NOT NULL,
    source_url TEXT NOT NULL,
    sha256 TEXT NOT NULL,
    PRIMARY KEY (provider, line_id),
    FOREIGN KEY (provider) REFERENCES screen_protector_catalog_meta(provider) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS screen_protector_compatibility_groups (
    provider TEXT NOT NULL,
    group_id TEXT NOT NULL,
    line_id TEXT NOT NULL,
    brand TEXT NOT NULL,
    models_text TEXT NOT NULL,
    search_text TEXT NOT NULL,
    source_date TEXT NOT NULL,
    PRIMARY KEY (provider, group_id),
    FOREIGN KEY (provider, line_id) REFERENCES screen_protector_catalog_lines(provider, line_id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_screen_protector_groups_filter
    ON screen_protector_compatibility_groups(provider, line_id, brand);
CREATE INDEX IF NOT EXISTS idx_screen_protector_groups_brand
    ON screen_protector_compatibility_groups(provider, brand);
)sql";

constexpr std::string_view kCaseTables = R"sql(
CREATE TABLE IF NOT EXISTS case_catalog_meta (
    provider TEXT PRIMARY KEY NOT NULL,
    catalog_version TEXT NOT NULL,
    built_at TEXT NOT NULL,
    installed_at TEXT NOT NULL,
    bundle_sha256 TEXT NOT NULL,
    group_count INTEGER NOT NULL CHECK(group_count >= 0)
);
CREATE TABLE IF NOT EXISTS case_catalog_case_types (
    provider TEXT NOT NULL,
    case_type TEXT NOT NULL,
    case_type_name TEXT NOT NULL,
    PRIMARY KEY (provider, case_type),
    FOREIGN KEY (provider) REFERENCES case_catalog_meta(provider) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS case_compatibility_groups (
    provider TEXT NOT NULL,
    group_id TEXT NOT NULL,
    case_type TEXT NOT NULL,
    brand TEXT NOT NULL,
    models_text TEXT NOT NULL,
    case_label TEXT NOT NULL,
    case_ref TEXT NOT NULL,
    source_name TEXT NOT NULL,
    source_url TEXT NOT NULL,
    source_date TEXT NOT NULL,
    search_text TEXT NOT NULL,
    PRIMARY KEY (provider, group_id),
    FOREIGN KEY (provider, case_type) REFERENCES case_catalog_case_types(provider, case_type) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_case_groups_filter ON case_compatibility_groups(provider, case_type, brand);
CREATE INDEX IF NOT EXISTS idx_case_groups_brand ON case_compatibility_groups(provider, brand);
)sql";

constexpr std::string_view kDisplayTables = R"sql(
CREATE TABLE IF NOT EXISTS display_catalog_meta (
    provider TEXT PRIMARY KEY NOT NULL,
    catalog_version TEXT NOT NULL,
    built_at TEXT NOT NULL,
    installed_at TEXT NOT NULL,
    bundle_sha256 TEXT NOT NULL,
    group_count INTEGER NOT NULL CHECK(group_count >= 0)
);
CREATE TABLE IF NOT EXISTS display_catalog_part_types (
    provider TEXT NOT NULL,
    part_type TEXT NOT NULL,
    part_type_name TEXT NOT NULL,
    PRIMARY KEY (provider, part_type),
    FOREIGN KEY (provider) REFERENCES display_catalog_meta(provider) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS display_compatibility_groups (
    provider TEXT NOT NULL,
    group_id TEXT NOT NULL,
    part_type TEXT NOT NULL,
    brand TEXT NOT NULL,
    models_text TEXT NOT NULL,
    part_label TEXT NOT NULL,
    search_text TEXT NOT NULL,
    PRIMARY KEY (provider, group_id),
    FOREIGN KEY (provider, part_type) REFERENCES display_catalog_part_types(provider, part_type) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_display_groups_filter ON display_compatibility_groups(provider, part_type, brand);
CREATE INDEX IF NOT EXISTS idx_display_groups_brand ON display_compatibility_groups(provider, brand);
)sql";

constexpr std::string_view kChargingTables = R"sql(
CREATE TABLE IF NOT EXISTS charging_catalog_meta (
    provider TEXT PRIMARY KEY NOT NULL,
    catalog_version TEXT NOT NULL,
    built_at TEXT NOT NULL,
    installed_at TEXT NOT NULL,
    bundle_sha256 TEXT NOT NULL,
    group_count INTEGER NOT NULL CHECK(group_count >= 0)
);
CREATE TABLE IF NOT EXISTS charging_catalog_part_types (
    provider TEXT NOT NULL,
    part_type TEXT NOT NULL,
    part_type_name TEXT NOT NULL,
    PRIMARY KEY (provider, part_type),
    FOREIGN KEY (provider) REFERENCES charging_catalog_meta(provider) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS charging_compatibility_groups (
    provider TEXT NOT NULL,
    group_id TEXT NOT NULL,
    part_type TEXT NOT NULL,
    brand TEXT NOT NULL,
    models_text TEXT NOT NULL,
    part_label TEXT NOT NULL,
    search_text TEXT NOT NULL,
    PRIMARY KEY (provider, group_id),
    FOREIGN KEY (provider, part_type) REFERENCES charging_catalog_part_types(provider, part_type) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_charging_groups_filter ON charging_compatibility_groups(provider, part_type, brand);
CREATE INDEX IF NOT EXISTS idx_charging_groups_brand ON charging_compatibility_groups(provider, brand);
)sql";

constexpr std::string_view kBatteryTables = R"sql(
CREATE TABLE IF NOT EXISTS battery_catalog_meta (
    provider TEXT PRIMARY KEY NOT NULL,
    catalog_version TEXT NOT NULL,
    built_at TEXT NOT NULL,
    installed_at TEXT NOT NULL,
    bundle_sha256 TEXT NOT NULL,
    group_count INTEGER NOT NULL CHECK(group_count >= 0)
);
CREATE TABLE IF NOT EXISTS battery_catalog_part_types (
    provider TEXT NOT NULL,
    part_type TEXT NOT NULL,
    part_type_name TEXT NOT NULL,
    PRIMARY KEY (provider, part_type),
    FOREIGN KEY (provider) REFERENCES battery_catalog_meta(provider) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS battery_compatibility_groups (
    provider TEXT NOT NULL,
    group_id TEXT NOT NULL,
    part_type TEXT NOT NULL,
    brand TEXT NOT NULL,
    battery_code TEXT NOT NULL,
    models_text TEXT NOT NULL,
    part_label TEXT NOT NULL,
    nominal_capacity_mah INTEGER,
    nominal_voltage REAL,
    cell_count INTEGER NOT NULL DEFAULT 1 CHECK(cell_count IN (1, 2)),
    search_text TEXT NOT NULL,
    PRIMARY KEY (provider, group_id),
    FOREIGN KEY (provider, part_type) REFERENCES battery_catalog_part_types(provider, part_type) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_battery_groups_filter ON battery_compatibility_groups(provider, part_type, brand);
CREATE INDEX IF NOT EXISTS idx_battery_groups_brand ON battery_compatibility_groups(provider, brand);
CREATE INDEX IF NOT EXISTS idx_battery_groups_code ON battery_compatibility_groups(provider, battery_code);
)sql";

// A rebuildable catalogue: its groups table as probed, the columns the
// install writes there, and the statements that drop and create its tables.
struct RebuildableCatalog {
  std::string_view table_info_sql;
  std::vector<std::string_view> group_columns;
  std::string_view drop_sql;
  std::string_view create_sql;
};

const RebuildableCatalog kDisplay{
    "PRAGMA table_info(display_compatibility_groups)",
    {"provider", "group_id", "part_type", "brand", "models_text", "part_label", "search_text"},
    "DROP TABLE IF EXISTS display_compatibility_groups;"
    "DROP TABLE IF EXISTS display_catalog_part_types;"
    "DROP TABLE IF EXISTS display_catalog_meta;",
    kDisplayTables,
};

const RebuildableCatalog kCharging{
    "PRAGMA table_info(charging_compatibility_groups)",
    {"provider", "group_id", "part_type", "brand", "models_text", "part_label", "search_text"},
    "DROP TABLE IF EXISTS charging_compatibility_groups;"
    "DROP TABLE IF EXISTS charging_catalog_part_types;"
    "DROP TABLE IF EXISTS charging_catalog_meta;",
    kChargingTables,
};

const RebuildableCatalog kBattery{
    "PRAGMA table_info(battery_compatibility_groups)",
    {"provider", "group_id", "part_type", "brand", "battery_code", "models_text", "part_label",
     "nominal_capacity_mah", "nominal_voltage", "cell_count", "search_text"},
    "DROP TABLE IF EXISTS battery_compatibility_groups;"
    "DROP TABLE IF EXISTS battery_catalog_part_types;"
    "DROP TABLE IF EXISTS battery_catalog_meta;",
    kBatteryTables,
};

// The column names of the groups table; none when it does not exist.
Result<std::vector<std::string>> group_table_columns(db::Connection& connection, const RebuildableCatalog& catalog) {
  // table_info rows: cid, name, type, notnull, dflt_value, pk.
  return db::query_rows(connection, catalog.table_info_sql, {},
                        [](const db::Row& row) { return row.get_text(1); });
}

bool has_column(const std::vector<std::string>& columns, std::string_view name) {
  return std::find(columns.begin(), columns.end(), name) != columns.end();
}

bool has_every_install_column(const std::vector<std::string>& columns, const RebuildableCatalog& catalog) {
  return std::all_of(catalog.group_columns.begin(), catalog.group_columns.end(),
                     [&](std::string_view column) { return has_column(columns, column); });
}

// An existing groups table of the older source_name layout is rebuilt; so is
// one that lacks a column the install writes, which would otherwise fail the
// install, and with it start-up, on every start.
Result<void> ensure_rebuildable(db::Connection& connection, const RebuildableCatalog& catalog) {
  const auto columns = TRY(group_table_columns(connection, catalog));
  const bool older_layout =
      !columns.empty() && (has_column(columns, "source_name") || !has_every_install_column(columns, catalog));
  if (older_layout) TRY(db::run_required_batch(connection, catalog.drop_sql));
  return db::run_required_batch(connection, catalog.create_sql);
}

}  // namespace

Result<void> ensure_case_catalog_schema(db::Connection& connection) {
  return db::run_required_batch(connection, kCaseTables);
}

Result<void> ensure_screen_protector_catalog_schema(db::Connection& connection) {
  return db::run_required_batch(connection, kScreenProtectorTables);
}

Result<void> ensure_display_catalog_schema(db::Connection& connection) {
  return ensure_rebuildable(connection, kDisplay);
}

Result<void> ensure_charging_catalog_schema(db::Connection& connection) {
  return ensure_rebuildable(connection, kCharging);
}

Result<void> ensure_battery_catalog_schema(db::Connection& connection) {
  // A current battery table is left exactly as it is, even when it also
  // still carries a source_name column.
  const auto columns = TRY(group_table_columns(connection, kBattery));
  if (has_every_install_column(columns, kBattery)) return {};
  return ensure_rebuildable(connection, kBattery);
}

}  // namespace pos::catalogs
