#include "db/migrations/migration_list.hpp"

namespace pos::db {

void append_migrations_v50_to_v76(std::vector<MigrationStep>&) {}

}  // namespace pos::db
