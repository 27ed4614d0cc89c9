#include "staff/behavior_signal_detectors.hpp"

#include <date/date.h>

#include <array>
#include <cmath>
#include <limits>
#include <sstream>

#include "db/statement.hpp"
#include "json/writer.hpp"
#include "staff/behavior_signal.hpp"
#include "staff/coach_messages.hpp"
#include "staff/contribution.hpp"
#include "staff/owner_alert_store.hpp"
#include "staff/rfc3339.hpp"
#include "staff/signal_owner_alert.hpp"
#include "staff/signal_store.hpp"

namespace pos::staff {
namespace {

BehaviorSignal fired(const PerformanceRecord& r, std::string_view kind, json::Object details) {
  const auto entry = find_signal_kind(kind).value();
  BehaviorSignal s;
  s.user_id = r.user_id;
  s.signal_type = std::string(kind);
  s.polarity = entry.polarity;
  s.weight = entry.weight;
  s.period_start = r.period_start;
  s.period_end = r.period_end;
  s.details = json::Value(std::move(details));
  return s;
}

// A period bound in the database's own "YYYY-MM-DD HH:MM:SS" form, for the
// columns CURRENT_TIMESTAMP fills; a text that is no RFC 3339 stays as it is.
std::string sql_time(std::string_view rfc3339) {
  const auto at = parse_rfc3339(rfc3339);
  if (!at) return std::string(rfc3339);
  return date::format("%F %T", std::chrono::floor<std::chrono::seconds>(*at));
}

std::optional<std::int64_t> count(db::Database& db, std::string_view sql, std::initializer_list<db::Param> params) {
  auto guard = db.conn();
  if (!guard) return std::nullopt;
  auto n = db::query_row(**guard, sql, params, db::read_int64);
  if (!n) return std::nullopt;
  return *n;
}

std::optional<BehaviorSignal> rate_signal(const PerformanceRecord& r, std::string_view kind, std::int64_t occurrences,
                                          std::string_view count_key, std::string_view rate_key) {
  if (r.sales_count < 20) return std::nullopt;
  const double rate = static_cast<double>(occurrences) / static_cast<double>(r.sales_count);
  if (!(rate > 0.05)) return std::nullopt;
  json::Object d;
  d.set(std::string(count_key), json::Value(occurrences));
  d.set("sales_count", json::Value(r.sales_count));
  d.set(std::string(rate_key), json::Value(rate));
  d.set("threshold", json::Value(0.05));
  return fired(r, kind, std::move(d));
}

std::optional<BehaviorSignal> detect_void_rate_high(db::Database&, const PerformanceRecord& r) {
  return rate_signal(r, "void_rate_high", r.void_count, "void_count", "void_rate");
}

std::optional<BehaviorSignal> detect_refund_rate_high(db::Database&, const PerformanceRecord& r) {
  return rate_signal(r, "refund_rate_high", r.refund_count, "refund_count", "refund_rate");
}

std::optional<BehaviorSignal> detect_large_discount_applied(db::Database& db, const PerformanceRecord& r) {
  if (r.role == "manager" || r.role == "admin") return std::nullopt;
  const auto n =
      count(db,
            "SELECT COUNT(*) FROM sales s WHERE s.cashier_id = ?1 AND s.timestamp >= ?2 AND s.timestamp <= ?3 "
            "AND s.payment_status = 'paid' AND s.discount_amount > 0 AND s.subtotal > 0 "
            "AND (s.discount_amount * 100.0 / s.subtotal) > 30.0",
            {r.user_id, r.period_start, r.period_end});
  if (!n || *n == 0) return std::nullopt;
  json::Object d;
  d.set("occurrences", json::Value(*n));
  d.set("threshold_pct", json::Value(std::int64_t{30}));
  return fired(r, "large_discount_applied", std::move(d));
}

std::optional<BehaviorSignal> detect_late_streak_3(db::Database& db, const PerformanceRecord& r) {
  std::vector<std::string> dates;
  {
    auto guard = db.conn();
    if (!guard) return std::nullopt;
    auto walked = db::for_each_row(
        **guard,
        "SELECT DISTINCT DATE(recorded_at) AS d FROM shift_exceptions WHERE user_id = ?1 AND kind = 'late' "
        "AND recorded_at >= ?2 AND recorded_at <= ?3 ORDER BY d ASC",
        std::array<db::Param, 3>{r.user_id, sql_time(r.period_start), sql_time(r.period_end)},
        [&](const db::Row& row) -> Result<void> {
          if (auto d = row.get_text(0)) dates.push_back(std::move(*d));
          return {};
        });
    if (!walked) return std::nullopt;
  }
  if (dates.size() < 3) return std::nullopt;
  std::optional<date::sys_days> previous;
  int run = 0;
  for (const auto& text : dates) {
    std::istringstream in(text);
    date::sys_days day;
    in >> date::parse("%Y-%m-%d", day);
    if (in.fail()) return std::nullopt;
    run = (previous && day == *previous + date::days(1)) ? run + 1 : 1;
    previous = day;
    if (run == 3) {
      json::Array late_dates;
      for (const auto& d : dates) late_dates.emplace_back(d);
      json::Object details;
      details.set("consecutive_late_days", json::Value(std::int64_t{3}));
      details.set("late_dates", json::Value(std::move(late_dates)));
      return fired(r, "late_streak_3", std::move(details));
    }
  }
  return std::nullopt;
}

std::optional<std::int64_t> exception_count(db::Database& db, const PerformanceRecord& r, std::string_view kind) {
  return count(db,
               "SELECT COUNT(*) FROM shift_exceptions WHERE user_id = ?1 AND kind = ?4 AND recorded_at >= ?2 "
               "AND recorded_at <= ?3",
               {r.user_id, sql_time(r.period_start), sql_time(r.period_end), kind});
}

std::optional<BehaviorSignal> detect_no_show(db::Database& db, const PerformanceRecord& r) {
  const auto n = exception_count(db, r, "no_show");
  if (!n || *n == 0) return std::nullopt;
  json::Object d;
  d.set("no_show_count", json::Value(*n));
  return fired(r, "no_show", std::move(d));
}

std::optional<BehaviorSignal> detect_overtime_streak(db::Database& db, const PerformanceRecord& r) {
  const auto n = exception_count(db, r, "overtime");
  if (!n || *n < 3) return std::nullopt;
  json::Object d;
  d.set("overtime_count", json::Value(*n));
  return fired(r, "overtime_streak", std::move(d));
}

std::optional<BehaviorSignal> detect_attendance_perfect(db::Database& db, const PerformanceRecord& r) {
  const std::string end = sql_time(r.period_end);
  // A failed count counts as none, in both queries.
  const auto misses =
      count(db,
            "SELECT COUNT(*) FROM shift_exceptions WHERE user_id = ?1 AND kind IN ('late', "
            "'early_leave', 'no_show') AND recorded_at >= datetime(?2, '-14 days') AND recorded_at <= ?2",
            {r.user_id, end});
  if (misses.value_or(0) >= 1) return std::nullopt;
  const auto scheduled = count(db,
                               "SELECT COUNT(*) FROM schedule_shifts WHERE user_id = ?1 AND archived = 0 "
                               "AND date >= DATE(?2, '-14 days') AND date <= DATE(?2)",
                               {r.user_id, end})
                             .value_or(0);
  if (scheduled == 0) return std::nullopt;
  json::Object d;
  d.set("scheduled_days", json::Value(scheduled));
  return fired(r, "attendance_perfect", std::move(d));
}

std::optional<BehaviorSignal> detect_target_met(db::Database&, const PerformanceRecord& r) {
  if (!r.target_progress_raw || !(*r.target_progress_raw >= 1.0)) return std::nullopt;
  json::Object d;
  d.set("target_progress_raw", json::Value(*r.target_progress_raw));
  d.set("target_amount", r.target_amount ? json::Value(*r.target_amount) : json::Value());
  d.set("sales_total", json::Value(r.sales_total));
  return fired(r, "target_met", std::move(d));
}

std::optional<BehaviorSignal> detect_top_seller(db::Database& db, const PerformanceRecord& r) {
  if (!(r.sales_total > 0)) return std::nullopt;
  struct Top {
    std::int64_t user_id;
    double total;
  };
  std::optional<Top> top;
  {
    auto guard = db.conn();
    if (!guard) return std::nullopt;
    auto row = db::query_optional_row(
        **guard,
        "SELECT u.id, COALESCE(SUM(s.total_amount), 0.0) AS total FROM users u LEFT JOIN sales s "
        "ON s.cashier_id = u.id AND s.timestamp >= ?1 AND s.timestamp <= ?2 AND s.payment_status = 'paid' "
        "WHERE u.role = 'cashier' AND u.active = 1 GROUP BY u.id HAVING total > 0 ORDER BY total DESC, u.id ASC LIMIT "
        "1",
        {r.period_start, r.period_end}, [](const db::Row& row) -> Result<Top> {
          return Top{TRY(row.get_int64(0)), TRY(row.get_double(1))};
        });
    if (!row || !*row) return std::nullopt;
    top = **row;
  }
  if (top->user_id != r.user_id) return std::nullopt;
  json::Object d;
  d.set("sales_total", json::Value(top->total));
  return fired(r, "top_seller", std::move(d));
}

std::optional<BehaviorSignal> detect_role_standout(db::Database& db, const PerformanceRecord& r) {
  const double own = contribution_score(r.contribution);
  if (!(own > 0)) return std::nullopt;
  struct Peer {
    std::int64_t id;
    std::string role;
  };
  std::vector<Peer> candidates;
  {
    auto guard = db.conn();
    if (!guard) return std::nullopt;
    auto rows = db::query_rows(**guard, "SELECT u.id, u.role FROM users u WHERE u.active = 1 AND u.id <> ?1",
                               {r.user_id}, [](const db::Row& row) -> Result<Peer> {
                                 return Peer{TRY(row.get_int64(0)), TRY(row.get_text(1))};
                               });
    if (!rows) return std::nullopt;
    candidates = std::move(*rows);
  }
  std::vector<Peer> same_kind;
  for (auto& p : candidates)
    if (contribution_kind_for_role(db, p.role) == r.contribution.kind) same_kind.push_back(std::move(p));
  if (same_kind.empty()) return std::nullopt;
  std::int64_t scoring_peers = 0;
  for (const auto& p : same_kind) {
    double total = 0;
    std::int64_t n = 0;
    if (auto guard = db.conn()) {
      auto row = db::query_row(
          **guard,
          "SELECT COALESCE(SUM(s.total_amount), 0.0), COUNT(*) FROM sales s WHERE s.cashier_id = ?1 "
          "AND s.timestamp >= ?2 AND s.timestamp <= ?3 AND COALESCE(s.payment_status, 'paid') = 'paid'",
          {p.id, r.period_start, r.period_end}, [](const db::Row& row) -> Result<std::pair<double, std::int64_t>> {
            return std::pair{TRY(row.get_double(0)), TRY(row.get_int64(1))};
          });
      if (row) std::tie(total, n) = *row;
    }
    const double score =
        contribution_score(compute_contribution(db, p.id, p.role, r.period_start, r.period_end, 0.0, total, n));
    if (score > own || (score == own && p.id < r.user_id)) return std::nullopt;
    if (score > 0) ++scoring_peers;
  }
  if (scoring_peers == 0) return std::nullopt;
  json::Object d;
  d.set("contribution_kind", json::Value(r.contribution.kind));
  d.set("value", json::Value(own));
  d.set("unit_label", json::Value(r.contribution.unit_label));
  d.set("peers_compared", json::Value(scoring_peers));
  return fired(r, "role_standout", std::move(d));
}

std::optional<BehaviorSignal> detect_improving(db::Database&, const PerformanceRecord& r) {
  if (!r.previous_value_total || !(std::fabs(*r.previous_value_total) > std::numeric_limits<double>::epsilon()))
    return std::nullopt;
  const double current = contribution_score(r.contribution);
  const double previous = *r.previous_value_total;
  const double ratio = (current - previous) / previous;
  if (!(ratio >= 0.15)) return std::nullopt;
  json::Object d;
  d.set("current", json::Value(current));
  d.set("previous", json::Value(previous));
  d.set("change_ratio", json::Value(ratio));
  d.set("contribution_kind", json::Value(r.contribution.kind));
  return fired(r, "improving", std::move(d));
}

// The warning's owner alert and coach message, once: only for a new signal
// row whose user has no alert of this type since the period began, so
// repeated views of a period (or of a sliding window) raise nothing more.
void raise_new_warning(db::Database& db, const BehaviorSignal& s) {
  const auto already = has_owner_alert_since(db, s.user_id, s.signal_type, sql_time(s.period_start));
  if (!already || *already) return;
  json::Object details;
  details.set("user_id", json::Value(s.user_id));
  details.set("signal_type", json::Value(s.signal_type));
  details.set("weight", json::Value(s.weight));
  details.set("period_start", json::Value(s.period_start));
  details.set("period_end", json::Value(s.period_end));
  details.set("details", s.details);
  (void)insert_owner_alert(db, s.user_id, s.signal_type, severity_for_weight(s.weight), "signals",
                           json::json_value_to_text(json::Value(std::move(details))));
  coach_behavior_signal(db, s);
}

}  // namespace

const std::vector<SignalDetectorEntry>& signal_detectors() {
  static const std::vector<SignalDetectorEntry> table = {
      {"void_rate_high", detect_void_rate_high},
      {"refund_rate_high", detect_refund_rate_high},
      {"large_discount_applied", detect_large_discount_applied},
      {"late_streak_3", detect_late_streak_3},
      {"no_show", detect_no_show},
      {"overtime_streak", detect_overtime_streak},
      {"attendance_perfect", detect_attendance_perfect},
      {"target_met", detect_target_met},
      {"top_seller", detect_top_seller},
      {"role_standout", detect_role_standout},
      {"improving", detect_improving},
  };
  return table;
}

Result<std::vector<BehaviorSignal>> run_signal_detectors(db::Database& db, const PerformanceRecord& record,
                                                         const std::set<std::string>& disabled) {
  std::vector<BehaviorSignal> signals;
  for (const auto& entry : signal_detectors()) {
    if (disabled.contains(std::string(entry.kind))) continue;
    auto signal = entry.detect(db, record);
    if (!signal) continue;
    auto stored =
        db_upsert_behavior_signal(db, signal->user_id, signal->signal_type, signal->polarity, signal->weight,
                                  signal->period_start, signal->period_end, json::json_value_to_text(signal->details));
    if (!stored) return fail("Failed to persist behavior signal: " + stored.error().message);
    if (signal->polarity == -1 && *stored) raise_new_warning(db, *signal);
    signals.push_back(std::move(*signal));
  }
  return signals;
}

}  // namespace pos::staff
