#include "purchasing/cost_increase_store.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "db/statement.hpp"

namespace pos::purchasing {
namespace {

json::Value real_value(double value) { return std::isfinite(value) ? json::Value(value) : json::Value(); }

double percent_of(double share, double whole) { return whole > 0 ? share / whole * 100.0 : 0.0; }

Result<json::Value> read_cost_increase_row(const db::Row& row) {
  const double price = TRY(row.get_optional_double(3)).value_or(0.0);
  const double old_cost = TRY(row.get_optional_double(4)).value_or(0.0);
  const double new_cost = TRY(row.get_optional_double(5)).value_or(0.0);
  auto barcode = TRY(row.get_text(0));
  auto name = TRY(row.get_text(1));
  auto category = TRY(row.get_optional_text(2)).value_or(std::string());
  auto changed_at = TRY(row.get_text(6));
  const auto changes = TRY(row.get_int64(7));
  const double old_margin = percent_of(price - old_cost, price);
  const double new_margin = percent_of(price - new_cost, price);
  return json::Value::object({{"product_barcode", std::move(barcode)},
                              {"name", std::move(name)},
                              {"category", std::move(category)},
                              {"price", real_value(price)},
                              {"old_cost", real_value(old_cost)},
                              {"new_cost", real_value(new_cost)},
                              {"increase_pct", real_value(percent_of(new_cost - old_cost, old_cost))},
                              {"old_margin", real_value(old_margin)},
                              {"new_margin", real_value(new_margin)},
                              {"margin_drop", real_value(old_margin - new_margin)},
                              {"changed_at", std::move(changed_at)},
                              {"changes", changes}});
}

}  // namespace

std::string cost_increase_cutoff(std::chrono::system_clock::time_point now, std::int64_t days) {
  days = std::clamp<std::int64_t>(days, 1, kMaxCostIncreaseDays);
  const auto cutoff = std::chrono::floor<std::chrono::seconds>(now) - std::chrono::seconds(days * 86400);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(cutoff);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

Result<std::vector<json::Value>> db_list_cost_increases(db::Database& db, std::int64_t days,
                                                        std::chrono::system_clock::time_point now) {
  const auto cutoff = cost_increase_cutoff(now, days);
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT h.product_barcode, p.name, p.category, p.price, MIN(h.old_cost) AS old_cost, "
                        "MAX(h.new_cost) AS new_cost, MAX(h.changed_at) AS changed_at, COUNT(*) AS changes "
                        "FROM cost_price_history h JOIN products p ON p.barcode = h.product_barcode "
                        "WHERE h.changed_at >= ?1 AND h.old_cost IS NOT NULL AND h.new_cost > h.old_cost "
                        "GROUP BY h.product_barcode, p.name, p.category, p.price "
                        "HAVING MAX(h.new_cost) > MIN(h.old_cost) "
                        "ORDER BY (MAX(h.new_cost) - MIN(h.old_cost)) DESC LIMIT 200",
                        {cutoff}, read_cost_increase_row);
}

}  // namespace pos::purchasing
