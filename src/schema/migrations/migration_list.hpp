// The program's migration plan: every step of the run order, and the
// imports of the version-2 step. See migration_list.cpp for the order.
#pragma once

#include <vector>

#include "db/migration_runner.hpp"

namespace pos::db {

// Each range file appends its Migration entries, in run order.
void append_migrations_v3_to_v13(std::vector<MigrationStep>& steps);   // v3..v10, v12, v11, v13
void append_migration_v32(std::vector<MigrationStep>& steps);
void append_migrations_v14_to_v25(std::vector<MigrationStep>& steps);
void append_migrations_v26_to_v31(std::vector<MigrationStep>& steps);
void append_migrations_v33_to_v49(std::vector<MigrationStep>& steps);
void append_migrations_v50_to_v76(std::vector<MigrationStep>& steps);  // v61 at its place
void append_migrations_v77_to_v105(std::vector<MigrationStep>& steps);

// The parcel-delivery tables, created on every start between v31 and v33.
PlainStep parcel_tables_step();

// The imports of settings-held data of older releases (version-2 step).
void append_legacy_imports(std::vector<LegacyImport>& imports);

}  // namespace pos::db
