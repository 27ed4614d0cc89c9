#include "sales/sales_stats_store.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "sales/sales_stats_sql.hpp"

namespace pos::sales {
namespace {

struct SalesSide {
  std::int64_t count = 0;
  std::int64_t cents = 0;
  std::int64_t items = 0;
};

struct ReturnsSide {
  std::int64_t refund_cents = 0;
  std::int64_t quantity = 0;
};

// Both statements under one hold, so they see one state of the database.
Result<SalesTotals> net_totals(db::Database& db, std::string_view sales_window, std::string_view returns_window) {
  const std::string sales_sql = fmt::format(
      "SELECT COUNT(*), COALESCE(SUM({}), 0), COALESCE(SUM(items_count), 0) FROM sales WHERE payment_status = 'paid'{}",
      kSaleTotalCents, sales_window);
  const std::string returns_sql =
      fmt::format("SELECT COALESCE(SUM({}), 0), COALESCE(SUM(quantity), 0) FROM returns r WHERE {}{}",
                  refund_cents_sql("r"), counted_return_condition(), returns_window);
  auto guard = TRY(db.conn());
  const auto sales = TRY(db::query_row(*guard, sales_sql, {}, [](const db::Row& row) -> Result<SalesSide> {
    return SalesSide{TRY(row.get_int64(0)), TRY(row.get_int64(1)), TRY(row.get_int64(2))};
  }));
  const auto returns = TRY(db::query_row(*guard, returns_sql, {}, [](const db::Row& row) -> Result<ReturnsSide> {
    return ReturnsSide{TRY(row.get_int64(0)), TRY(row.get_int64(1))};
  }));
  return SalesTotals{.total_sales = sales.count,
                     .total_revenue = db::cents_to_amount(sales.cents - returns.refund_cents),
                     .total_items = sales.items - returns.quantity};
}

}  // namespace

Result<SalesTotals> db_get_sales_stats(db::Database& db) { return net_totals(db, "", ""); }

Result<SalesTotals> db_get_today_stats(db::Database& db) {
  const std::string day = return_date_sql("r");
  return net_totals(db,
                    " AND datetime(timestamp) >= datetime(date('now')) AND datetime(timestamp) < "
                    "datetime(date('now', '+1 day'))",
                    fmt::format(" AND datetime({0}) >= datetime(date('now')) AND datetime({0}) < "
                                "datetime(date('now', '+1 day'))",
                                day));
}

Result<json::Value> query_sales_by_staff(db::Database& db, std::string_view from, std::string_view to,
                                         std::int64_t limit) {
  const std::int64_t rows = limit < 2 ? 1 : std::min<std::int64_t>(limit, 50);
  const std::string sql = fmt::format(
      "SELECT COALESCE(u.id, 0), COALESCE(u.name, 'Unattributed'), COUNT(*), SUM({0}), SUM(s.items_count) "
      "FROM sales s LEFT JOIN users u ON u.id = s.cashier_id "
      "WHERE s.payment_status = 'paid' AND datetime(s.timestamp) >= datetime(?1) "
      "AND datetime(s.timestamp) < datetime(?2) "
      "GROUP BY COALESCE(u.id, 0), COALESCE(u.name, 'Unattributed') ORDER BY SUM({0}) DESC LIMIT ?3",
      kSaleTotalCentsOfS);
  auto guard = TRY(db.conn());
  auto staff = TRY(db::query_rows(*guard, sql, {from, to, rows}, [](const db::Row& row) -> Result<json::Value> {
    json::Object object;
    object.set("staff_id", json::Value(TRY(row.get_int64(0))));
    object.set("staff_name", json::Value(TRY(row.get_text(1))));
    object.set("transactions", json::Value(TRY(row.get_int64(2))));
    object.set("revenue", json::Value(db::cents_to_amount(TRY(row.get_int64(3)))));
    object.set("items_sold", json::Value(TRY(row.get_int64(4))));
    return json::Value(std::move(object));
  }));
  return json::Value(json::Array(std::move(staff)));
}

}  // namespace pos::sales
