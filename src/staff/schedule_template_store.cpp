#include "staff/schedule_template_store.hpp"

#include <array>

#include <fmt/format.h>

#include "accounts/audit_log_store.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"

namespace pos::staff {
namespace {

constexpr std::array<db::JsonColumn, 4> kTemplateColumns{{
    {"id", 0, db::ColumnKind::Int64},
    {"public_id", 1, db::ColumnKind::Text},
    {"name", 2, db::ColumnKind::Text},
    {"shifts_json", 3, db::ColumnKind::Text},
}};

// `created_at` may be NULL (it only has a default): such a row reads as "".
Result<json::Value> read_schedule_template_row(const db::Row& row) {
  auto stored = TRY(db::read_json_row(row, kTemplateColumns));
  auto created_at = TRY(row.get_optional_text(4));
  stored.as_object().set("created_at", json::Value(created_at.value_or("")));
  return stored;
}

}  // namespace

std::string schedule_template_public_id(std::chrono::system_clock::time_point now) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return fmt::format("tpl_{}_{:08x}", static_cast<std::int64_t>(ms), accounts::random_u32());
}

Result<std::int64_t> db_save_schedule_template(db::Database& db, std::string_view public_id, std::string_view name,
                                               std::string_view template_text) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard, "INSERT INTO schedule_templates (public_id, name, shifts_json) VALUES (?1, ?2, ?3)",
                       {public_id, name, template_text}));
  return db::last_insert_rowid(*guard);
}

Result<std::optional<StoredScheduleTemplate>> get_schedule_template(db::Database& db, std::string_view public_id) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard, "SELECT name, shifts_json FROM schedule_templates WHERE public_id = ?1",
                                {public_id}, [](const db::Row& row) -> Result<StoredScheduleTemplate> {
                                  return StoredScheduleTemplate{TRY(row.get_text(0)), TRY(row.get_text(1))};
                                });
}

Result<std::vector<json::Value>> db_list_schedule_templates(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT id, public_id, name, shifts_json, created_at FROM schedule_templates "
                        "ORDER BY created_at DESC, id DESC",
                        {}, read_schedule_template_row);
}

Result<std::int64_t> db_delete_schedule_template(db::Database& db, std::string_view public_id) {
  auto guard = TRY(db.conn());
  return db::conn_execute(*guard, "DELETE FROM schedule_templates WHERE public_id = ?1", {public_id});
}

}  // namespace pos::staff
