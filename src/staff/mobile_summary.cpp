#include "staff/mobile_summary.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "accounts/audit_log_store.hpp"
#include "accounts/users_store.hpp"
#include "base/log.hpp"
#include "db/settings.hpp"
#include "db/statement.hpp"
#include "staff/performance.hpp"
#include "staff/period.hpp"
#include "staff/shift_history_store.hpp"
#include "staff/mobile_outbox_store.hpp"

namespace pos::staff {
namespace {

constexpr std::string_view kLogTarget = "app_lib::employees::mobile_summary";

std::optional<double> parse_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

MobileSummaryUserEntry entry_of(const PerformanceRecord& r, double min_amount) {
  MobileSummaryUserEntry e;
  e.user_id = r.user_id;
  e.user_name = r.user_name;
  e.employee_score = r.employee_score;
  if (r.sales_total >= min_amount) e.sales_total = r.sales_total;
  e.hours_worked = r.hours_worked;
  return e;
}

// The shift exceptions recorded in the 24 hours before `now`, newest first,
// left out when dismissed or malformed; an unreadable list is an empty one.
std::vector<MobileSummaryExceptionEntry> recent_exceptions(
    db::Database& db, Instant now, const std::unordered_map<std::int64_t, std::string>& names) {
  std::vector<MobileSummaryExceptionEntry> out;
  // `recorded_at` holds the database's own time text, so the bound does too.
  const std::string since = window_bounds(now - std::chrono::hours{24}, now).start;
  auto rows = db_get_shift_exceptions(db, std::nullopt, since);
  if (!rows || !rows->is_array()) return out;
  for (const json::Value& row : rows->as_array()) {
    const std::string* kind = row.get("kind") ? row.get("kind")->get_string() : nullptr;
    const json::Value* user = row.get("user_id");
    if (kind == nullptr || user == nullptr || !user->is_integer()) continue;
    const json::Value* dismissed = row.get("dismissed_at");
    if (dismissed && dismissed->is_string() && !dismissed->as_string().empty()) continue;
    MobileSummaryExceptionEntry e;
    e.kind = *kind;
    e.user_id = *user->get_i64();
    const auto name = names.find(e.user_id);
    e.user_name = name != names.end() ? name->second : "user #" + std::to_string(e.user_id);
    const json::Value* minutes = row.get("magnitude_minutes");
    e.magnitude_minutes = minutes ? minutes->get_i64().value_or(0) : 0;
    const json::Value* recorded = row.get("recorded_at");
    if (recorded && recorded->is_string()) e.recorded_at = recorded->as_string();
    out.push_back(std::move(e));
  }
  return out;
}

MobileSummaryEnqueue first_enqueue() {
  return [](db::Database& db, std::string_view payload_id, std::string_view payload_json,
            std::string_view channel) -> Result<void> {
    TRY(enqueue_mobile_summary(db, payload_id, payload_json, channel));
    return {};
  };
}

std::mutex& enqueue_mutex() {
  static std::mutex m;
  return m;
}

MobileSummaryEnqueue& installed_enqueue() {
  static MobileSummaryEnqueue e = first_enqueue();
  return e;
}

}  // namespace

Result<MobileSummaryPayload> build_mobile_summary(db::Database& db, const Period& period, double min_amount,
                                                  Instant now) {
  auto users = accounts::load_all_users(db);
  if (!users) return fail(users.error().message);
  MobileSummaryPayload p;
  std::unordered_map<std::int64_t, std::string> names;
  std::vector<PerformanceRecord> records;
  for (const auto& user : *users) {
    if (!user.active || !user.id) continue;
    ++p.active_user_count;
    names.emplace(*user.id, user.name);
    auto rec = compute_snapshot(db, *user.id, period, now);
    if (!rec) {
      log::target(kLogTarget)->warn("mobile_summary: compute_snapshot for user_id={} failed: {}", *user.id,
                                    rec.error().message);
      continue;
    }
    records.push_back(std::move(*rec));
  }

  double total_sales = 0;
  for (const auto& r : records) {
    total_sales += r.sales_total;
    p.kpis.total_hours += r.hours_worked;
  }
  if (total_sales >= min_amount) p.kpis.total_sales = total_sales;
  if (p.kpis.total_hours > 0) p.kpis.avg_sales_per_hour = total_sales / p.kpis.total_hours;

  p.exceptions_today = recent_exceptions(db, now, names);
  p.kpis.open_exceptions = static_cast<std::int64_t>(p.exceptions_today.size());

  std::stable_sort(records.begin(), records.end(), [](const PerformanceRecord& a, const PerformanceRecord& b) {
    if (a.employee_score != b.employee_score) return a.employee_score > b.employee_score;
    return a.user_id < b.user_id;
  });
  for (std::size_t i = 0; i < records.size() && i < 3; ++i) p.top_3.push_back(entry_of(records[i], min_amount));
  for (std::size_t i = 0; i < records.size() && i < 3; ++i) {
    p.bottom_3.push_back(entry_of(records[records.size() - 1 - i], min_amount));
  }

  p.payload_id = accounts::audit_entry_id("mobsum-", now, accounts::RandomPart::Hex8);
  p.generated_at = window_text(now);
  p.period = period_label(period);
  p.mobile_min_amount = min_amount;
  return p;
}

double read_mobile_min_amount(db::Database& db) {
  auto text = db::read_setting(db, "mobile_min_amount");
  if (!text || !*text) return 0;
  return parse_number(**text).value_or(0);
}

std::string read_mobile_channel(db::Database& db) {
  auto text = db::read_setting(db, "mobile_owner_visibility_channel");
  if (!text || !*text) return "pull";
  return std::move(**text);
}

bool mobile_min_amount_in_range(double amount) { return amount >= 0 && amount <= 999999.99; }

MobileSummaryEnqueue mobile_summary_enqueue() {
  std::lock_guard lock(enqueue_mutex());
  return installed_enqueue();
}

void set_mobile_summary_enqueue(MobileSummaryEnqueue enqueue) {
  std::lock_guard lock(enqueue_mutex());
  installed_enqueue() = enqueue ? std::move(enqueue) : first_enqueue();
}

}  // namespace pos::staff
