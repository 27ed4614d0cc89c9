#include "schema/migrations/v003_v025.hpp"

#include "schema/migrations/migration_list.hpp"

namespace pos::db {

void append_migrations_v3_to_v13(std::vector<MigrationStep>& steps) {
  // v12 runs before v11: the service-order import relies on nothing of v12,
  // but databases in the field went through them in this order.
  for (auto make : {migration_v3, migration_v4, migration_v5, migration_v6, migration_v7, migration_v8, migration_v9,
                    migration_v10, migration_v12, migration_v11, migration_v13})
    steps.push_back(make());
}

void append_migrations_v14_to_v25(std::vector<MigrationStep>& steps) {
  for (auto make : {migration_v14, migration_v15, migration_v16, migration_v17, migration_v18, migration_v19,
                    migration_v20, migration_v21, migration_v22, migration_v23, migration_v24, migration_v25})
    steps.push_back(make());
}

}  // namespace pos::db
