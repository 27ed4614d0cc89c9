// The floors of the dining room: create, rename, delete (with the tables that
// stand on them) and list. Each write runs in its own immediate transaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "restaurant/floor_records.hpp"

namespace pos::restaurant {

// Answers the new floor's id; `background_image` starts empty.
Result<std::int64_t> db_create_floor(db::Database& db, const std::string& name, std::int32_t sort_order);

// An id that names no floor changes nothing.
Result<void> db_rename_floor(db::Database& db, std::int64_t id, const std::string& name);

// Deletes the floor's tables, then the floor, in one transaction: when a
// table is still named by a session, order or reservation the delete fails
// ("FOREIGN KEY constraint failed") and nothing is removed.
Result<void> db_delete_floor(db::Database& db, std::int64_t id);

// Every floor by `sort_order`.
Result<std::vector<Floor>> db_get_all_floors(db::Database& db);

}  // namespace pos::restaurant
