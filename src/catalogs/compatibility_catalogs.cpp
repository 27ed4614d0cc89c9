#include "catalogs/compatibility_catalogs.hpp"

#include <array>
#include <string_view>

#include "base/log.hpp"
#include "catalogs/builtin_bundles.hpp"
#include "catalogs/catalog_install.hpp"
#include "catalogs/catalog_tables.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::catalogs {
namespace {

constexpr std::array<std::string_view, 2> kFormerProviders{"Mietubl", "mietubl"};

constexpr std::array<std::string_view, 3> kFormerProviderDeletes{
    "DELETE FROM screen_protector_compatibility_groups WHERE provider=?1",
    "DELETE FROM screen_protector_catalog_lines WHERE provider=?1",
    "DELETE FROM screen_protector_catalog_meta WHERE provider=?1",
};

Result<void> remove_former_screen_protector_providers(db::Connection& connection) {
  auto savepoint = TRY(db::Savepoint::begin(connection, "remove_former_screen_protector_providers"));
  for (std::string_view provider : kFormerProviders) {
    for (std::string_view sql : kFormerProviderDeletes) TRY(db::conn_execute(connection, sql, {provider}));
  }
  return savepoint.release();
}

// A refusal of a built-in package happens before any write, so the installed
// catalogue is untouched; start-up goes on without it.
template <class Status>
Result<void> keep_going_when_refused(std::string_view catalog, Result<Status> installed) {
  if (installed) return {};
  if (installed.error().kind != ErrorKind::InvalidInput) return std::unexpected(std::move(installed).error());
  log::target("app_lib::database")
      ->warn("Built-in {} catalog not installed, keeping the installed one: {}", catalog, installed.error().message);
  return {};
}

}  // namespace

Result<ScreenProtectorCatalogStatus> replace_screen_protector_catalog(db::Connection& connection) {
  TRY(remove_former_screen_protector_providers(connection));
  return install_screen_protector_catalog(connection, builtin_screen_protector_catalog_bundle());
}

Result<void> install_compatibility_catalogs(db::Connection& connection) {
  TRY(ensure_screen_protector_catalog_schema(connection));
  TRY(keep_going_when_refused("screen protector", replace_screen_protector_catalog(connection)));
  TRY(ensure_display_catalog_schema(connection));
  TRY(keep_going_when_refused("display", install_display_catalog(connection, builtin_display_catalog_bundle())));
  TRY(ensure_case_catalog_schema(connection));
  TRY(keep_going_when_refused("case", install_case_catalog(connection, builtin_case_catalog_bundle())));
  TRY(ensure_charging_catalog_schema(connection));
  TRY(keep_going_when_refused("charging", install_charging_catalog(connection, builtin_charging_catalog_bundle())));
  TRY(ensure_battery_catalog_schema(connection));
  TRY(keep_going_when_refused("battery", install_battery_catalog(connection, builtin_battery_catalog_bundle())));
  return {};
}

}  // namespace pos::catalogs
