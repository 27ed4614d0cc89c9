// The records of staff performance as they travel to the user interface and
// between the figures, the signal detectors and the owner's summary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::staff {

// ---------------------------------------------------------------- reporting period

// The reporting period a user picks. `start` and `end` belong to a custom
// range only: calendar dates "%Y-%m-%d", kept as received and read when the
// window is computed, so a malformed range reads and fails later.
enum class PeriodKind { Today, ThisWeek, ThisMonth, Last30Days, CustomRange };

struct Period {
  PeriodKind kind = PeriodKind::Today;
  std::string start;
  std::string end;

  static Period today() { return Period{}; }
  static Period of(PeriodKind kind) { return Period{kind, {}, {}}; }
  static Period custom_range(std::string start, std::string end) {
    return Period{PeriodKind::CustomRange, std::move(start), std::move(end)};
  }

  friend bool operator==(const Period&, const Period&) = default;
};

}  // namespace pos::staff

namespace pos::json {

// The tagged form of a period: an object {"kind": tag, ...} with the tags
// "today", "this_week", "this_month", "last30_days" and "custom_range" (which
// also needs "start" and "end" texts), or an array [tag, ...content]. Other
// members of the object are ignored.
struct PeriodCodec {
  using type = staff::Period;
  static std::string expected() { return "internally tagged enum Period"; }
  static Result<staff::Period> from_value(const Value& v);
  static Result<staff::Period> from_text(TextReader& r);
  static void write(std::string& out, const staff::Period& p);
  static Value to_value(const staff::Period& p);
};

template <>
struct Codec<staff::Period> : PeriodCodec {};

}  // namespace pos::json

namespace pos::staff {

// ---------------------------------------------------------------- contribution

// What one user delivered in a window, in the unit of good work of the user's
// role. The rates are absent (null) when no hours were worked; the value rate
// also when the units carry no money value.
struct ContributionRecord {
  std::string kind;
  double value_total = 0;
  std::int64_t unit_count = 0;
  std::string unit_label;
  std::optional<double> units_per_hour;
  std::optional<double> value_per_hour;
  bool value_is_meaningful = true;

  friend bool operator==(const ContributionRecord&, const ContributionRecord&) = default;
};
POS_RECORD(ContributionRecord, "ContributionRecord",
           field("kind", &ContributionRecord::kind, required),
           field("value_total", &ContributionRecord::value_total, required),
           field("unit_count", &ContributionRecord::unit_count, required),
           field("unit_label", &ContributionRecord::unit_label, required),
           field("units_per_hour", &ContributionRecord::units_per_hour, optional),
           field("value_per_hour", &ContributionRecord::value_per_hour, optional),
           field("value_is_meaningful", &ContributionRecord::value_is_meaningful, required));

// A fresh record of a kind: no value, no units, no rates.
ContributionRecord new_contribution_entry(std::string kind, std::string unit_label, bool value_is_meaningful);

// The figure by which people of one contribution kind are compared and a
// target is measured: money when the units carry a value, else the units.
double contribution_score(const ContributionRecord& c);

// ---------------------------------------------------------------- behaviour signal

// One fired behaviour signal. `details` is an object; its keys come out in
// byte order wherever it is written.
struct BehaviorSignal {
  std::int64_t user_id = 0;
  std::string signal_type;
  std::int64_t polarity = 0;
  std::int64_t weight = 1;
  std::string period_start;
  std::string period_end;
  json::Value details = json::Value(json::Object{});

  friend bool operator==(const BehaviorSignal&, const BehaviorSignal&) = default;
};
POS_RECORD(BehaviorSignal, "BehaviorSignal",
           field("user_id", &BehaviorSignal::user_id, required),
           field("signal_type", &BehaviorSignal::signal_type, required),
           field("polarity", &BehaviorSignal::polarity, required),
           field("weight", &BehaviorSignal::weight, required),
           field("period_start", &BehaviorSignal::period_start, required),
           field("period_end", &BehaviorSignal::period_end, required),
           field("details", &BehaviorSignal::details, required));

// ---------------------------------------------------------------- performance record

// One employee's figures over one window. Counted sales are the user's sales
// in the window whose payment status is "paid" or NULL. The three numeric
// target fields are all present or all absent; `target_granularity` follows
// the period alone.
struct PerformanceRecord {
  std::int64_t user_id = 0;
  std::string user_name;
  std::string role;
  std::string period_start;
  std::string period_end;
  double sales_total = 0;
  std::int64_t sales_count = 0;
  std::int64_t items_sold = 0;
  std::optional<double> average_ticket;
  double hours_worked = 0;
  std::optional<double> sales_per_hour;
  std::int64_t void_count = 0;
  std::int64_t refund_count = 0;
  double discount_total = 0;
  std::optional<double> target_progress;
  std::optional<double> target_progress_raw;
  std::optional<double> target_amount;
  std::optional<std::string> target_granularity;
  std::int64_t employee_score = 0;
  std::vector<BehaviorSignal> signals;
  ContributionRecord contribution;
  std::optional<double> previous_value_total;

  friend bool operator==(const PerformanceRecord&, const PerformanceRecord&) = default;
};
POS_RECORD(PerformanceRecord, "PerformanceRecord",
           field("user_id", &PerformanceRecord::user_id, required),
           field("user_name", &PerformanceRecord::user_name, required),
           field("role", &PerformanceRecord::role, required),
           field("period_start", &PerformanceRecord::period_start, required),
           field("period_end", &PerformanceRecord::period_end, required),
           field("sales_total", &PerformanceRecord::sales_total, required),
           field("sales_count", &PerformanceRecord::sales_count, required),
           field("items_sold", &PerformanceRecord::items_sold, required),
           field("average_ticket", &PerformanceRecord::average_ticket, optional),
           field("hours_worked", &PerformanceRecord::hours_worked, required),
           field("sales_per_hour", &PerformanceRecord::sales_per_hour, optional),
           field("void_count", &PerformanceRecord::void_count, required),
           field("refund_count", &PerformanceRecord::refund_count, required),
           field("discount_total", &PerformanceRecord::discount_total, required),
           field("target_progress", &PerformanceRecord::target_progress, optional),
           field("target_progress_raw", &PerformanceRecord::target_progress_raw, optional),
           field("target_amount", &PerformanceRecord::target_amount, optional),
           field("target_granularity", &PerformanceRecord::target_granularity, optional),
           field("employee_score", &PerformanceRecord::employee_score, required),
           field("signals", &PerformanceRecord::signals, required),
           field("contribution", &PerformanceRecord::contribution, required),
           field("previous_value_total", &PerformanceRecord::previous_value_total, optional));

// ---------------------------------------------------------------- cashier ranking

// One active user's paid sales, all time or over the last days.
struct CashierPerformance {
  std::int64_t user_id = 0;
  std::string user_name;
  std::string role;
  std::int64_t total_sales = 0;
  double total_revenue = 0;
  std::int64_t total_items_sold = 0;
  double avg_sale_value = 0;
  double largest_sale = 0;
  std::optional<std::string> first_sale_date;
  std::optional<std::string> last_sale_date;

  friend bool operator==(const CashierPerformance&, const CashierPerformance&) = default;
};
POS_RECORD(CashierPerformance, "CashierPerformance",
           field("user_id", &CashierPerformance::user_id, required),
           field("user_name", &CashierPerformance::user_name, required),
           field("role", &CashierPerformance::role, required),
           field("total_sales", &CashierPerformance::total_sales, required),
           field("total_revenue", &CashierPerformance::total_revenue, required),
           field("total_items_sold", &CashierPerformance::total_items_sold, required),
           field("avg_sale_value", &CashierPerformance::avg_sale_value, required),
           field("largest_sale", &CashierPerformance::largest_sale, required),
           field("first_sale_date", &CashierPerformance::first_sale_date, optional),
           field("last_sale_date", &CashierPerformance::last_sale_date, optional));

}  // namespace pos::staff
