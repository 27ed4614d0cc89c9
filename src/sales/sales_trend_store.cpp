#include "sales/sales_trend_store.hpp"

#include <functional>
#include <string>

#include <fmt/format.h>

#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "sales/sales_stats_sql.hpp"
#include "sales/stats_sql.hpp"

namespace pos::sales {
namespace {

// A window as a condition over a time expression (the sale's timestamp or the
// return's date), with the values it binds.
struct Window {
  std::function<std::string(std::string_view time)> condition;
  std::vector<db::Param> params;
};

Window days_window(std::int32_t days) {
  return Window{
      .condition = [](std::string_view time) {
        return fmt::format("(?1 = 0 OR datetime({}) >= datetime('now', '-' || ?1 || ' days'))", time);
      },
      .params = {db::Param(static_cast<std::int64_t>(days >= 1 ? days : 0))},
  };
}

Window range_window(std::string_view start, std::string_view end) {
  return Window{
      .condition = [](std::string_view time) {
        return fmt::format("datetime({0}) >= datetime(?1) AND datetime({0}) < datetime(?2)", time);
      },
      .params = {db::Param(start), db::Param(end)},
  };
}

// The sales branch and the returns branch of one series, each grouped by the
// bucket that `bucket` makes of its time expression. `sales_sums` and
// `returns_sums` are the select lists after the bucket columns.
std::string union_of_branches(const Window& window, const std::function<std::string(std::string_view)>& bucket,
                              std::string_view group_by_sales, std::string_view group_by_returns,
                              std::string_view sales_sums, std::string_view returns_sums) {
  const std::string day = return_date_sql("r");
  return fmt::format(
      "SELECT {0}, {1} FROM sales WHERE payment_status = 'paid' AND {2} GROUP BY {3} "
      "UNION ALL "
      "SELECT {4}, {5} FROM returns r WHERE {6} AND {7} GROUP BY {8}",
      bucket("timestamp"), sales_sums, window.condition("timestamp"), group_by_sales, bucket(day), returns_sums,
      counted_return_condition(), window.condition(day), group_by_returns);
}

template <class Reader>
auto read_series(db::Database& db, const std::string& sql, const Window& window, Reader reader)
    -> Result<std::vector<db::ReaderValue<Reader>>> {
  auto guard = TRY(db.conn());
  std::vector<db::ReaderValue<Reader>> rows;
  TRY(db::for_each_row(*guard, sql, window.params, [&](const db::Row& row) -> Result<void> {
    rows.push_back(TRY(reader(row)));
    return {};
  }));
  return rows;
}

Result<std::vector<DailySales>> trend(db::Database& db, const Window& window) {
  const std::string day = return_date_sql("r");
  const std::string branches = union_of_branches(
      window, [](std::string_view time) { return fmt::format("DATE({}) AS day", time); }, "DATE(timestamp)",
      fmt::format("DATE({})", day),
      fmt::format("COALESCE(SUM({}), 0) AS revenue_cents, COUNT(*) AS transactions, "
                  "COALESCE(SUM(items_count), 0) AS items_sold",
                  kSaleTotalCents),
      fmt::format("-SUM({}) AS revenue_cents, 0 AS transactions, -SUM(COALESCE(quantity, 0)) AS items_sold",
                  refund_cents_sql("r")));
  const std::string sql = fmt::format(
      "SELECT day, COALESCE(SUM(revenue_cents), 0), COALESCE(SUM(transactions), 0), COALESCE(SUM(items_sold), 0) "
      "FROM ({}) WHERE day IS NOT NULL GROUP BY day "
      "HAVING SUM(revenue_cents) != 0 OR SUM(transactions) != 0 OR SUM(items_sold) != 0 ORDER BY day ASC",
      branches);
  return read_series(db, sql, window, [](const db::Row& row) -> Result<DailySales> {
    return DailySales{.date = TRY(row.get_text(0)),
                      .revenue = db::cents_to_amount(TRY(row.get_int64(1))),
                      .transactions = TRY(row.get_int64(2)),
                      .items_sold = TRY(row.get_int64(3))};
  });
}

Result<std::vector<HourlyTraffic>> peak_hours(db::Database& db, const Window& window) {
  const std::string branches = union_of_branches(
      window, [](std::string_view time) { return fmt::format("CAST(strftime('%H', {}) AS INTEGER) AS hour", time); },
      "hour", "hour",
      fmt::format("COUNT(*) AS transaction_count, COALESCE(SUM({}), 0) AS revenue_cents", kSaleTotalCents),
      fmt::format("0 AS transaction_count, -SUM({}) AS revenue_cents", refund_cents_sql("r")));
  const std::string sql = fmt::format(
      "SELECT hour, COALESCE(SUM(transaction_count), 0), COALESCE(SUM(revenue_cents), 0), "
      "CASE WHEN SUM(transaction_count) > 0 THEN SUM(revenue_cents) * 1.0 / SUM(transaction_count) ELSE 0 END "
      "FROM ({}) WHERE hour IS NOT NULL GROUP BY hour "
      "HAVING SUM(transaction_count) != 0 OR SUM(revenue_cents) != 0 ORDER BY hour ASC",
      branches);
  return read_series(db, sql, window, [](const db::Row& row) -> Result<HourlyTraffic> {
    return HourlyTraffic{.hour = TRY(row.get_int32(0)),
                         .transaction_count = TRY(row.get_int64(1)),
                         .revenue = db::cents_to_amount(TRY(row.get_int64(2))),
                         .avg_transaction_value = TRY(row.get_double(3)) / 100.0};
  });
}

}  // namespace

Result<std::vector<DailySales>> db_get_sales_trend(db::Database& db, std::int32_t days) {
  return trend(db, days_window(days));
}

Result<std::vector<DailySales>> db_get_sales_trend_range(db::Database& db, std::string_view start,
                                                         std::string_view end) {
  return trend(db, range_window(start, end));
}

Result<std::vector<HourlyTraffic>> db_get_peak_hours_analysis(db::Database& db, std::int32_t days) {
  return peak_hours(db, days_window(days));
}

Result<std::vector<HourlyTraffic>> db_get_peak_hours_analysis_range(db::Database& db, std::string_view start,
                                                                    std::string_view end) {
  return peak_hours(db, range_window(start, end));
}

Result<std::vector<HourlySales>> db_get_peak_hours_matrix_range(db::Database& db, std::string_view start,
                                                                std::string_view end) {
  const Window window = range_window(start, end);
  const std::string branches = union_of_branches(
      window,
      [](std::string_view time) {
        return fmt::format("CAST(strftime('%w', {0}) AS INTEGER) AS day, CAST(strftime('%H', {0}) AS INTEGER) AS hour",
                           time);
      },
      "day, hour", "day, hour",
      fmt::format("COUNT(*) AS transaction_count, COALESCE(SUM({}), 0) AS revenue_cents", kSaleTotalCents),
      fmt::format("0 AS transaction_count, -SUM({}) AS revenue_cents", refund_cents_sql("r")));
  const std::string sql = fmt::format(
      "SELECT day, hour, COALESCE(SUM(transaction_count), 0), COALESCE(SUM(revenue_cents), 0) "
      "FROM ({}) WHERE day IS NOT NULL AND hour IS NOT NULL GROUP BY day, hour "
      "HAVING SUM(transaction_count) != 0 OR SUM(revenue_cents) != 0 ORDER BY day, hour",
      branches);
  return read_series(db, sql, window, [](const db::Row& row) -> Result<HourlySales> {
    return HourlySales{.day = TRY(row.get_int32(0)),
                       .hour = TRY(row.get_int32(1)),
                       .transaction_count = TRY(row.get_int64(2)),
                       .revenue = db::cents_to_amount(TRY(row.get_int64(3)))};
  });
}

}  // namespace pos::sales
