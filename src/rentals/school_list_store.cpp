#include "rentals/school_list_store.hpp"

#include "accounts/audit_log_store.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "rentals/bookstore_checks.hpp"

namespace pos::rentals {
namespace {

auto refuse(std::string_view message) { return db::sql_invalid_input_error_copy(message); }

constexpr std::string_view kListColumns =
    "id, name, school_name, school_level, grade, curriculum, academic_year, status, notes, created_by, created_at, "
    "updated_at, version";

Result<BookstoreSchoolList> school_list_from_row(const db::Row& row) {
  BookstoreSchoolList l;
  l.id = TRY(row.get_int64(0));
  l.name = TRY(row.get_text(1));
  l.school_name = TRY(row.get_optional_text(2));
  l.school_level = TRY(row.get_optional_text(3));
  l.grade = TRY(row.get_optional_text(4));
  l.curriculum = TRY(row.get_optional_text(5));
  l.academic_year = TRY(row.get_optional_text(6));
  l.status = TRY(row.get_text(7));
  l.notes = TRY(row.get_optional_text(8));
  l.created_by = TRY(row.get_optional_text(9));
  l.created_at = TRY(row.get_optional_text(10));
  l.updated_at = TRY(row.get_optional_text(11));
  l.version = TRY(row.get_int64(12));
  return l;
}

Result<BookstoreSchoolListItem> school_list_item_from_row(const db::Row& row) {
  BookstoreSchoolListItem i;
  i.id = TRY(row.get_int64(0));
  i.list_id = TRY(row.get_int64(1));
  i.product_barcode = TRY(row.get_optional_text(2));
  i.required_title = TRY(row.get_text(3));
  i.isbn13 = TRY(row.get_optional_text(4));
  i.quantity = TRY(row.get_int32(5));
  i.is_required = TRY(row.get_int32(6)) != 0;
  i.notes = TRY(row.get_optional_text(7));
  i.sort_order = TRY(row.get_int32(8));
  return i;
}

// Steps that need no database; answers each item's normalised ISBN.
Result<std::vector<std::optional<std::string>>> validate(const BookstoreSchoolList& l, const std::string& name) {
  if (name.empty() || char_count(name) > 200) {
    return refuse("School list name is required and must be under 200 characters");
  }
  for (const auto* text : {&l.school_name, &l.school_level, &l.grade, &l.curriculum, &l.academic_year}) {
    TRY(check_max_chars(*text, 250, "School list field exceeds 250 characters"));
  }
  TRY(check_max_chars(l.notes, 5000, "School list notes exceed 5000 characters"));
  if (l.status != "draft" && l.status != "active" && l.status != "archived") return refuse("Invalid school list status");
  if (l.items.size() > 500) return refuse("A school list cannot contain more than 500 items");
  std::vector<std::optional<std::string>> isbns;
  for (const auto& item : l.items) {
    if (trimmed(item.required_title).empty() || item.quantity < 1 || item.quantity > 999) {
      return refuse("Every school list item needs a title and quantity between 1 and 999");
    }
    TRY(check_max_chars(item.required_title, 500, "School list item title exceeds 500 characters"));
    TRY(check_max_chars(item.product_barcode, 128, "School list item barcode exceeds 128 characters"));
    TRY(check_max_chars(item.notes, 2000, "School list item notes exceed 2000 characters"));
    isbns.push_back(TRY(validate_isbn(std::nullopt, item.isbn13)).isbn13);
  }
  return isbns;
}

}  // namespace

Result<std::int64_t> db_bookstore_save_school_list(db::Database& db, const BookstoreSchoolList& l,
                                                   std::string_view actor, std::chrono::system_clock::time_point now) {
  const std::string name = trimmed(l.name);
  const auto isbns = TRY(validate(l, name));
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  for (const auto& item : l.items) {
    if (!item.product_barcode) continue;
    const std::string barcode = trimmed(*item.product_barcode);
    if (barcode.empty()) continue;
    if (!TRY(db::query_row(*guard, "SELECT EXISTS(SELECT 1 FROM products WHERE barcode=?1)", {barcode},
                           [](const db::Row& row) { return row.get_bool(0); }))) {
      return refuse("A school list item links to a product that does not exist");
    }
  }
  std::int64_t id = 0;
  if (l.id) {
    id = *l.id;
    const auto changed = TRY(db::conn_execute(
        *guard,
        "UPDATE bookstore_school_lists SET name=?1, school_name=?2, school_level=?3, grade=?4, curriculum=?5, "
        "academic_year=?6, status=?7, notes=?8, updated_at=CURRENT_TIMESTAMP, version=version+1 "
        "WHERE id=?9 AND version=?10",
        {name, l.school_name, l.school_level, l.grade, l.curriculum, l.academic_year, l.status, l.notes, id,
         l.version}));
    if (changed == 0) return refuse("School list changed elsewhere; reload before saving");
    TRY(db::conn_execute(*guard, "DELETE FROM bookstore_school_list_items WHERE list_id=?1", {id}));
  } else {
    TRY(db::conn_execute(*guard,
                         "INSERT INTO bookstore_school_lists (name, school_name, school_level, grade, curriculum, "
                         "academic_year, status, notes, created_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                         {name, l.school_name, l.school_level, l.grade, l.curriculum, l.academic_year, l.status,
                          l.notes, actor}));
    id = db::last_insert_rowid(*guard);
  }
  for (std::size_t i = 0; i < l.items.size(); ++i) {
    const auto& item = l.items[i];
    TRY(db::conn_execute(*guard,
                         "INSERT INTO bookstore_school_list_items (list_id, product_barcode, required_title, isbn13, "
                         "quantity, is_required, notes, sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                         {id, item.product_barcode, trimmed(item.required_title), isbns[i], item.quantity,
                          item.is_required ? 1 : 0, item.notes, static_cast<std::int64_t>(i)}));
  }
  const auto details = json::json_value_to_text(json::Value::object(
      {{"item_count", static_cast<std::int64_t>(l.items.size())}, {"name", name}, {"status", l.status}}));
  TRY(accounts::insert_audit_log_entry(
      *guard,
      accounts::AuditRow{.action = l.id ? "bookstore.school_list.updated" : "bookstore.school_list.created",
                         .user = std::string(actor),
                         .details = details,
                         .entity_type = "bookstore_school_list",
                         .entity_id = std::to_string(id),
                         .severity = "info"},
      now));
  TRY(tx.commit());
  return id;
}

Result<std::optional<BookstoreSchoolList>> db_bookstore_get_school_list(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  auto list = TRY(db::query_optional_row(
      *guard, "SELECT " + std::string(kListColumns) + " FROM bookstore_school_lists WHERE id=?1", {id},
      school_list_from_row));
  if (!list) return std::nullopt;
  list->items = TRY(db::query_rows(*guard,
                                   "SELECT id, list_id, product_barcode, required_title, isbn13, quantity, is_required, "
                                   "notes, sort_order FROM bookstore_school_list_items WHERE list_id=?1 "
                                   "ORDER BY sort_order, id",
                                   {id}, school_list_item_from_row));
  return list;
}

Result<std::vector<BookstoreSchoolList>> db_bookstore_list_school_lists(db::Database& db, bool include_archived) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT " + std::string(kListColumns) +
                            " FROM bookstore_school_lists WHERE (?1 = 1 OR status <> 'archived') ORDER BY "
                            "academic_year DESC, school_name COLLATE NOCASE, grade COLLATE NOCASE, name COLLATE NOCASE",
                        {include_archived ? 1 : 0}, school_list_from_row);
}

Result<void> db_bookstore_archive_school_list(db::Database& db, std::int64_t id, std::int64_t expected_version,
                                              std::string_view actor, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  const auto changed = TRY(db::conn_execute(*guard,
                                            "UPDATE bookstore_school_lists SET status='archived', "
                                            "updated_at=CURRENT_TIMESTAMP, version=version+1 WHERE id=?1 AND version=?2",
                                            {id, expected_version}));
  if (changed == 0) return refuse("School list changed elsewhere; reload before archiving");
  TRY(accounts::insert_audit_log_entry(*guard,
                                       accounts::AuditRow{.action = "bookstore.school_list.archived",
                                                          .user = std::string(actor),
                                                          .details = "School list archived",
                                                          .entity_type = "bookstore_school_list",
                                                          .entity_id = std::to_string(id),
                                                          .severity = "medium"},
                                       now));
  return tx.commit();
}

}  // namespace pos::rentals
