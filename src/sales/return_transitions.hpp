// Moving a return between statuses, and deleting one. Entering Completed puts
// the goods back (product or variant stock, a sold handset's or electronics
// item's identity) and records each thing it did in
// `return_completion_effects`; leaving Completed, or deleting a completed
// return, takes back exactly what was recorded, so stock never drifts.
#pragma once

#include <chrono>
#include <cstdint>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "sales/return_records.hpp"

namespace pos::sales {

// Creates the effects table when it is missing (a start-up step).
Result<void> ensure_return_completion_effects_table(db::Connection& connection);

// One immediate transaction; an unknown id fails with "Query returned no rows".
Result<void> db_update_return_status(db::Database& db, std::int64_t return_id, ReturnStatus status,
                                     std::chrono::system_clock::time_point now);

// Deletes the return, first taking back what its completion did. An unknown
// id fails with "Query returned no rows".
Result<void> db_delete_return(db::Database& db, std::int64_t return_id);

}  // namespace pos::sales
