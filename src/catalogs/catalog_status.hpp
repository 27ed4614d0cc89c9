// The status of an installed catalogue: its meta row, the distinct brands of
// its groups and its types or product lines, read anew at every call on the
// connection the caller holds. A catalogue without meta row fails with
// "Query returned no rows"; there is no empty status.
#pragma once

#include "base/result.hpp"
#include "catalogs/bundle_records.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"

namespace pos::catalogs {

Result<CaseCatalogStatus> read_case_catalog_status(db::Connection& connection);
Result<PartCatalogStatus> read_battery_catalog_status(db::Connection& connection);
Result<PartCatalogStatus> read_display_catalog_status(db::Connection& connection);
Result<PartCatalogStatus> read_charging_catalog_status(db::Connection& connection);
Result<ScreenProtectorCatalogStatus> read_screen_protector_catalog_status(db::Connection& connection);

// The status bodies: take the connection (its failure comes back unchanged
// and no read runs), read the status and give the connection back.
Result<CaseCatalogStatus> case_catalog_status_body(const db::Database& db);
Result<PartCatalogStatus> battery_catalog_status_body(const db::Database& db);
Result<PartCatalogStatus> display_catalog_status_body(const db::Database& db);
Result<PartCatalogStatus> charging_catalog_status_body(const db::Database& db);
Result<ScreenProtectorCatalogStatus> screen_protector_catalog_status_body(const db::Database& db);

}  // namespace pos::catalogs
