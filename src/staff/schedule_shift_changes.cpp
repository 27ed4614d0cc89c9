// The four changes of planned shifts. Each checks, writes its row and its
// audit row inside one immediate transaction, so the change and its trail
// stand or fall together.
#include <fmt/format.h>

#include "accounts/audit_log_store.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/writer.hpp"
#include "staff/schedule_shift_store.hpp"

namespace pos::staff {
namespace {

constexpr std::string_view kEntityType = "schedule_shift";
constexpr std::string_view kSeverity = "medium";

json::Value optional_id(std::optional<std::int64_t> id) { return id ? json::Value(*id) : json::Value(); }

Result<bool> user_exists(db::Connection& connection, std::int64_t user_id) {
  auto found = TRY(db::query_optional_row(connection, "SELECT 1 FROM users WHERE id = ?1", {user_id}, db::read_int64));
  return found.has_value();
}

Result<void> write_audit(db::Connection& connection, std::string_view action, std::string_view actor,
                         std::string details, std::string entity_id, const std::optional<json::Value>& old_value,
                         const std::optional<json::Value>& new_value, std::chrono::system_clock::time_point now) {
  accounts::AuditRow row;
  row.action = action;
  row.user = actor;
  row.details = std::move(details);
  row.entity_type = std::string(kEntityType);
  row.entity_id = std::move(entity_id);
  if (old_value) row.old_value = json::json_value_to_text(*old_value);
  if (new_value) row.new_value = json::json_value_to_text(*new_value);
  row.severity = kSeverity;
  TRY(accounts::insert_audit_log_entry(connection, row, now));
  return {};
}

// The columns an update may change, as read before and as written.
struct EditableShift {
  std::optional<std::int64_t> user_id;
  std::string date, start_time, end_time, role, notes, status;

  json::Value audit_value() const {
    return json::Value::object({{"date", date},
                                {"end_time", end_time},
                                {"notes", notes},
                                {"role", role},
                                {"start_time", start_time},
                                {"status", status},
                                {"user_id", optional_id(user_id)}});
  }
};

}  // namespace

Result<std::int64_t> db_add_schedule_shift(db::Database& db, const NewScheduleShift& shift, std::string_view actor,
                                           std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  if (shift.user_id) {
    if (!TRY(user_exists(*guard, *shift.user_id)))
      return db::sql_invalid_input_error_owned(
          fmt::format("add_schedule_shift: user_id {} does not exist", *shift.user_id));
  } else if (!shift.archived) {
    return db::sql_invalid_input_error("add_schedule_shift: user_id is required for non-archived shifts");
  }
  TRY(db::conn_execute(*guard,
                       "INSERT INTO schedule_shifts (public_id, user_id, user_name_at_creation, date, start_time, "
                       "end_time, role, notes, status, archived) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 'scheduled', ?9)",
                       {shift.public_id, shift.user_id, shift.user_name, shift.date, shift.start_time, shift.end_time,
                        shift.role, shift.notes, shift.archived}));
  const std::int64_t id = db::last_insert_rowid(*guard);

  const std::string who = shift.user_id ? std::to_string(*shift.user_id) : std::string("(unresolved)");
  const auto new_value = json::Value::object({{"archived", shift.archived},
                                              {"date", shift.date},
                                              {"end_time", shift.end_time},
                                              {"id", id},
                                              {"public_id", shift.public_id},
                                              {"role", shift.role},
                                              {"start_time", shift.start_time},
                                              {"user_id", optional_id(shift.user_id)},
                                              {"user_name", shift.user_name}});
  TRY(write_audit(*guard, "schedule_shift.created", actor,
                  fmt::format("Created schedule shift for user {} on {} {}-{}", who, shift.date, shift.start_time,
                              shift.end_time),
                  std::to_string(id), std::nullopt, new_value, now));
  TRY(tx.commit());
  return id;
}

Result<void> db_update_schedule_shift(db::Database& db, std::string_view public_id, const ScheduleShiftChanges& changes,
                                      std::string_view actor, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  struct Stored {
    std::int64_t id;
    EditableShift shift;
  };
  auto stored = TRY(db::query_optional_row(
      *guard,
      "SELECT id, user_id, date, start_time, end_time, role, notes, status FROM schedule_shifts WHERE public_id = ?1",
      {public_id}, [](const db::Row& row) -> Result<Stored> {
        return Stored{TRY(row.get_int64(0)),
                      EditableShift{TRY(row.get_optional_int64(1)), TRY(row.get_text(2)), TRY(row.get_text(3)),
                                    TRY(row.get_text(4)), TRY(row.get_text(5)), TRY(row.get_text(6)),
                                    TRY(row.get_text(7))}};
      }));
  if (!stored)
    return db::sql_invalid_input_error_owned(fmt::format("update_schedule_shift: shift '{}' not found", public_id));
  if (changes.user_id && !TRY(user_exists(*guard, *changes.user_id)))
    return db::sql_invalid_input_error_owned(
        fmt::format("update_schedule_shift: user_id {} does not exist", *changes.user_id));

  const EditableShift& before = stored->shift;
  EditableShift after = before;
  if (changes.user_id) after.user_id = changes.user_id;
  if (changes.date) after.date = *changes.date;
  if (changes.start_time) after.start_time = *changes.start_time;
  if (changes.end_time) after.end_time = *changes.end_time;
  if (changes.role) after.role = *changes.role;
  if (changes.notes) after.notes = *changes.notes;
  if (changes.status) after.status = *changes.status;

  TRY(db::conn_execute(*guard,
                       "UPDATE schedule_shifts SET user_id = ?1, date = ?2, start_time = ?3, end_time = ?4, role = ?5, "
                       "notes = ?6, status = ?7 WHERE public_id = ?8",
                       {after.user_id, after.date, after.start_time, after.end_time, after.role, after.notes,
                        after.status, public_id}));
  TRY(write_audit(*guard, "schedule_shift.updated", actor, fmt::format("Updated schedule shift '{}'", public_id),
                  std::to_string(stored->id), before.audit_value(), after.audit_value(), now));
  return tx.commit();
}

Result<std::int64_t> db_delete_schedule_shift(db::Database& db, std::string_view public_id, std::string_view actor,
                                              std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  auto old_value = TRY(db::query_optional_row(
      *guard, "SELECT id, user_id, date, start_time, end_time, role FROM schedule_shifts WHERE public_id = ?1",
      {public_id}, [](const db::Row& row) -> Result<json::Value> {
        return json::Value::object({{"date", TRY(row.get_text(2))},
                                    {"end_time", TRY(row.get_text(4))},
                                    {"id", TRY(row.get_int64(0))},
                                    {"role", TRY(row.get_text(5))},
                                    {"start_time", TRY(row.get_text(3))},
                                    {"user_id", optional_id(TRY(row.get_optional_int64(1)))}});
      }));
  const auto deleted = TRY(db::conn_execute(*guard, "DELETE FROM schedule_shifts WHERE public_id = ?1", {public_id}));
  if (deleted > 0 && old_value) {
    const std::int64_t id = old_value->get("id")->get_i64().value_or(0);
    TRY(write_audit(*guard, "schedule_shift.deleted", actor, fmt::format("Deleted schedule shift '{}'", public_id),
                    std::to_string(id), old_value, std::nullopt, now));
  }
  TRY(tx.commit());
  return deleted;
}

Result<void> db_set_schedule_shift_user(db::Database& db, std::string_view public_id, std::int64_t user_id,
                                        std::string_view actor, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  if (!TRY(user_exists(*guard, user_id)))
    return db::sql_invalid_input_error_owned(fmt::format("set_schedule_shift_user: user {} does not exist", user_id));
  auto previous = TRY(db::query_optional_row(*guard, "SELECT user_id FROM schedule_shifts WHERE public_id = ?1",
                                             {public_id}, db::read_optional_int64));
  if (!previous) return db::sql_error_from_message(public_id);
  TRY(db::conn_execute(*guard, "UPDATE schedule_shifts SET user_id = ?1, archived = 0 WHERE public_id = ?2",
                       {user_id, public_id}));
  // The old value says archived whatever the row held: the assignment is
  // the step that resolves a shift kept for the record.
  TRY(write_audit(*guard, "schedule_shift.resolved", actor,
                  fmt::format("Resolved schedule shift '{}' to user {}", public_id, user_id), std::string(public_id),
                  json::Value::object({{"archived", true}, {"user_id", optional_id(*previous)}}),
                  json::Value::object({{"archived", false}, {"user_id", user_id}}), now));
  return tx.commit();
}

}  // namespace pos::staff
