#include "staff/time_shift_store.hpp"

#include <string>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "staff/time_shift_row.hpp"

namespace pos::staff {
namespace {

// SQLite's text for the one unique index on `time_shifts` besides the row id:
// one active shift per user.
constexpr std::string_view kOneActiveShiftViolation = "UNIQUE constraint failed: time_shifts.user_id";

const std::string kSelectShift = std::string("SELECT ") + kTimeShiftColumns + " FROM time_shifts ";

}  // namespace

Result<std::int64_t> db_create_time_shift(db::Database& db, std::int64_t user_id, std::string_view user_name,
                                          std::string_view clock_in, std::string_view notes) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  const auto active = TRY(db::query_optional_row(
      *guard, "SELECT 1 FROM time_shifts WHERE user_id = ?1 AND status = 'active' LIMIT 1", {user_id}, db::read_int64));
  if (active) return fail(std::string(kAlreadyClockedIn), ErrorKind::Conflict);
  auto inserted = db::conn_execute(*guard,
                                   "INSERT INTO time_shifts (user_id, user_name, user_name_at_creation, clock_in, "
                                   "status, notes) VALUES (?1, ?2, ?2, ?3, 'active', ?4)",
                                   {user_id, user_name, clock_in, notes});
  if (!inserted) {
    if (db::is_constraint_violation(inserted.error()) && inserted.error().message == kOneActiveShiftViolation)
      return fail(std::string(kAlreadyClockedIn), ErrorKind::Conflict);
    return std::unexpected(inserted.error());
  }
  const std::int64_t id = db::last_insert_rowid(*guard);
  TRY(tx.commit());
  return id;
}

Result<void> db_complete_time_shift(db::Database& db, std::int64_t shift_id, const ShiftCompletion& c,
                                    bool only_while_active) {
  auto guard = TRY(db.conn());
  const auto changed = TRY(db::conn_execute(
      *guard,
      "UPDATE time_shifts SET clock_out = ?1, breaks_json = ?2, total_hours = ?3, break_hours = ?4, "
      "work_hours = ?5, overtime_hours = ?6, status = 'completed' WHERE id = ?7 AND (?8 = 0 OR status = 'active')",
      {c.clock_out, c.breaks_json, c.total_hours, c.break_hours, c.work_hours, c.overtime_hours, shift_id,
       only_while_active}));
  if (changed == 0) return fail(std::string(kShiftNotFound), ErrorKind::NotFound);
  return {};
}

Result<std::optional<json::Value>> get_active_shift(db::Database& db, std::int64_t user_id) {
  auto guard = TRY(db.conn());
  static const std::string sql = kSelectShift + "WHERE user_id = ?1 AND status = 'active' LIMIT 1";
  return db::query_optional_row(*guard, sql, {user_id}, read_time_shift_row);
}

Result<json::Value> db_get_all_active_shifts(db::Database& db) {
  auto guard = TRY(db.conn());
  static const std::string sql = kSelectShift + "WHERE status = 'active' ORDER BY clock_in DESC";
  return json::Value(TRY(db::query_rows(*guard, sql, {}, read_time_shift_row)));
}

Result<std::optional<std::int64_t>> get_time_shift_user_id(db::Database& db, std::int64_t shift_id) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard, "SELECT user_id FROM time_shifts WHERE id = ?1", {shift_id}, db::read_int64);
}

Result<std::optional<ShiftTimes>> get_time_shift_times(db::Database& db, std::int64_t shift_id) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard,
                                "SELECT clock_in, COALESCE(clock_out, ''), status FROM time_shifts WHERE id = ?1",
                                {shift_id}, [](const db::Row& row) -> Result<ShiftTimes> {
                                  ShiftTimes times;
                                  times.clock_in = TRY(row.get_text(0));
                                  auto out = TRY(row.get_text(1));
                                  if (!out.empty()) times.clock_out = std::move(out);
                                  times.status = TRY(row.get_text(2));
                                  return times;
                                });
}

Result<void> update_shift_breaks_on(db::Connection& connection, std::int64_t shift_id, std::string_view breaks_json) {
  const auto changed =
      TRY(db::conn_execute(connection, "UPDATE time_shifts SET breaks_json=?1 WHERE id=?2", {breaks_json, shift_id}));
  if (changed == 0) return fail(std::string(kShiftNotFound), ErrorKind::NotFound);
  return {};
}

Result<void> db_update_shift_breaks(db::Database& db, std::int64_t shift_id, std::string_view breaks_json) {
  auto guard = TRY(db.conn());
  return update_shift_breaks_on(*guard, shift_id, breaks_json);
}

}  // namespace pos::staff
