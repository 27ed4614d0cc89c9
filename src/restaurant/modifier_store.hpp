// Modifier groups, their modifiers and the product links. Groups and
// modifiers are never removed: deleting stamps `deleted_at`, and replacing a
// group's modifiers stamps the old rows and inserts new ones.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/json.hpp"
#include "restaurant/modifier_records.hpp"

namespace pos::restaurant {

// Inserts a group and its modifiers, all or nothing; answers the new row id.
Result<std::int64_t> db_add_modifier_group(db::Database& db, const json::Value& group,
                                           std::chrono::system_clock::time_point now);

// Changes the given fields of a live group; replaces the modifiers (of any
// group row) when `data` holds a `modifiers` array. All or nothing.
Result<void> db_update_modifier_group(db::Database& db, std::int64_t id, const json::Value& data);

// Stamps the group and all its modifiers deleted; the links stay.
Result<void> db_delete_modifier_group(db::Database& db, std::int64_t id);

Result<std::vector<ModifierGroup>> db_get_all_modifier_groups(db::Database& db);

// The linked group ids, deleted groups included.
Result<std::vector<std::int64_t>> db_get_product_modifier_groups(db::Database& db, const std::string& barcode);

// Replaces the product's links, all or nothing.
Result<void> db_set_product_modifier_groups(db::Database& db, const std::string& barcode,
                                            const std::vector<std::int64_t>& group_ids);

}  // namespace pos::restaurant
