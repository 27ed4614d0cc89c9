#include "staff/sales_goal_store.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/time_text.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "sales/sales_goal.hpp"

namespace pos::staff {
namespace {

constexpr std::string_view kReadActive = "SELECT value FROM settings WHERE key = 'active_goal'";
constexpr std::string_view kDeleteActive = "DELETE FROM settings WHERE key = 'active_goal'";

bool is_final(const std::optional<std::string>& status) {
  return status && (*status == "achieved" || *status == "expired" || *status == "canceled");
}

sales::WallClock fixed_clock(std::chrono::system_clock::time_point now) {
  return [now] { return now; };
}

Result<void> archive_and_clear(db::Database& db, std::string_view goal_text, std::string_view status,
                               std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  TRY(sales::append_goal_history(*guard, goal_text, status, fixed_clock(now)));
  TRY(db::conn_execute_no_params(*guard, kDeleteActive));
  return {};
}

// "days" as a signed 64-bit integer (a real number, even 30.0, reads as 0),
// clamped to 1..365.
std::int64_t goal_days(const json::Value& goal) {
  const json::Value* days = goal.get("days");
  std::int64_t value = 0;
  if (days && days->is_integer()) value = days->get_i64().value_or(0);
  return std::clamp<std::int64_t>(value, 1, 365);
}

double goal_target(const json::Value& goal) {
  const json::Value* target = goal.get("target_profit");
  return target && target->is_number() ? target->get_f64().value_or(0.0) : 0.0;
}

// The instant written in the goal's own offset.
std::string with_offset_of(std::string_view original, std::chrono::system_clock::time_point at) {
  // The offset is the text's tail after the seconds: "Z" or "+hh:mm"/"-hh:mm".
  std::chrono::minutes offset{0};
  if (original.size() >= 6) {
    const std::string_view tail = original.substr(original.size() - 6);
    if ((tail[0] == '+' || tail[0] == '-') && tail[3] == ':') {
      const int h = (tail[1] - '0') * 10 + (tail[2] - '0');
      const int m = (tail[4] - '0') * 10 + (tail[5] - '0');
      offset = std::chrono::minutes(h * 60 + m) * (tail[0] == '-' ? -1 : 1);
    }
  }
  std::string utc = rfc3339_utc(at + offset);
  utc.resize(utc.size() - 6);
  if (offset.count() == 0) return utc + "+00:00";
  const auto total = offset.count() < 0 ? -offset.count() : offset.count();
  return utc + fmt::format("{}{:02}:{:02}", offset.count() < 0 ? '-' : '+', total / 60, total % 60);
}

}  // namespace

Result<void> db_save_goal(db::Database& db, std::string_view goal_text, std::chrono::system_clock::time_point now) {
  const auto status = sales::json_status_field(goal_text);
  auto guard = TRY(db.conn());
  if (is_final(status)) {
    TRY(sales::append_goal_history(*guard, goal_text, *status, fixed_clock(now)));
    TRY(db::conn_execute_no_params(*guard, kDeleteActive));
    return {};
  }
  TRY(db::conn_execute(*guard, "INSERT OR REPLACE INTO settings (key, value) VALUES ('active_goal', ?1)", {goal_text}));
  return {};
}

Result<std::optional<std::string>> db_get_active_goal(db::Database& db, std::chrono::system_clock::time_point now) {
  std::optional<std::string> stored;
  {
    auto guard = TRY(db.conn());
    stored = TRY(db::query_optional_row(*guard, kReadActive, {}, db::read_text));
  }
  if (!stored) return std::nullopt;
  auto parsed = json::parse_json_value_text(*stored);
  if (!parsed) return stored;
  json::Value goal = std::move(*parsed);

  const auto status = sales::json_status_field(*stored);
  if (is_final(status)) {
    TRY(archive_and_clear(db, *stored, *status, now));
    return std::nullopt;
  }
  const json::Value* created = goal.get("created_at");
  if (!created || !created->is_string()) return stored;
  const std::string created_text = created->as_string();
  const auto start = parse_rfc3339(created_text);
  if (!start) return stored;

  const auto end = *start + std::chrono::seconds(goal_days(goal) * 86'400);
  const double target = goal_target(goal);
  const double progress =
      TRY(sales::goal_sales_progress_query(db, created_text, with_offset_of(created_text, end)));
  std::string new_status;
  if (target > 0 && progress >= target) {
    new_status = "achieved";
  } else if (now < end) {
    return stored;
  } else {
    new_status = "expired";
  }
  std::string finished = *stored;
  if (goal.is_object()) {
    auto& object = goal.as_object();
    object.set("status", json::Value(new_status));
    const json::Value* completed = object.find("completed_at");
    if (!completed || completed->is_null()) object.set("completed_at", json::Value(rfc3339_utc(now)));
    finished = json::json_value_to_text(goal);
  }
  TRY(archive_and_clear(db, finished, new_status, now));
  return std::nullopt;
}

Result<std::optional<std::string>> db_get_active_goal(db::Database& db) {
  return db_get_active_goal(db, std::chrono::system_clock::now());
}

Result<std::optional<std::string>> db_get_goal_history(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard, "SELECT value FROM settings WHERE key = 'goal_history'", {}, db::read_text);
}

Result<void> db_cancel_goal(db::Database& db, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  const auto stored = TRY(db::query_optional_row(*guard, kReadActive, {}, db::read_text));
  if (stored && !is_final(sales::json_status_field(*stored)))
    TRY(sales::append_goal_history(*guard, *stored, "canceled", fixed_clock(now)));
  TRY(db::conn_execute_no_params(*guard, kDeleteActive));
  return {};
}

}  // namespace pos::staff
