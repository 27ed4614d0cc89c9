#include "staff/shift_history_store.hpp"

#include <limits>

#include "db/statement.hpp"
#include "staff/time_shift_clock.hpp"
#include "staff/time_shift_row.hpp"

namespace pos::staff {
namespace {

const std::string kSelectShifts = std::string("SELECT ") + kTimeShiftColumns + " FROM time_shifts ";

json::Value optional_text(std::optional<std::string> text) {
  return text ? json::Value(std::move(*text)) : json::Value();
}
json::Value optional_int(std::optional<std::int64_t> value) { return value ? json::Value(*value) : json::Value(); }

Result<json::Value> read_shift_exception_row(const db::Row& row) {
  json::Object e;
  e.set("id", TRY(row.get_int64(0)));
  e.set("user_id", TRY(row.get_int64(1)));
  e.set("schedule_shift_id", optional_int(TRY(row.get_optional_int64(2))));
  e.set("time_shift_id", optional_int(TRY(row.get_optional_int64(3))));
  e.set("kind", TRY(row.get_text(4)));
  e.set("magnitude_minutes", TRY(row.get_int64(5)));
  e.set("recorded_at", optional_text(TRY(row.get_optional_text(6))));
  e.set("dismissed_at", optional_text(TRY(row.get_optional_text(7))));
  e.set("reason_code", optional_text(TRY(row.get_optional_text(8))));
  e.set("reason_note", optional_text(TRY(row.get_optional_text(9))));
  e.set("reason_at", optional_text(TRY(row.get_optional_text(10))));
  e.set("acknowledged_by", optional_int(TRY(row.get_optional_int64(11))));
  e.set("acknowledged_at", optional_text(TRY(row.get_optional_text(12))));
  e.set("acknowledged_note", optional_text(TRY(row.get_optional_text(13))));
  return json::Value(std::move(e));
}

bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

}  // namespace

std::string days_back_bound(Instant now, std::int64_t days) {
  using namespace std::chrono;
  // In whole seconds first: days x 86,400 fits easily, the nanosecond clock does not.
  const std::int64_t now_seconds = floor<seconds>(now.time_since_epoch()).count();
  const std::int64_t reach = floor<seconds>(Instant::duration::max()).count() - 1;
  const std::int64_t bound_seconds = now_seconds - days * 86'400;
  if (bound_seconds < -reach) return "0000-01-01T00:00:00+00:00";
  if (bound_seconds > reach) return "9999-12-31T23:59:59.999999999+00:00";
  const auto fraction = now.time_since_epoch() - floor<seconds>(now.time_since_epoch());
  return write_rfc3339_utc(Instant{seconds{bound_seconds}} + fraction);
}

Result<json::Value> db_get_user_shifts(db::Database& db, std::int64_t user_id, std::int32_t days, Instant now) {
  const std::string bound = days_back_bound(now, days);
  static const std::string sql = kSelectShifts + "WHERE user_id=?1 AND clock_in >= ?2 ORDER BY clock_in DESC";
  auto guard = TRY(db.conn());
  return json::Value(TRY(db::query_rows(*guard, sql, {user_id, bound}, read_time_shift_row)));
}

Result<json::Value> db_get_team_shift_history(db::Database& db, std::int32_t days, Instant now) {
  const std::string bound = days_back_bound(now, std::max<std::int32_t>(days, 0));
  static const std::string sql = kSelectShifts + "WHERE clock_in >= ?1 AND status = 'completed' ORDER BY clock_in DESC";
  auto guard = TRY(db.conn());
  return json::Value(TRY(db::query_rows(*guard, sql, {bound}, read_time_shift_row)));
}

Result<std::vector<WorkedShiftWindow>> list_user_time_shifts_for_exceptions(db::Database& db,
                                                                            std::optional<std::int64_t> user_id,
                                                                            std::string_view lower_bound) {
  struct RawRow {
    std::int64_t id, user_id;
    std::string clock_in, clock_out, status;
  };
  auto read = [](const db::Row& row) -> Result<RawRow> {
    return RawRow{TRY(row.get_int64(0)), TRY(row.get_int64(1)), TRY(row.get_text(2)),
                  TRY(row.get_optional_text(3)).value_or(""), TRY(row.get_text(4))};
  };
  std::vector<RawRow> rows;
  {
    auto guard = TRY(db.conn());
    if (user_id) {
      rows = TRY(db::query_rows(*guard,
                                "SELECT id, user_id, clock_in, clock_out, status FROM time_shifts WHERE clock_in >= ?1 "
                                "AND user_id = ?2 ORDER BY user_id, clock_in, id",
                                {lower_bound, *user_id}, read));
    } else {
      rows = TRY(db::query_rows(*guard,
                                "SELECT id, user_id, clock_in, clock_out, status FROM time_shifts WHERE clock_in >= ?1 "
                                "ORDER BY user_id, clock_in, id",
                                {lower_bound}, read));
    }
  }
  std::vector<WorkedShiftWindow> windows;
  windows.reserve(rows.size());
  for (const auto& row : rows) {
    const auto clock_in = read_stored_clock_time(row.clock_in);
    if (!clock_in) continue;
    if (row.status != "active" && row.status != "completed") continue;
    WorkedShiftWindow w;
    w.shift_id = row.id;
    w.user_id = row.user_id;
    w.clock_in = *clock_in;
    if (!blank(row.clock_out)) w.clock_out = read_stored_clock_time(row.clock_out);
    w.completed = row.status == "completed";
    windows.push_back(w);
  }
  return windows;
}

Result<json::Value> db_get_shift_exceptions(db::Database& db, std::optional<std::int64_t> user_id,
                                            const std::optional<std::string>& since) {
  // Four fixed statements: the filters choose among them, input never shapes the text.
  std::string sql =
      "SELECT id, user_id, schedule_shift_id, time_shift_id, kind, magnitude_minutes, recorded_at, dismissed_at, "
      "reason_code, reason_note, reason_at, acknowledged_by, acknowledged_at, acknowledged_note "
      "FROM shift_exceptions WHERE 1=1";
  std::vector<db::Param> params;
  if (user_id) {
    params.emplace_back(*user_id);
    sql += " AND user_id = ?" + std::to_string(params.size());
  }
  if (since) {
    params.emplace_back(std::string_view(*since));
    sql += " AND recorded_at >= ?" + std::to_string(params.size());
  }
  sql += " ORDER BY recorded_at DESC, id DESC";
  auto guard = TRY(db.conn());
  std::vector<json::Value> rows;
  TRY(db::for_each_row(*guard, sql, params, [&](const db::Row& row) -> Result<void> {
    rows.push_back(TRY(read_shift_exception_row(row)));
    return {};
  }));
  return json::Value(std::move(rows));
}

}  // namespace pos::staff
