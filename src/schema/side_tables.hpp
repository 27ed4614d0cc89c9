// Side tables (and indexes) that features need beyond the versioned schema.
// Each owning module's ensure-step creates them when missing; the list runs at the
// end of start-up's schema step, so the schema version never moves for them
// and older files open unchanged.
#pragma once

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::db {

Result<void> ensure_side_tables(Connection& connection);

}  // namespace pos::db
