#include "db/migrations/migration_list.hpp"

namespace pos::db {

void append_migrations_v26_to_v31(std::vector<MigrationStep>&) {}
void append_migration_v32(std::vector<MigrationStep>&) {}
void append_migrations_v33_to_v49(std::vector<MigrationStep>&) {}

}  // namespace pos::db
