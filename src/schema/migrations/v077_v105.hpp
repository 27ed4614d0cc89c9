// Migrations v77 to v105, by range.
#pragma once

#include <vector>

#include "schema/migrations/migration_list.hpp"

namespace pos::db {

void append_migrations_v77_to_v83(std::vector<MigrationStep>& steps);
void append_migrations_v84_to_v88(std::vector<MigrationStep>& steps);
void append_migrations_v89_to_v95(std::vector<MigrationStep>& steps);
void append_migrations_v96_to_v101(std::vector<MigrationStep>& steps);
void append_migrations_v102_to_v105(std::vector<MigrationStep>& steps);

}  // namespace pos::db
