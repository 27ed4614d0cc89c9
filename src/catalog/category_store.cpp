#include "catalog/category_store.hpp"

#include <string>

#include "db/row_reading.hpp"
#include "db/db_error.hpp"
#include "db/transaction.hpp"

namespace pos::catalog {
namespace {

constexpr std::string_view kInsertCategory = "INSERT INTO categories (name, icon, color) VALUES (?1, ?2, ?3)";
constexpr std::string_view kSelectName = "SELECT name FROM categories WHERE id=?1";
constexpr std::string_view kUpdateCategory = "UPDATE categories SET name=?1, icon=?2, color=?3 WHERE id=?4";
constexpr std::string_view kMoveProducts = "UPDATE products SET category=?1 WHERE category=?2";
constexpr std::string_view kDeleteCategory = "DELETE FROM categories WHERE id=?1";
constexpr std::string_view kSelectAll = "SELECT id, name, icon, color FROM categories ORDER BY name";

std::unexpected<db::DbError> category_not_found(std::int64_t id) {
  return std::unexpected(db::invalid_parameter_error("Category '" + std::to_string(id) + "' not found"));
}

}  // namespace

Result<Category> read_category_row(const db::Row& row) {
  return db::read_record_row<Category>(row);
}

Result<std::int64_t> db_add_category(db::Database& db, const Category& category) {
  auto g = TRY(db.conn());
  TRY(db::conn_execute(*g, kInsertCategory, {category.name, category.icon, category.color}));
  return db::last_insert_rowid(*g);
}

Result<void> db_update_category(db::Database& db, const Category& category) {
  if (!category.id) return std::unexpected(db::invalid_parameter_error("Category id is required"));
  const std::int64_t id = *category.id;
  auto g = TRY(db.conn());
  // The lock is held from this read to the commit, so the old name cannot
  // change in between.
  const auto stored = TRY(db::query_optional_row(*g, kSelectName, {id}, db::read_text));
  if (!stored) return category_not_found(id);

  auto tx = TRY(db::Transaction::immediate(*g));
  const auto changed = TRY(db::conn_execute(*g, kUpdateCategory, {category.name, category.icon, category.color, id}));
  if (changed != 1) return category_not_found(id);
  if (category.name != *stored) TRY(db::conn_execute(*g, kMoveProducts, {category.name, *stored}));
  return tx.commit();
}

Result<void> db_delete_category(db::Database& db, std::int64_t id) {
  auto g = TRY(db.conn());
  // A delete that meets no row is reported, not answered as done.
  if (TRY(db::conn_execute(*g, kDeleteCategory, {id})) == 0) return category_not_found(id);
  return {};
}

Result<std::vector<Category>> db_get_all_categories(db::Database& db) {
  auto g = TRY(db.conn());
  return db::query_rows(*g, kSelectAll, {}, read_category_row);
}

Result<std::uint64_t> reassign_products_category(db::Database& db, std::string_view from, std::string_view to) {
  auto g = TRY(db.conn());
  const auto changed = TRY(db::conn_execute(*g, kMoveProducts, {to, from}));
  return static_cast<std::uint64_t>(changed);
}

}  // namespace pos::catalog
