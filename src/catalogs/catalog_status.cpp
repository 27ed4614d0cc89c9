#include "catalogs/catalog_status.hpp"

#include "catalogs/bundle_rules.hpp"
#include "catalogs/catalog_kinds.hpp"
#include "db/statement.hpp"

namespace pos::catalogs {
namespace {

template <class Kind>
Result<typename Kind::Status> read_status(db::Connection& connection) {
  using Status = typename Kind::Status;
  Status status = TRY(db::query_row(connection, Kind::sql.status_meta, {kBundledProvider},
                                    [](const db::Row& row) -> Result<Status> {
                                      Status meta;
                                      meta.provider = std::string(kBundledProvider);
                                      meta.catalog_version = TRY(row.get_text(0));
                                      meta.built_at = TRY(row.get_text(1));
                                      meta.installed_at = TRY(row.get_text(2));
                                      meta.bundle_sha256 = TRY(row.get_text(3));
                                      meta.group_count = TRY(row.get_int64(4));
                                      return meta;
                                    }));
  Kind::entries(status) = TRY(db::query_rows(connection, Kind::sql.status_entries, {kBundledProvider}, Kind::read_entry));
  status.brands = TRY(db::query_rows(connection, Kind::sql.status_brands, {kBundledProvider}, db::read_text));
  return status;
}

}  // namespace

Result<CaseCatalogStatus> read_case_catalog_status(db::Connection& connection) {
  return read_status<CaseCatalog>(connection);
}

Result<PartCatalogStatus> read_battery_catalog_status(db::Connection& connection) {
  return read_status<BatteryCatalog>(connection);
}

Result<PartCatalogStatus> read_display_catalog_status(db::Connection& connection) {
  return read_status<DisplayCatalog>(connection);
}

Result<PartCatalogStatus> read_charging_catalog_status(db::Connection& connection) {
  return read_status<ChargingCatalog>(connection);
}

Result<ScreenProtectorCatalogStatus> read_screen_protector_catalog_status(db::Connection& connection) {
  return read_status<ScreenProtectorCatalog>(connection);
}

Result<CaseCatalogStatus> case_catalog_status_body(const db::Database& db) {
  auto held = TRY(db.conn());
  return read_case_catalog_status(*held);
}

Result<PartCatalogStatus> battery_catalog_status_body(const db::Database& db) {
  auto held = TRY(db.conn());
  return read_battery_catalog_status(*held);
}

Result<PartCatalogStatus> display_catalog_status_body(const db::Database& db) {
  auto held = TRY(db.conn());
  return read_display_catalog_status(*held);
}

Result<PartCatalogStatus> charging_catalog_status_body(const db::Database& db) {
  auto held = TRY(db.conn());
  return read_charging_catalog_status(*held);
}

Result<ScreenProtectorCatalogStatus> screen_protector_catalog_status_body(const db::Database& db) {
  auto held = TRY(db.conn());
  return read_screen_protector_catalog_status(*held);
}

}  // namespace pos::catalogs
