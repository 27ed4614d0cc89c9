// v84 to v88: the empty tables of the five offline compatibility catalogues;
// start-up fills them after the last migration.
#include "catalogs/catalog_tables.hpp"
#include "schema/migrations/v077_v105.hpp"

namespace pos::db {

void append_migrations_v84_to_v88(std::vector<MigrationStep>& steps) {
  steps.push_back(Migration{84, "offline screen protector compatibility catalog",
                            catalogs::ensure_screen_protector_catalog_schema});
  steps.push_back(Migration{85, "offline display compatibility catalog", catalogs::ensure_display_catalog_schema});
  steps.push_back(Migration{86, "offline phone case compatibility catalog", catalogs::ensure_case_catalog_schema});
  steps.push_back(
      Migration{87, "offline charging port / flex compatibility catalog", catalogs::ensure_charging_catalog_schema});
  steps.push_back(
      Migration{88, "offline replacement battery compatibility catalog", catalogs::ensure_battery_catalog_schema});
}

}  // namespace pos::db
