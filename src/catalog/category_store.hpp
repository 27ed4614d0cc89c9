// The category list (`categories`) and the one rule that ties it to the
// products: a rename carries over to every product whose category text is
// exactly the old name, in the same transaction.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "catalog/category_records.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"

namespace pos::catalog {

// Inserts name, icon and colour; the record's id is ignored. Answers the new id.
Result<std::int64_t> db_add_category(db::Database& db, const Category& category);

// Replaces name, icon and colour of the row named by the record's id and,
// when the name changes (byte for byte), moves the products that carry the
// old name. Refuses a record without id and an id that names no row.
Result<void> db_update_category(db::Database& db, const Category& category);

// Deletes the row; an id that names no row is refused like an update's.
// Products keep the name as their category text.
Result<void> db_delete_category(db::Database& db, std::int64_t id);

// Every category, ordered by name (byte order).
Result<std::vector<Category>> db_get_all_categories(db::Database& db);

// Gives every product whose category text is exactly `from` the text `to`;
// neither name needs a category row. Answers the number of products changed.
Result<std::uint64_t> reassign_products_category(db::Database& db, std::string_view from, std::string_view to);

// A row of "SELECT id, name, icon, color FROM categories ...".
Result<Category> read_category_row(const db::Row& row);

}  // namespace pos::catalog
