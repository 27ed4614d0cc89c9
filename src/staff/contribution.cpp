#include "staff/contribution.hpp"

#include <optional>

#include "accounts/roles.hpp"
#include "base/log.hpp"
#include "db/statement.hpp"
#include "staff/period.hpp"

namespace pos::staff {
namespace {

constexpr std::string_view kLogTarget = "app_lib::employees::contribution";

std::optional<std::string> stored_kind(db::Database& db, std::string_view role) {
  auto guard = db.conn();
  if (!guard) return std::nullopt;
  auto kind = db::query_optional_row(**guard, "SELECT contribution_kind FROM roles WHERE key = ?1",
                                     {std::string(role)},
                                     [](const db::Row& row) { return row.get_text(0); });
  if (!kind || !*kind) return std::nullopt;
  return std::move(**kind);
}

// The count of one aggregate row, or none when the query fails.
std::optional<std::int64_t> count_of(db::Connection& c, const std::string& sql,
                                     std::initializer_list<db::Param> params) {
  auto n = db::query_row(c, sql, params, [](const db::Row& row) { return row.get_int64(0); });
  if (!n) return std::nullopt;
  return *n;
}

void fill_team(db::Connection& c, ContributionRecord& rec, std::int64_t user_id, const WindowBounds& b,
               double sales_total) {
  rec.value_total = sales_total;
  const auto members =
      count_of(c, "SELECT COUNT(*) FROM users WHERE reports_to = ?1 AND active = 1", {user_id});
  if (!members || *members <= 0) return;
  rec.unit_count = *members;
  auto sum = db::query_row(c,
                           "SELECT COALESCE(SUM(s.total_amount), 0.0) FROM sales s "
                           "JOIN users u ON u.id = s.cashier_id "
                           "WHERE u.reports_to = ?1 AND " + in_window_sql("s.timestamp", 2) +
                           " "
                           "AND COALESCE(s.payment_status, 'paid') = 'paid'",
                           {user_id, b.loose_start, b.loose_end, b.start, b.end},
                           [](const db::Row& row) { return row.get_double(0); });
  if (sum) rec.value_total += *sum;
}

struct CountAndValue {
  std::int64_t count = 0;
  double value = 0;
};

void fill_service_orders(db::Connection& c, ContributionRecord& rec, std::int64_t user_id,
                         const WindowBounds& b) {
  auto row = db::query_row(
      c,
      "SELECT COUNT(*), COALESCE(SUM(COALESCE(NULLIF(final_cost, 0), labor_cost)), 0.0) FROM service_orders "
      "WHERE assigned_user_id = ?1 AND completed_at IS NOT NULL AND " + in_window_sql("completed_at", 2),
      {user_id, b.loose_start, b.loose_end, b.start, b.end}, [](const db::Row& r) -> Result<CountAndValue> {
        return CountAndValue{TRY(r.get_int64(0)), TRY(r.get_double(1))};
      });
  if (!row) {
    log::target(kLogTarget)->warn("service-order contribution failed for user {}: {}", user_id,
                                  row.error().message);
    return;
  }
  rec.unit_count = row->count;
  rec.value_total = row->value;
}

void fill_table_service(db::Connection& c, ContributionRecord& rec, std::int64_t user_id,
                        const WindowBounds& b) {
  auto row = db::query_row(
      c,
      "SELECT COUNT(DISTINCT ts.id), COALESCE(SUM(COALESCE(ro.total_cents, 0)), 0) FROM table_sessions ts "
      "LEFT JOIN restaurant_orders ro ON ro.id = ts.restaurant_order_id "
      "AND (ro.deleted_at IS NULL OR ro.deleted_at = '') AND COALESCE(ro.payment_status, '') <> 'void' "
      "WHERE ts.server_id = ?1 AND ts.closed_at IS NOT NULL AND " + in_window_sql("ts.closed_at", 2),
      {user_id, b.loose_start, b.loose_end, b.start, b.end}, [](const db::Row& r) -> Result<CountAndValue> {
        return CountAndValue{TRY(r.get_int64(0)), TRY(r.get_double(1)) / 100.0};
      });
  if (!row) {
    log::target(kLogTarget)->warn("table-service contribution failed for user {}: {}", user_id,
                                  row.error().message);
    return;
  }
  rec.unit_count = row->count;
  rec.value_total = row->value;
}

void fill_stock_movements(db::Connection& c, ContributionRecord& rec, std::int64_t user_id,
                          const WindowBounds& b) {
  const auto adjustments = count_of(c,
                                    "SELECT COUNT(*) FROM inventory_adjustments WHERE adjusted_by_user_id = ?1 AND " +
                                        in_window_sql("created_at", 2),
                                    {user_id, b.loose_start, b.loose_end, b.start, b.end});
  const auto counted = count_of(
      c,
      "SELECT COALESCE(SUM(counted_products), 0) FROM stock_takes WHERE started_by_user_id = ?1 AND " +
          in_window_sql("(CASE WHEN completed_at IS NOT NULL AND completed_at <> '' THEN completed_at ELSE started_at END)",
                        2),
      {user_id, b.loose_start, b.loose_end, b.start, b.end});
  rec.unit_count = adjustments.value_or(0) + counted.value_or(0);
}

}  // namespace

ContributionRecord new_contribution_entry(std::string kind, std::string unit_label, bool value_is_meaningful) {
  ContributionRecord rec;
  rec.kind = std::move(kind);
  rec.unit_label = std::move(unit_label);
  rec.value_is_meaningful = value_is_meaningful;
  return rec;
}

double contribution_score(const ContributionRecord& c) {
  return c.value_is_meaningful ? c.value_total : static_cast<double>(c.unit_count);
}

std::string contribution_kind_for_role(db::Database& db, std::string_view role) {
  if (auto kind = stored_kind(db, role)) return std::move(*kind);
  for (const auto& def : accounts::role_catalogue()) {
    if (def.key == role) return std::string(def.contribution_kind);
  }
  return "sales";
}

ContributionRecord compute_contribution(db::Database& db, std::int64_t user_id, std::string_view role,
                                        std::string_view start, std::string_view end, double hours_worked,
                                        double sales_total, std::int64_t sales_count) {
  const std::string kind = contribution_kind_for_role(db, role);
  // Bounds that are no instants match no row.
  const WindowBounds b = window_bounds_of(start, end).value_or(WindowBounds{"~", "", "~", ""});
  ContributionRecord rec;
  if (kind == "team") {
    rec = new_contribution_entry("team", "team members", true);
    // Without the connection the manager still carries their own sales.
    rec.value_total = sales_total;
    rec.unit_count = sales_count;
    if (auto guard = db.conn()) {
      rec.unit_count = 0;
      fill_team(**guard, rec, user_id, b, sales_total);
    }
  } else if (kind == "service_orders") {
    rec = new_contribution_entry("service_orders", "repairs", true);
    if (auto guard = db.conn()) fill_service_orders(**guard, rec, user_id, b);
  } else if (kind == "table_service") {
    rec = new_contribution_entry("table_service", "tables", true);
    if (auto guard = db.conn()) fill_table_service(**guard, rec, user_id, b);
  } else if (kind == "stock_movements") {
    rec = new_contribution_entry("stock_movements", "stock movements", false);
    if (auto guard = db.conn()) fill_stock_movements(**guard, rec, user_id, b);
  } else {
    rec = new_contribution_entry("sales", "sales", true);
    rec.value_total = sales_total;
    rec.unit_count = sales_count;
  }
  if (hours_worked > 0) {
    rec.units_per_hour = static_cast<double>(rec.unit_count) / hours_worked;
    if (rec.value_is_meaningful) rec.value_per_hour = rec.value_total / hours_worked;
  }
  return rec;
}

}  // namespace pos::staff
