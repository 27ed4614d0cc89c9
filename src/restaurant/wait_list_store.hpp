// The wait list in the store database. Each operation is one statement under
// the connection lock. Entries are never deleted: seating or removing stamps
// the entry, and only entries with neither stamp are active. Changing, seating
// or removing an unknown or finished entry changes nothing and is no failure.
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "restaurant/wait_list_record.hpp"

namespace pos::restaurant {

// Adds an active entry from the caller's object and answers its row id:
// customer_name '' and party_size 1 when not given, the rest NULL.
Result<std::int64_t> db_add_wait_list_entry(db::Database& db, const json::Value& entry);
// Sets the fields given in `data` on an active entry; the link to a
// reservation cannot be changed and no field can be cleared to NULL.
Result<void> db_update_wait_list_entry(db::Database& db, std::int64_t id, const json::Value& data);
Result<void> db_seat_wait_list_entry(db::Database& db, std::int64_t id);
Result<void> db_remove_wait_list_entry(db::Database& db, std::int64_t id);
// The active entries, the longest waiting first.
Result<std::vector<WaitListEntry>> db_list_active_wait_list(db::Database& db);

}  // namespace pos::restaurant
