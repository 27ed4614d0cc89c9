#include "staff/schedule_shift_store.hpp"

#include <array>
#include <sstream>

#include <fmt/format.h>

#include "accounts/audit_log_store.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"

namespace pos::staff {
namespace {

constexpr std::string_view kSelectShifts =
    "SELECT s.id, s.public_id, s.user_id, COALESCE(u.name, s.user_name_at_creation) AS user_name, "
    "s.user_name_at_creation, s.date, s.start_time, s.end_time, s.role, s.notes, s.status, s.archived, s.created_at "
    "FROM schedule_shifts s LEFT JOIN users u ON u.id = s.user_id WHERE 1=1";

constexpr std::array<db::JsonColumn, 12> kShiftColumns{{
    {"id", 0, db::ColumnKind::Int64},
    {"public_id", 1, db::ColumnKind::Text},
    {"user_id", 2, db::ColumnKind::OptionalInt64},
    {"user_name", 3, db::ColumnKind::Text},
    {"user_name_at_creation", 4, db::ColumnKind::Text},
    {"date", 5, db::ColumnKind::Text},
    {"start_time", 6, db::ColumnKind::Text},
    {"end_time", 7, db::ColumnKind::Text},
    {"role", 8, db::ColumnKind::Text},
    {"notes", 9, db::ColumnKind::Text},
    {"status", 10, db::ColumnKind::Text},
    {"archived", 11, db::ColumnKind::Flag},
}};

// `created_at` may be NULL (the column only has a default): such a row
// reads as "" rather than blanking the whole list.
Result<json::Value> read_schedule_shift_row(const db::Row& row) {
  auto shift = TRY(db::read_json_row(row, kShiftColumns));
  auto created_at = TRY(row.get_optional_text(12));
  shift.as_object().set("created_at", json::Value(created_at.value_or("")));
  return shift;
}

std::string id_text(std::string_view prefix, std::chrono::system_clock::time_point now, bool hex) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const auto random = accounts::random_u32();
  return hex ? fmt::format("{}{}_{:08x}", prefix, static_cast<std::int64_t>(ms), random)
             : fmt::format("{}{}_{}", prefix, static_cast<std::int64_t>(ms), random);
}

}  // namespace

Result<std::vector<json::Value>> db_get_schedule_shifts(db::Database& db, const std::optional<std::string>& start_date,
                                                        const std::optional<std::string>& end_date,
                                                        std::optional<std::int64_t> user_id, bool include_archived) {
  std::string sql(kSelectShifts);
  std::vector<db::SqlValue> params;
  if (!include_archived) sql += " AND s.archived = 0";
  if (start_date) {
    params.emplace_back(*start_date);
    sql += fmt::format(" AND s.date >= ?{}", params.size());
  }
  if (end_date) {
    params.emplace_back(*end_date);
    sql += fmt::format(" AND s.date <= ?{}", params.size());
  }
  if (user_id) {
    params.emplace_back(*user_id);
    sql += fmt::format(" AND s.user_id = ?{}", params.size());
  }
  sql += " ORDER BY s.date, s.start_time, s.id";

  std::vector<db::Param> bound(params.begin(), params.end());
  auto guard = TRY(db.conn());
  std::vector<json::Value> shifts;
  TRY(db::for_each_row(*guard, sql, bound, [&](const db::Row& row) -> Result<void> {
    shifts.push_back(TRY(read_schedule_shift_row(row)));
    return {};
  }));
  return shifts;
}

std::optional<date::local_time<std::chrono::minutes>> parse_minute_timestamp(std::string_view date_text,
                                                                             std::string_view time_text) {
  std::istringstream in(std::string(date_text) + " " + std::string(time_text));
  date::local_time<std::chrono::minutes> at;
  in >> date::parse("%Y-%m-%d %H:%M", at);
  if (in.fail()) return std::nullopt;
  // The whole text must be used: "09:00:00" is not a time of this form.
  if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return at;
}

Result<std::vector<PlannedShiftWindow>> list_user_schedule_shifts(db::Database& db, std::optional<std::int64_t> user_id,
                                                                  std::string_view from_date, std::string_view to_date) {
  constexpr std::string_view kOne =
      "SELECT id, user_id, date, start_time, end_time FROM schedule_shifts "
      "WHERE archived = 0 AND user_id IS NOT NULL AND date >= ?1 AND date <= ?2 AND user_id = ?3 "
      "ORDER BY date, start_time, id";
  constexpr std::string_view kAll =
      "SELECT id, user_id, date, start_time, end_time FROM schedule_shifts "
      "WHERE archived = 0 AND user_id IS NOT NULL AND date >= ?1 AND date <= ?2 "
      "ORDER BY user_id, date, start_time, id";

  auto guard = TRY(db.conn());
  std::vector<PlannedShiftWindow> windows;
  auto visit = [&](const db::Row& row) -> Result<void> {
    const auto id = TRY(row.get_int64(0));
    const auto owner = TRY(row.get_int64(1));
    const auto day = TRY(row.get_text(2));
    const auto start_time = TRY(row.get_text(3));
    const auto end_time = TRY(row.get_text(4));
    const auto start = parse_minute_timestamp(day, start_time);
    if (!start) return {};
    auto end = parse_minute_timestamp(day, end_time).value_or(*start + std::chrono::hours(8));
    if (end <= *start) end += date::days(1);
    windows.push_back(PlannedShiftWindow{id, owner, *start, end});
    return {};
  };
  if (user_id) {
    const std::array<db::Param, 3> params{from_date, to_date, *user_id};
    TRY(db::for_each_row(*guard, kOne, params, visit));
  } else {
    const std::array<db::Param, 2> params{from_date, to_date};
    TRY(db::for_each_row(*guard, kAll, params, visit));
  }
  return windows;
}

Result<std::optional<std::int64_t>> find_schedule_shift_id(db::Database& db, std::string_view public_id) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard, "SELECT id FROM schedule_shifts WHERE public_id = ?1", {public_id},
                                db::read_int64);
}

std::string schedule_shift_public_id(std::chrono::system_clock::time_point now) { return id_text("sch_", now, false); }

std::string template_shift_public_id(std::chrono::system_clock::time_point now) { return id_text("sch_", now, true); }

std::optional<json::Value> pick_shift_by_public_id(std::vector<json::Value> shifts, std::string_view public_id) {
  for (auto& shift : shifts) {
    const auto* id = shift.get("public_id");
    if (id != nullptr && id->is_string() && id->as_string() == public_id) return std::move(shift);
  }
  return std::nullopt;
}

}  // namespace pos::staff
