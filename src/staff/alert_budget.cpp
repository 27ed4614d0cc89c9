#include "staff/alert_budget.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "db/settings.hpp"
#include "db/statement.hpp"

namespace pos::staff {
namespace {

constexpr std::string_view kBudgetKey = "alert_daily_budget";
constexpr std::int64_t kMinBudget = 1;
constexpr std::int64_t kMaxBudget = 10;

// An optional sign, then one or more ASCII digits and nothing else.
std::optional<std::int64_t> parse_plain_integer(std::string_view text) {
  std::size_t at = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    at = 1;
  }
  const std::string_view digits = text.substr(at);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // Read with the sign so that the lowest value parses too.
  std::string signed_text = negative ? "-" + std::string(digits) : std::string(digits);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
  if (error != std::errc() || end != signed_text.data() + signed_text.size()) return std::nullopt;
  return value;
}

double severity_weight(std::string_view severity) {
  if (severity == "high") return 3;
  if (severity == "medium") return 2;
  return 1;
}

}  // namespace

std::string sql_timestamp_text(std::chrono::system_clock::time_point at) {
  using namespace std::chrono;
  const auto day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss time{floor<seconds>(at - day)};
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                     time.minutes().count(), time.seconds().count());
}

std::int64_t read_alert_budget(db::Database& db) {
  const auto stored = db::read_setting(db, kBudgetKey);
  if (!stored || !*stored) return kDefaultAlertBudget;
  const auto parsed = parse_plain_integer(**stored);
  if (!parsed) return kDefaultAlertBudget;
  return std::clamp(*parsed, kMinBudget, kMaxBudget);
}

Result<std::int64_t> write_alert_budget(db::Database& db, std::int64_t value) {
  if (value < kMinBudget || value > kMaxBudget) return fail("The daily alert budget must be between 1 and 10");
  TRY(db::write_setting(db, kBudgetKey, std::to_string(value)));
  return value;
}

Result<std::vector<RankedAlert>> rank_alerts_under_budget(db::Database& db, std::chrono::system_clock::time_point now) {
  using namespace std::chrono_literals;
  const std::int64_t budget = read_alert_budget(db);
  const std::string day_cutoff = sql_timestamp_text(now - 24h);
  const std::string history_cutoff = sql_timestamp_text(now - std::chrono::seconds(2'592'000));

  auto guard = TRY(db.conn());
  std::vector<RankedAlert> ranked;
  TRY(db::for_each_row(
      *guard,
      "SELECT a.id, a.user_id, COALESCE(u.name, 'Unknown'), a.signal_type, a.severity, a.created_at "
      "FROM owner_alerts a LEFT JOIN users u ON u.id = a.user_id "
      "WHERE a.dismissed_at IS NULL AND a.read_at IS NULL AND a.created_at >= ?1 ORDER BY a.created_at DESC",
      db::Statement::as_span({day_cutoff}), [&](const db::Row& row) -> Result<void> {
        RankedAlert alert;
        alert.id = TRY(row.get_int64(0));
        alert.user_id = TRY(row.get_int64(1));
        alert.user_name = TRY(row.get_text(2));
        alert.signal_type = TRY(row.get_text(3));
        alert.severity = TRY(row.get_text(4));
        alert.created_at = TRY(row.get_text(5));
        ranked.push_back(std::move(alert));
        return {};
      }));

  for (auto& alert : ranked) {
    const auto seen = db::query_row(*guard,
                                    "SELECT COUNT(*) FROM owner_alerts WHERE user_id = ?1 AND signal_type = ?2 "
                                    "AND id <> ?3 AND created_at >= ?4",
                                    {alert.user_id, alert.signal_type, alert.id, history_cutoff}, db::read_int64);
    const std::int64_t count = seen ? *seen : 0;
    alert.priority = (1.0 / static_cast<double>(count + 1) + 0.5) * severity_weight(alert.severity);
    alert.rationale =
        count == 0 ? "First time for this person" : fmt::format("Seen {} time(s) in the last 30 days", count);
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const RankedAlert& a, const RankedAlert& b) {
    if (a.priority != b.priority) return a.priority > b.priority;
    return a.created_at > b.created_at;
  });
  if (ranked.size() > static_cast<std::size_t>(budget)) ranked.resize(static_cast<std::size_t>(budget));
  return ranked;
}

Result<std::vector<RankedAlert>> rank_alerts_under_budget(db::Database& db) {
  return rank_alerts_under_budget(db, std::chrono::system_clock::now());
}

}  // namespace pos::staff
