#include "staff/shift_exception_engine.hpp"

#include <fmt/format.h>

#include <ctime>
#include <map>

#include "accounts/audit_log_store.hpp"
#include "base/log.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/writer.hpp"
#include "staff/coach_messages.hpp"
#include "staff/schedule_shift_store.hpp"
#include "staff/shift_history_store.hpp"
#include "staff/staff_request_store.hpp"

namespace pos::staff {
namespace {

constexpr std::string_view kLogTarget = "app_lib::employees::engine";
constexpr auto kDay = std::chrono::seconds(86'400);

std::string utc_date(Instant at) { return date::format("%F", std::chrono::floor<date::days>(at)); }

// What one run examines and what it may record. Detection sees plans one day
// and worked shifts 48 hours further back than the recorded window, so a plan
// on the window's first date meets the shift that covered it and a shift near
// the lower bound meets its plan of the day before.
struct RunWindow {
  std::string first_date, last_date;  // plans recorded, by their date
  Instant worked_from;                // unplanned shifts recorded, by clock-in
  std::string listed_from_date;       // plans read
  Instant listed_worked_from;         // worked shifts read
};

RunWindow window_of(Instant plan_low, Instant plan_high, Instant worked_from) {
  return RunWindow{utc_date(plan_low), utc_date(plan_high), worked_from, utc_date(plan_low - kDay),
                   worked_from - std::chrono::hours(48)};
}

std::optional<Instant> planned_instant(const ShopZone& zone, date::local_time<std::chrono::minutes> at) {
  return zone(std::chrono::time_point_cast<std::chrono::seconds>(at));
}

Result<std::int64_t> run(db::Database& db, std::optional<std::int64_t> user_id, std::string_view actor,
                         const EngineClock& clock, const RunWindow& window) {
  const auto plans = TRY(list_user_schedule_shifts(db, user_id, window.listed_from_date, window.last_date));
  const auto shifts = TRY(list_user_time_shifts_for_exceptions(db, user_id, rfc3339_utc(window.listed_worked_from)));

  std::vector<ScheduleWindow> schedules;
  std::map<std::int64_t, std::string> plan_dates;
  schedules.reserve(plans.size());
  for (const auto& plan : plans) {
    const auto start = planned_instant(clock.zone, plan.start);
    const auto end = planned_instant(clock.zone, plan.end);
    if (!start || !end || *end <= *start) continue;
    schedules.push_back({plan.id, plan.user_id, *start, *end});
    plan_dates[plan.id] = date::format("%F", std::chrono::floor<date::days>(plan.start));
  }
  std::vector<WorkedShift> worked;
  std::map<std::int64_t, Instant> clock_ins;
  worked.reserve(shifts.size());
  for (const auto& shift : shifts) {
    worked.push_back({shift.shift_id, shift.user_id, shift.clock_in, shift.clock_out, shift.completed});
    clock_ins[shift.shift_id] = shift.clock_in;
  }

  const ExceptionThresholds thresholds = load_exception_thresholds(db);
  std::vector<DetectedException> in_window;
  for (const auto& e : detect_exceptions(schedules, worked, thresholds, clock.now)) {
    if (e.schedule_shift_id) {
      const std::string& day = plan_dates[*e.schedule_shift_id];
      if (day < window.first_date || day > window.last_date) continue;
    } else if (e.time_shift_id) {
      if (clock_ins[*e.time_shift_id] < window.worked_from) continue;
    }
    in_window.push_back(e);
  }
  return record_detected_exceptions(db, in_window, actor, clock);
}

// Whether approved time off holds the planned start of `schedule_shift_id`;
// a plan that cannot be read is not checked.
bool covered_by_time_off(db::Database& db, std::int64_t user_id, std::int64_t schedule_shift_id, const ShopZone& zone) {
  struct PlanStart {
    std::string day, start_time;
  };
  std::optional<PlanStart> plan;
  {
    auto guard = db.conn();
    if (!guard) return false;
    auto row = db::query_optional_row(**guard, "SELECT date, start_time FROM schedule_shifts WHERE id = ?1",
                                      {schedule_shift_id}, [](const db::Row& r) -> Result<PlanStart> {
                                        return PlanStart{TRY(r.get_text(0)), TRY(r.get_text(1))};
                                      });
    if (!row || !*row) return false;
    plan = std::move(**row);
  }
  const auto local = parse_minute_timestamp(plan->day, plan->start_time);
  if (!local) return false;
  const auto start = planned_instant(zone, *local);
  if (!start) return false;
  return is_covered_by_approved_absence(db, user_id, *start);
}

bool checked_against_time_off(ExceptionKind kind) {
  return kind == ExceptionKind::Late || kind == ExceptionKind::EarlyLeave || kind == ExceptionKind::NoShow;
}

json::Value optional_id(std::optional<std::int64_t> id) { return id ? json::Value(*id) : json::Value(); }

}  // namespace

ShopZone process_shop_zone() {
  return [](date::local_seconds at) -> std::optional<Instant> {
    const auto day = std::chrono::floor<date::days>(at);
    const date::year_month_day ymd{day};
    const date::hh_mm_ss<std::chrono::seconds> clock{at - day};
    std::tm tm{};
    tm.tm_year = static_cast<int>(ymd.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
    tm.tm_hour = static_cast<int>(clock.hours().count());
    tm.tm_min = static_cast<int>(clock.minutes().count());
    tm.tm_sec = static_cast<int>(clock.seconds().count());
    tm.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&tm);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
  };
}

Result<std::int64_t> evaluate_for_user(db::Database& db, std::int64_t user_id, std::string_view actor,
                                       const EngineClock& clock) {
  constexpr auto kWeek = std::chrono::seconds(604'800);
  const Instant lower = clock.now - kWeek;
  const Instant upper = clock.now + kWeek;
  return run(db, user_id, actor, clock, window_of(lower, upper, lower));
}

Result<std::int64_t> sweep_all_users(db::Database& db, std::string_view actor, const EngineClock& clock) {
  return run(db, std::nullopt, actor, clock,
             window_of(clock.now - kDay, clock.now + kDay, clock.now - std::chrono::seconds(90'000)));
}

std::int64_t record_detected_exceptions(db::Database& db, const std::vector<DetectedException>& found,
                                        std::string_view actor, const EngineClock& clock) {
  std::int64_t inserted = 0;
  for (const auto& e : found) {
    if (checked_against_time_off(e.kind) && e.schedule_shift_id &&
        covered_by_time_off(db, e.user_id, *e.schedule_shift_id, clock.zone)) {
      log::target(kLogTarget)
          ->debug("Suppressing {} for user {} — covered by an approved absence", exception_kind_text(e.kind),
                  e.user_id);
      continue;
    }
    auto stored = insert_shift_exception(db, e, actor, clock.now);
    if (!stored) {
      log::target(kLogTarget)
          ->warn("Failed to persist shift exception (user_id={}, kind={}): {}", e.user_id, exception_kind_text(e.kind),
                 stored.error().message);
      continue;
    }
    if (*stored) ++inserted;
  }
  return inserted;
}

Result<bool> insert_shift_exception(db::Database& db, const DetectedException& e, std::string_view actor, Instant now) {
  std::optional<std::int64_t> new_id;
  {
    auto guard = TRY(db.conn());
    auto tx = TRY(db::Transaction::immediate(*guard));
    const auto changed = TRY(db::conn_execute(
        *guard,
        "INSERT OR IGNORE INTO shift_exceptions (user_id, schedule_shift_id, time_shift_id, kind, magnitude_minutes) "
        "VALUES (?1, ?2, ?3, ?4, ?5)",
        {e.user_id, e.schedule_shift_id, e.time_shift_id, exception_kind_text(e.kind), e.magnitude_minutes}));
    if (changed == 1) {
      new_id = db::last_insert_rowid(*guard);
      json::Object value;
      value.set("kind", json::Value(exception_kind_text(e.kind)));
      value.set("magnitude_minutes", json::Value(e.magnitude_minutes));
      value.set("schedule_shift_id", optional_id(e.schedule_shift_id));
      value.set("time_shift_id", optional_id(e.time_shift_id));
      value.set("user_id", json::Value(e.user_id));
      accounts::AuditRow audit;
      audit.action = "shift.exception";
      audit.user = std::string(actor);
      audit.details = fmt::format("Recorded {} exception ({} min) for user {}", exception_kind_text(e.kind),
                                  e.magnitude_minutes, e.user_id);
      audit.entity_type = "time_shift";
      audit.entity_id = std::to_string(e.time_shift_id.value_or(e.schedule_shift_id.value_or(e.user_id)));
      audit.new_value = json::json_value_to_text(json::Value(std::move(value)));
      audit.severity = "medium";
      TRY(accounts::insert_audit_log_entry(*guard, audit, now));
    }
    TRY(tx.commit());
  }
  if (!new_id) return false;
  coach_shift_exception(db, e, *new_id);
  return true;
}

}  // namespace pos::staff
