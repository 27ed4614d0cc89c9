// Installing a catalogue package into its tables (which the caller has
// created): the package is refused before any write unless it is at most
// 5 MiB, reads as the catalogue's package and meets every content rule; a
// package whose version and SHA-256 equal the installed ones changes nothing;
// one older than the installed catalogue is refused; otherwise the provider's
// rows are replaced inside the savepoint install_<x>_catalog, so a failure
// leaves the previous catalogue whole. Refusals read "Invalid parameter name:
// " + message and carry the InvalidInput kind;
// database failures keep their own. The answer is the catalogue's status
// after the install (or at once, when skipped).
#pragma once

#include <chrono>
#include <string_view>

#include "base/result.hpp"
#include "catalogs/bundle_records.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"

namespace pos::catalogs {

using InstallClock = std::chrono::system_clock;

Result<CaseCatalogStatus> install_case_catalog(db::Connection& connection, std::string_view bundle,
                                               InstallClock::time_point now = InstallClock::now());
Result<PartCatalogStatus> install_battery_catalog(db::Connection& connection, std::string_view bundle,
                                                  InstallClock::time_point now = InstallClock::now());
Result<PartCatalogStatus> install_display_catalog(db::Connection& connection, std::string_view bundle,
                                                  InstallClock::time_point now = InstallClock::now());
Result<PartCatalogStatus> install_charging_catalog(db::Connection& connection, std::string_view bundle,
                                                   InstallClock::time_point now = InstallClock::now());
Result<ScreenProtectorCatalogStatus> install_screen_protector_catalog(
    db::Connection& connection, std::string_view bundle, InstallClock::time_point now = InstallClock::now());

// The import bodies: take the connection (its busy or poisoned failure comes
// back unchanged), ensure the catalogue's tables, install `bundle` and answer
// as the install does.
Result<CaseCatalogStatus> import_case_catalog(const db::Database& db, std::string_view bundle,
                                              InstallClock::time_point now = InstallClock::now());
Result<PartCatalogStatus> import_battery_catalog(const db::Database& db, std::string_view bundle,
                                                 InstallClock::time_point now = InstallClock::now());
Result<PartCatalogStatus> import_display_catalog(const db::Database& db, std::string_view bundle,
                                                 InstallClock::time_point now = InstallClock::now());
Result<PartCatalogStatus> import_charging_catalog(const db::Database& db, std::string_view bundle,
                                                  InstallClock::time_point now = InstallClock::now());
Result<ScreenProtectorCatalogStatus> import_screen_protector_catalog(
    const db::Database& db, std::string_view bundle, InstallClock::time_point now = InstallClock::now());

}  // namespace pos::catalogs
