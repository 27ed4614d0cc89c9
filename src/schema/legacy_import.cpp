// The imports of the version-2 step, in the order they run. The names are
// those of the runner's warning line ("Warning: {} migration had issues: {}").
#include "schema/migrations/migration_list.hpp"
#include "schema/legacy_import_records.hpp"

namespace pos::db {

void append_legacy_imports(std::vector<LegacyImport>& imports) {
  imports.push_back(LegacyImport{"audit log", legacy::import_legacy_audit_log});
  imports.push_back(LegacyImport{"expenses", legacy::import_legacy_expenses});
  imports.push_back(LegacyImport{"customers", legacy::import_legacy_customers});
  imports.push_back(LegacyImport{"cash drawer", legacy::import_legacy_register_shifts});
  imports.push_back(LegacyImport{"inventory adjustments", legacy::import_legacy_stock_records});
}

}  // namespace pos::db
