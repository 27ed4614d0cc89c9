#include "db/migrations/migration_list.hpp"

namespace pos::db {

PlainStep parcel_tables_step() {
  return PlainStep{"parcel tables", std::nullopt, 0, [](Connection&) -> Result<void> { return {}; }};
}

}  // namespace pos::db
