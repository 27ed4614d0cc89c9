#include "schema/migrations/v077_v105.hpp"

namespace pos::db {

void append_migrations_v77_to_v105(std::vector<MigrationStep>& steps) {
  append_migrations_v77_to_v83(steps);
  append_migrations_v84_to_v88(steps);
  append_migrations_v89_to_v95(steps);
  append_migrations_v96_to_v101(steps);
  append_migrations_v102_to_v105(steps);
}

}  // namespace pos::db
