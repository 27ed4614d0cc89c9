// The run order of the schema steps. To add migrations, write them in a file
// of their range under schema/migrations/ exposing
//   void append_migrations_vA_to_vB(std::vector<MigrationStep>& steps);
// that appends Migration{version, description, body} entries in run order,
// declare it in migration_list.hpp and call it below at its place.
//
// The order is not the numeric one in two places, and must stay as it is:
//   v3 .. v10, v12, v11, v13,
//   the cents backfill (databases stored below v3 only),
//   v32, v14 .. v31,
//   the parcel (Ozon) tables, on every start,
//   v33 .. v105.
// Each migration is still guarded by its own number and its own journal row.
//
// The legacy imports of the version-2 step go into plan.legacy_imports in
// this order: "audit log", "expenses", "customers", "cash drawer",
// "inventory adjustments".
#include "schema/migrations/migration_list.hpp"

#include "schema/migrations/cents_backfill.hpp"

namespace pos::db {

const MigrationPlan& standard_migration_plan() {
  static const MigrationPlan plan = [] {
    MigrationPlan p;
    append_migrations_v3_to_v13(p.steps);
    p.steps.push_back(cents_backfill_step());
    append_migration_v32(p.steps);
    append_migrations_v14_to_v25(p.steps);
    append_migrations_v26_to_v31(p.steps);
    p.steps.push_back(parcel_tables_step());
    append_migrations_v33_to_v49(p.steps);
    append_migrations_v50_to_v76(p.steps);
    append_migrations_v77_to_v105(p.steps);
    append_legacy_imports(p.legacy_imports);
    return p;
  }();
  return plan;
}

}  // namespace pos::db
