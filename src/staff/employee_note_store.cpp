#include "staff/employee_note_store.hpp"

#include <array>

#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::staff {
namespace {

constexpr std::array<db::JsonColumn, 5> kNoteColumns{{
    {"id", 0, db::ColumnKind::Int64},
    {"kind", 1, db::ColumnKind::Text},
    {"body", 2, db::ColumnKind::Text},
    {"author_name", 4, db::ColumnKind::OptionalText},
    {"shared_with_employee", 5, db::ColumnKind::Flag},
}};

// `created_at` may be NULL (it only has a default): such a row reads as "".
Result<json::Value> read_employee_note_row(const db::Row& row) {
  auto note = TRY(db::read_json_row(row, kNoteColumns));
  auto created_at = TRY(row.get_optional_text(3));
  note.as_object().set("created_at", json::Value(created_at.value_or("")));
  return note;
}

}  // namespace

Result<std::int64_t> db_add_employee_note(db::Database& db, std::int64_t user_id, std::int64_t author_id,
                                          std::string_view kind, std::string_view body, bool shared_with_employee) {
  if (db::trim_unicode(body).empty()) return db::sql_invalid_input_error(kEmptyNote);
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard,
                       "INSERT INTO employee_notes (user_id, author_id, kind, body, shared_with_employee) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)",
                       {user_id, author_id, kind, body, shared_with_employee}));
  return db::last_insert_rowid(*guard);
}

Result<std::vector<json::Value>> db_list_employee_notes(db::Database& db, std::int64_t user_id, bool shared_only) {
  constexpr std::string_view kAll =
      "SELECT n.id, n.kind, n.body, n.created_at, u.name, n.shared_with_employee FROM employee_notes n "
      "LEFT JOIN users u ON u.id = n.author_id WHERE n.user_id = ?1 ORDER BY n.created_at DESC, n.id DESC";
  constexpr std::string_view kShared =
      "SELECT n.id, n.kind, n.body, n.created_at, u.name, n.shared_with_employee FROM employee_notes n "
      "LEFT JOIN users u ON u.id = n.author_id WHERE n.user_id = ?1 AND n.shared_with_employee = 1 "
      "ORDER BY n.created_at DESC, n.id DESC";
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, shared_only ? kShared : kAll, {user_id}, read_employee_note_row);
}

}  // namespace pos::staff
