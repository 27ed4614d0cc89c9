#include "schema/init_schema.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/log.hpp"
#include "db/db_error.hpp"
#include "db/db_path.hpp"
#include "db/migration_runner.hpp"
#include "schema/base_schema.hpp"
#include "schema/side_tables.hpp"
#include "db/schema_probe.hpp"
#include "db/settings.hpp"
#include "catalogs/compatibility_catalogs.hpp"

namespace pos::db {
namespace {

// The runner refuses a newer file too, but only after the base tables have
// been created in it. Asking first leaves a newer release's file exactly as
// it was, so going back to that release loses nothing. The text is the
// runner's own refusal.
Result<void> refuse_newer_database(Connection& connection) {
  if (!TRY(table_exists(connection, "settings"))) return {};
  return check_schema_version_supported(TRY(read_schema_version(connection)));
}

}  // namespace

Result<void> init_schema(Database& database, const SchemaInitOptions& options) {
  // Held until the end: migrations and the routines they call are given this
  // connection and never ask for the (non re-entrant) lock themselves.
  ConnGuard guard = TRY(database.conn());
  Connection& connection = *guard;

  TRY(refuse_newer_database(connection));
  TRY(create_sales_catalog_and_device_tables(connection));
  // The last of the base steps creates the migration journal the runner needs.
  TRY(create_customer_staff_and_document_tables(connection));
  TRY(run_migrations(connection, standard_migration_plan(), {.stop_at = options.stop_at}));
  // The built-in compatibility catalogues and the side tables are installed
  // on every start, once the schema is current (a fixture stopped at an older
  // version has not got their tables yet).
  if (!options.stop_at || *options.stop_at >= MAX_SCHEMA_VERSION) {
    TRY(catalogs::install_compatibility_catalogs(connection));
    TRY(ensure_side_tables(connection));
  }

  const std::int64_t version = std::min(options.stop_at.value_or(MAX_SCHEMA_VERSION), MAX_SCHEMA_VERSION);
  log::target("app_lib::database")->info("Database schema initialized (version: {})", version);
  return {};
}

Result<Database> open_store_database() { return open_store_database(get_db_path()); }

Result<Database> open_store_database(const std::filesystem::path& path, const SchemaInitOptions& options) {
  return open_database(path, [options](Database& database) { return init_schema(database, options); });
}

}  // namespace pos::db
