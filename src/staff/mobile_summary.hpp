// The owner's mobile summary: one compact document for a period (the day):
// staff hours and sales, the shift exceptions of the last 24 hours, the three
// best and three weakest employees by score, and the number of active staff.
// Amounts below a minimum are withheld (null), never the people.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/json.hpp"
#include "staff/performance_records.hpp"
#include "staff/rfc3339.hpp"

namespace pos::staff {

struct MobileSummaryKpis {
  double total_hours = 0;
  std::optional<double> total_sales;
  std::optional<double> avg_sales_per_hour;
  std::int64_t open_exceptions = 0;

  friend bool operator==(const MobileSummaryKpis&, const MobileSummaryKpis&) = default;
};
POS_RECORD(MobileSummaryKpis, "MobileSummaryKpis",
           field("total_hours", &MobileSummaryKpis::total_hours, required),
           field("total_sales", &MobileSummaryKpis::total_sales, optional),
           field("avg_sales_per_hour", &MobileSummaryKpis::avg_sales_per_hour, optional),
           field("open_exceptions", &MobileSummaryKpis::open_exceptions, required));

struct MobileSummaryUserEntry {
  std::int64_t user_id = 0;
  std::string user_name;
  std::int64_t employee_score = 0;
  std::optional<double> sales_total;
  double hours_worked = 0;

  friend bool operator==(const MobileSummaryUserEntry&, const MobileSummaryUserEntry&) = default;
};
POS_RECORD(MobileSummaryUserEntry, "MobileSummaryUserEntry",
           field("user_id", &MobileSummaryUserEntry::user_id, required),
           field("user_name", &MobileSummaryUserEntry::user_name, required),
           field("employee_score", &MobileSummaryUserEntry::employee_score, required),
           field("sales_total", &MobileSummaryUserEntry::sales_total, optional),
           field("hours_worked", &MobileSummaryUserEntry::hours_worked, required));

struct MobileSummaryExceptionEntry {
  std::string kind;
  std::int64_t user_id = 0;
  std::string user_name;
  std::int64_t magnitude_minutes = 0;
  std::string recorded_at;

  friend bool operator==(const MobileSummaryExceptionEntry&, const MobileSummaryExceptionEntry&) = default;
};
POS_RECORD(MobileSummaryExceptionEntry, "MobileSummaryExceptionEntry",
           field("kind", &MobileSummaryExceptionEntry::kind, required),
           field("user_id", &MobileSummaryExceptionEntry::user_id, required),
           field("user_name", &MobileSummaryExceptionEntry::user_name, required),
           field("magnitude_minutes", &MobileSummaryExceptionEntry::magnitude_minutes, required),
           field("recorded_at", &MobileSummaryExceptionEntry::recorded_at, required));

struct MobileSummaryPayload {
  std::string payload_id;
  std::string generated_at;
  std::string period;
  double mobile_min_amount = 0;
  MobileSummaryKpis kpis;
  std::vector<MobileSummaryExceptionEntry> exceptions_today;
  std::vector<MobileSummaryUserEntry> top_3;
  std::vector<MobileSummaryUserEntry> bottom_3;
  std::int64_t active_user_count = 0;

  friend bool operator==(const MobileSummaryPayload&, const MobileSummaryPayload&) = default;
};
POS_RECORD(MobileSummaryPayload, "MobileSummaryPayload",
           field("payload_id", &MobileSummaryPayload::payload_id, required),
           field("generated_at", &MobileSummaryPayload::generated_at, required),
           field("period", &MobileSummaryPayload::period, required),
           field("mobile_min_amount", &MobileSummaryPayload::mobile_min_amount, required),
           field("kpis", &MobileSummaryPayload::kpis, required),
           field("exceptions_today", &MobileSummaryPayload::exceptions_today, required),
           field("top_3", &MobileSummaryPayload::top_3, required),
           field("bottom_3", &MobileSummaryPayload::bottom_3, required),
           field("active_user_count", &MobileSummaryPayload::active_user_count, required));

// Fails only when the user list cannot be read; a user whose figures fail is
// logged and left out of the sums and rankings (still counted as active).
Result<MobileSummaryPayload> build_mobile_summary(db::Database& db, const Period& period, double min_amount,
                                                  Instant now);

// The settings as both producers read them: "mobile_min_amount" as a number
// (absent, unreadable or no number: 0; not range-checked here) and
// "mobile_owner_visibility_channel" (absent or unreadable: "pull"; any stored
// text is used as it is).
double read_mobile_min_amount(db::Database& db);
std::string read_mobile_channel(db::Database& db);
// The range the command accepts for the minimum: [0, 999999.99].
bool mobile_min_amount_in_range(double amount);

// Where a finished summary goes: the mobile outbox's queue, unless a test
// installs another.
using MobileSummaryEnqueue = std::function<Result<void>(db::Database& db, std::string_view payload_id,
                                                        std::string_view payload_json, std::string_view channel)>;
MobileSummaryEnqueue mobile_summary_enqueue();
void set_mobile_summary_enqueue(MobileSummaryEnqueue enqueue);

}  // namespace pos::staff
