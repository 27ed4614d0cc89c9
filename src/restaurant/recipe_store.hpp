// Recipes and their ingredient rows. A recipe is only ever soft-deleted, so
// its barcode stays taken and its ingredient rows stay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/json.hpp"
#include "restaurant/recipe_records.hpp"

namespace pos::restaurant {

// Inserts a recipe with its ingredients, all or nothing; answers its id.
Result<std::int64_t> db_add_recipe(db::Database& db, const json::Value& recipe);

// Changes the given header fields of a live recipe; when `ingredients` is an
// array, replaces the ingredient rows and the batch cost. All or nothing.
Result<void> db_update_recipe(db::Database& db, std::int64_t id, const json::Value& recipe);

Result<void> db_delete_recipe(db::Database& db, std::int64_t id);

// Every live recipe with its ingredients, by product name.
Result<std::vector<Recipe>> db_get_all_recipes(db::Database& db);

// The live recipe of exactly this barcode.
Result<std::optional<Recipe>> db_get_recipe_by_barcode(db::Database& db, const std::string& barcode);

}  // namespace pos::restaurant
