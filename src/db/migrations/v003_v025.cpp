#include "db/migrations/migration_list.hpp"

namespace pos::db {

void append_migrations_v3_to_v13(std::vector<MigrationStep>&) {}
void append_migrations_v14_to_v25(std::vector<MigrationStep>&) {}

}  // namespace pos::db
