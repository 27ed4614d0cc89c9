#include "catalogs/catalog_kinds.hpp"

#include "catalogs/bundle_rules.hpp"

namespace pos::catalogs {
namespace {

bool both_filled(const std::string& key, const std::string& name) { return !is_blank(key) && !is_blank(name); }

Result<PartTypeSource> read_part_type(const db::Row& row) {
  return PartTypeSource{TRY(row.get_text(0)), TRY(row.get_text(1))};
}

}  // namespace

// ---------------------------------------------------------------- cases

const CatalogSql CaseCatalog::sql{
    .savepoint = "install_case_catalog",
    .select_installed = "SELECT catalog_version, bundle_sha256 FROM case_catalog_meta WHERE provider=?1",
    .upsert_meta = R"sql(
INSERT INTO case_catalog_meta (provider, catalog_version, built_at, installed_at, bundle_sha256, group_count)
VALUES (?1, ?2, ?3, ?4, ?5, ?6)
ON CONFLICT(provider) DO UPDATE SET
    catalog_version = excluded.catalog_version,
    built_at = excluded.built_at,
    installed_at = excluded.installed_at,
    bundle_sha256 = excluded.bundle_sha256,
    group_count = excluded.group_count)sql",
    .delete_groups = "DELETE FROM case_compatibility_groups WHERE provider=?1",
    .delete_entries = "DELETE FROM case_catalog_case_types WHERE provider=?1",
    .insert_entry = "INSERT INTO case_catalog_case_types (provider, case_type, case_type_name) VALUES (?1, ?2, ?3)",
    .insert_group = R"sql(
INSERT INTO case_compatibility_groups (provider, group_id, case_type, brand, models_text, case_label, case_ref,
                                       source_name, source_url, source_date, search_text)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11))sql",
    .status_meta = "SELECT catalog_version, built_at, installed_at, bundle_sha256, group_count "
                   "FROM case_catalog_meta WHERE provider=?1",
    .status_entries = "SELECT case_type, case_type_name FROM case_catalog_case_types WHERE provider=?1 "
                      "ORDER BY case_type_name COLLATE NOCASE",
    .status_brands = "SELECT DISTINCT brand FROM case_compatibility_groups WHERE provider=?1 "
                     "ORDER BY brand COLLATE NOCASE",
};

const CatalogMessages CaseCatalog::messages{
    .unsupported_schema_prefix = "Unsupported case catalog schema ",
    .empty_lists = "Catalog must contain case types and compatibility groups",
    .invalid_entry_prefix = "Invalid case type metadata for ",
    .duplicate_entry_prefix = "Duplicate case type ",
};

bool CaseCatalog::entry_is_valid(const Entry& entry) { return both_filled(entry.case_type, entry.case_type_name); }

bool CaseCatalog::group_is_valid(const Group& group) {
  return !is_blank(group.case_ref) && !is_blank(group.source_name) && !is_blank(group.source_url) &&
         has_date_shape(group.source_date);
}

Result<std::int64_t> CaseCatalog::insert_entry(db::Statement& statement, const Entry& entry) {
  return statement.execute({kBundledProvider, entry.case_type, entry.case_type_name});
}

Result<std::int64_t> CaseCatalog::insert_group(db::Statement& statement, const Group& g) {
  return statement.execute({kBundledProvider, g.group_id, g.case_type, g.brand, g.models_text, g.case_label, g.case_ref,
                            g.source_name, g.source_url, g.source_date, g.search_text});
}

Result<CaseTypeSource> CaseCatalog::read_entry(const db::Row& row) {
  return CaseTypeSource{TRY(row.get_text(0)), TRY(row.get_text(1))};
}

// ---------------------------------------------------------------- batteries

const CatalogSql BatteryCatalog::sql{
    .savepoint = "install_battery_catalog",
    .select_installed = "SELECT catalog_version, bundle_sha256 FROM battery_catalog_meta WHERE provider=?1",
    .upsert_meta = R"sql(
INSERT INTO battery_catalog_meta (provider, catalog_version, built_at, installed_at, bundle_sha256, group_count)
VALUES (?1, ?2, ?3, ?4, ?5, ?6)
ON CONFLICT(provider) DO UPDATE SET
    catalog_version = excluded.catalog_version,
    built_at = excluded.built_at,
    installed_at = excluded.installed_at,
    bundle_sha256 = excluded.bundle_sha256,
    group_count = excluded.group_count)sql",
    .delete_groups = "DELETE FROM battery_compatibility_groups WHERE provider=?1",
    .delete_entries = "DELETE FROM battery_catalog_part_types WHERE provider=?1",
    .insert_entry = "INSERT INTO battery_catalog_part_types (provider, part_type, part_type_name) VALUES (?1, ?2, ?3)",
    .insert_group = R"sql(
INSERT INTO battery_compatibility_groups (provider, group_id, part_type, brand, battery_code, models_text, part_label,
                                          nominal_capacity_mah, nominal_voltage, cell_count, search_text)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11))sql",
    .status_meta = "SELECT catalog_version, built_at, installed_at, bundle_sha256, group_count "
                   "FROM battery_catalog_meta WHERE provider=?1",
    .status_entries = "SELECT part_type, part_type_name FROM battery_catalog_part_types WHERE provider=?1 "
                      "ORDER BY part_type_name COLLATE NOCASE",
    .status_brands = "SELECT DISTINCT brand FROM battery_compatibility_groups WHERE provider=?1 "
                     "ORDER BY brand COLLATE NOCASE",
};

const CatalogMessages BatteryCatalog::messages{
    .unsupported_schema_prefix = "Unsupported Battery catalog schema ",
    .empty_lists = "Catalog must contain part types and compatibility groups",
    .invalid_entry_prefix = "Invalid part type metadata for ",
    .duplicate_entry_prefix = "Duplicate part type ",
};

bool BatteryCatalog::entry_is_valid(const Entry& entry) { return both_filled(entry.part_type, entry.part_type_name); }

bool BatteryCatalog::group_is_valid(const Group& group) {
  return !is_blank(group.battery_code) && (group.cell_count == 1 || group.cell_count == 2);
}

Result<std::int64_t> BatteryCatalog::insert_entry(db::Statement& statement, const Entry& entry) {
  return statement.execute({kBundledProvider, entry.part_type, entry.part_type_name});
}

Result<std::int64_t> BatteryCatalog::insert_group(db::Statement& statement, const Group& g) {
  return statement.execute({kBundledProvider, g.group_id, g.part_type, g.brand, g.battery_code, g.models_text,
                            g.part_label, g.nominal_capacity_mah, g.nominal_voltage, g.cell_count, g.search_text});
}

Result<PartTypeSource> BatteryCatalog::read_entry(const db::Row& row) { return read_part_type(row); }

// ---------------------------------------------------------------- displays and charging parts

const CatalogSql DisplayCatalog::sql{
    .savepoint = "install_display_catalog",
    .select_installed = "SELECT catalog_version, bundle_sha256 FROM display_catalog_meta WHERE provider=?1",
    .upsert_meta = R"sql(
INSERT INTO display_catalog_meta (provider, catalog_version, built_at, installed_at, bundle_sha256, group_count)
VALUES (?1, ?2, ?3, ?4, ?5, ?6)
ON CONFLICT(provider) DO UPDATE SET
    catalog_version = excluded.catalog_version,
    built_at = excluded.built_at,
    installed_at = excluded.installed_at,
    bundle_sha256 = excluded.bundle_sha256,
    group_count = excluded.group_count)sql",
    .delete_groups = "DELETE FROM display_compatibility_groups WHERE provider=?1",
    .delete_entries = "DELETE FROM display_catalog_part_types WHERE provider=?1",
    .insert_entry = "INSERT INTO display_catalog_part_types (provider, part_type, part_type_name) VALUES (?1, ?2, ?3)",
    .insert_group = R"sql(
INSERT INTO display_compatibility_groups (provider, group_id, part_type, brand, models_text, part_label, search_text)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))sql",
    .status_meta = "SELECT catalog_version, built_at, installed_at, bundle_sha256, group_count "
                   "FROM display_catalog_meta WHERE provider=?1",
    .status_entries = "SELECT part_type, part_type_name FROM display_catalog_part_types WHERE provider=?1 "
                      "ORDER BY part_type_name COLLATE NOCASE",
    .status_brands = "SELECT DISTINCT brand FROM display_compatibility_groups WHERE provider=?1 "
                     "ORDER BY brand COLLATE NOCASE",
};

const CatalogMessages DisplayCatalog::messages{
    .unsupported_schema_prefix = "Unsupported display catalog schema ",
    .empty_lists = "Catalog must contain part types and compatibility groups",
    .invalid_entry_prefix = "Invalid part type metadata for ",
    .duplicate_entry_prefix = "Duplicate part type ",
};

const CatalogSql ChargingCatalog::sql{
    .savepoint = "install_charging_catalog",
    .select_installed = "SELECT catalog_version, bundle_sha256 FROM charging_catalog_meta WHERE provider=?1",
    .upsert_meta = R"sql(
INSERT INTO charging_catalog_meta (provider, catalog_version, built_at, installed_at, bundle_sha256, group_count)
VALUES (?1, ?2, ?3, ?4, ?5, ?6)
ON CONFLICT(provider) DO UPDATE SET
    catalog_version = excluded.catalog_version,
    built_at = excluded.built_at,
    installed_at = excluded.installed_at,
    bundle_sha256 = excluded.bundle_sha256,
    group_count = excluded.group_count)sql",
    .delete_groups = "DELETE FROM charging_compatibility_groups WHERE provider=?1",
    .delete_entries = "DELETE FROM charging_catalog_part_types WHERE provider=?1",
    .insert_entry = "INSERT INTO charging_catalog_part_types (provider, part_type, part_type_name) VALUES (?1, ?2, ?3)",
    .insert_group = R"sql(
INSERT INTO charging_compatibility_groups (provider, group_id, part_type, brand, models_text, part_label, search_text)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))sql",
    .status_meta = "SELECT catalog_version, built_at, installed_at, bundle_sha256, group_count "
                   "FROM charging_catalog_meta WHERE provider=?1",
    .status_entries = "SELECT part_type, part_type_name FROM charging_catalog_part_types WHERE provider=?1 "
                      "ORDER BY part_type_name COLLATE NOCASE",
    .status_brands = "SELECT DISTINCT brand FROM charging_compatibility_groups WHERE provider=?1 "
                     "ORDER BY brand COLLATE NOCASE",
};

const CatalogMessages ChargingCatalog::messages{
    .unsupported_schema_prefix = "Unsupported charging catalog schema ",
    .empty_lists = "Catalog must contain part types and compatibility groups",
    .invalid_entry_prefix = "Invalid part type metadata for ",
    .duplicate_entry_prefix = "Duplicate part type ",
};

bool PartCatalog::entry_is_valid(const Entry& entry) {
  return both_filled(entry.part_type, entry.part_type_name);
}

// part_label may be empty; the fields every group shares are judged by the install.
bool PartCatalog::group_is_valid(const Group&) { return true; }

Result<std::int64_t> PartCatalog::insert_entry(db::Statement& statement, const Entry& entry) {
  return statement.execute({kBundledProvider, entry.part_type, entry.part_type_name});
}

Result<std::int64_t> PartCatalog::insert_group(db::Statement& statement, const Group& g) {
  return statement.execute({kBundledProvider, g.group_id, g.part_type, g.brand, g.models_text, g.part_label, g.search_text});
}

Result<PartTypeSource> PartCatalog::read_entry(const db::Row& row) {
  return read_part_type(row);
}

// ---------------------------------------------------------------- screen protectors

const CatalogSql ScreenProtectorCatalog::sql{
    .savepoint = "install_screen_protector_catalog",
    .select_installed = "SELECT catalog_version, bundle_sha256 FROM screen_protector_catalog_meta WHERE provider=?1",
    .upsert_meta = R"sql(
INSERT INTO screen_protector_catalog_meta (provider, catalog_version, built_at, installed_at, bundle_sha256, group_count)
VALUES (?1, ?2, ?3, ?4, ?5, ?6)
ON CONFLICT(provider) DO UPDATE SET
    catalog_version = excluded.catalog_version,
    built_at = excluded.built_at,
    installed_at = excluded.installed_at,
    bundle_sha256 = excluded.bundle_sha256,
    group_count = excluded.group_count)sql",
    .delete_groups = "DELETE FROM screen_protector_compatibility_groups WHERE provider=?1",
    .delete_entries = "DELETE FROM screen_protector_catalog_lines WHERE provider=?1",
    .insert_entry = R"sql(
INSERT INTO screen_protector_catalog_lines (provider, line_id, line_name, source_date, source_url, sha256)
VALUES (?1, ?2, ?3, ?4, ?5, ?6))sql",
    .insert_group = R"sql(
INSERT INTO screen_protector_compatibility_groups (provider, group_id, line_id, brand, models_text, search_text,
                                                   source_date)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))sql",
    .status_meta = "SELECT catalog_version, built_at, installed_at, bundle_sha256, group_count "
                   "FROM screen_protector_catalog_meta WHERE provider=?1",
    .status_entries = "SELECT line_id, line_name, source_date, source_url, sha256 FROM screen_protector_catalog_lines "
                      "WHERE provider=?1 ORDER BY line_name COLLATE NOCASE",
    .status_brands = "SELECT DISTINCT brand FROM screen_protector_compatibility_groups WHERE provider=?1 "
                     "ORDER BY brand COLLATE NOCASE",
};

const CatalogMessages ScreenProtectorCatalog::messages{
    .unsupported_schema_prefix = "Unsupported screen protector catalog schema ",
    .empty_lists = "Catalog must contain product lines and compatibility groups",
    .invalid_entry_prefix = "Invalid catalog source metadata for ",
    .duplicate_entry_prefix = "Duplicate product line ",
};

bool ScreenProtectorCatalog::entry_is_valid(const Entry& entry) {
  return both_filled(entry.line_id, entry.line_name) && has_date_shape(entry.source_date) &&
         entry.source_url.starts_with("bundled://") && is_sha256_hex(entry.sha256);
}

bool ScreenProtectorCatalog::group_is_valid(const Group& group) { return has_date_shape(group.source_date); }

Result<std::int64_t> ScreenProtectorCatalog::insert_entry(db::Statement& statement, const Entry& entry) {
  return statement.execute(
      {kBundledProvider, entry.line_id, entry.line_name, entry.source_date, entry.source_url, entry.sha256});
}

Result<std::int64_t> ScreenProtectorCatalog::insert_group(db::Statement& statement, const Group& g) {
  return statement.execute(
      {kBundledProvider, g.group_id, g.line_id, g.brand, g.models_text, g.search_text, g.source_date});
}

Result<CatalogSource> ScreenProtectorCatalog::read_entry(const db::Row& row) {
  return CatalogSource{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2)), TRY(row.get_text(3)),
                       TRY(row.get_text(4))};
}

}  // namespace pos::catalogs
