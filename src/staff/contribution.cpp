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

// Strict callers (the figures of a record) fail on the first query failure;
// lenient ones (peer scores, the previous window) degrade as each kind says.
enum class Mode { Strict, Lenient };

struct Failed {
  std::optional<Error> error;
  // Keeps the first failure; answers whether the caller must stop.
  bool note(Mode mode, const Error& e) {
    if (!error) error = e;
    return mode == Mode::Strict;
  }
};

std::string in_window(const char* column) { return in_window_sql(column, 2); }

void fill_team(db::Connection& c, ContributionRecord& rec, std::int64_t user_id, const WindowBounds& b,
               double sales_total, Mode mode, Failed& failed) {
  rec.value_total = sales_total;
  auto members = db::query_row(c, "SELECT COUNT(*) FROM users WHERE reports_to = ?1 AND active = 1", {user_id},
                               [](const db::Row& row) { return row.get_int64(0); });
  if (!members) {
    failed.note(mode, members.error());
    return;
  }
  if (*members <= 0) return;
  rec.unit_count = *members;
  auto sum = db::query_row(c,
                           "SELECT COALESCE(SUM(s.total_amount), 0.0) FROM sales s "
                           "JOIN users u ON u.id = s.cashier_id WHERE u.reports_to = ?1 AND " +
                               in_window("s.timestamp") + " AND COALESCE(s.payment_status, 'paid') = 'paid'",
                           {user_id, b.loose_start, b.loose_end, b.start, b.end},
                           [](const db::Row& row) { return row.get_double(0); });
  if (!sum) {
    failed.note(mode, sum.error());
    return;
  }
  rec.value_total += *sum;
}

struct CountAndValue {
  std::int64_t count = 0;
  double value = 0;
};

void fill_service_orders(db::Connection& c, ContributionRecord& rec, std::int64_t user_id, const WindowBounds& b,
                         Mode mode, Failed& failed) {
  auto row = db::query_row(
      c,
      "SELECT COUNT(*), COALESCE(SUM(COALESCE(NULLIF(final_cost, 0), labor_cost)), 0.0) FROM service_orders "
      "WHERE assigned_user_id = ?1 AND completed_at IS NOT NULL AND " + in_window("completed_at"),
      {user_id, b.loose_start, b.loose_end, b.start, b.end}, [](const db::Row& r) -> Result<CountAndValue> {
        return CountAndValue{TRY(r.get_int64(0)), TRY(r.get_double(1))};
      });
  if (!row) {
    log::target(kLogTarget)->warn("service-order contribution failed for user {}: {}", user_id,
                                  row.error().message);
    failed.note(mode, row.error());
    return;
  }
  rec.unit_count = row->count;
  rec.value_total = row->value;
}

void fill_table_service(db::Connection& c, ContributionRecord& rec, std::int64_t user_id, const WindowBounds& b,
                        Mode mode, Failed& failed) {
  auto row = db::query_row(
      c,
      "SELECT COUNT(DISTINCT ts.id), COALESCE(SUM(COALESCE(ro.total_cents, 0)), 0) FROM table_sessions ts "
      "LEFT JOIN restaurant_orders ro ON ro.id = ts.restaurant_order_id "
      "AND (ro.deleted_at IS NULL OR ro.deleted_at = '') AND COALESCE(ro.payment_status, '') <> 'void' "
      "WHERE ts.server_id = ?1 AND ts.closed_at IS NOT NULL AND " + in_window("ts.closed_at"),
      {user_id, b.loose_start, b.loose_end, b.start, b.end}, [](const db::Row& r) -> Result<CountAndValue> {
        return CountAndValue{TRY(r.get_int64(0)), TRY(r.get_double(1)) / 100.0};
      });
  if (!row) {
    log::target(kLogTarget)->warn("table-service contribution failed for user {}: {}", user_id,
                                  row.error().message);
    failed.note(mode, row.error());
    return;
  }
  rec.unit_count = row->count;
  rec.value_total = row->value;
}

void fill_stock_movements(db::Connection& c, ContributionRecord& rec, std::int64_t user_id, const WindowBounds& b,
                          Mode mode, Failed& failed) {
  auto count = [](const db::Row& row) { return row.get_int64(0); };
  auto adjustments = db::query_row(
      c, "SELECT COUNT(*) FROM inventory_adjustments WHERE adjusted_by_user_id = ?1 AND " + in_window("created_at"),
      {user_id, b.loose_start, b.loose_end, b.start, b.end}, count);
  if (!adjustments && failed.note(mode, adjustments.error())) return;
  auto counted = db::query_row(
      c,
      "SELECT COALESCE(SUM(counted_products), 0) FROM stock_takes WHERE started_by_user_id = ?1 AND " +
          in_window("(CASE WHEN completed_at IS NOT NULL AND completed_at <> '' THEN completed_at ELSE started_at END)"),
      {user_id, b.loose_start, b.loose_end, b.start, b.end}, count);
  if (!counted && failed.note(mode, counted.error())) return;
  rec.unit_count = adjustments.value_or(0) + counted.value_or(0);
}

Result<ContributionRecord> contribution_of(db::Database& db, std::int64_t user_id, std::string_view role,
                                           std::string_view start, std::string_view end, double hours_worked,
                                           double sales_total, std::int64_t sales_count, Mode mode) {
  const std::string kind = contribution_kind_for_role(db, role);
  // Bounds that are no instants match no row.
  const WindowBounds b = window_bounds_of(start, end).value_or(WindowBounds{"~", "", "~", ""});
  ContributionRecord rec;
  Failed failed;
  auto with_connection = [&](auto&& fill) {
    auto guard = db.conn();
    if (!guard) {
      failed.note(mode, guard.error());
      return false;
    }
    fill(**guard);
    return true;
  };
  if (kind == "team") {
    rec = new_contribution_entry("team", "team members", true);
    if (!with_connection([&](db::Connection& c) { fill_team(c, rec, user_id, b, sales_total, mode, failed); })) {
      // Without the connection a manager still carries their own sales.
      rec.value_total = sales_total;
      rec.unit_count = sales_count;
    }
  } else if (kind == "service_orders") {
    rec = new_contribution_entry("service_orders", "repairs", true);
    with_connection([&](db::Connection& c) { fill_service_orders(c, rec, user_id, b, mode, failed); });
  } else if (kind == "table_service") {
    rec = new_contribution_entry("table_service", "tables", true);
    with_connection([&](db::Connection& c) { fill_table_service(c, rec, user_id, b, mode, failed); });
  } else if (kind == "stock_movements") {
    rec = new_contribution_entry("stock_movements", "stock movements", false);
    with_connection([&](db::Connection& c) { fill_stock_movements(c, rec, user_id, b, mode, failed); });
  } else {
    rec = new_contribution_entry("sales", "sales", true);
    rec.value_total = sales_total;
    rec.unit_count = sales_count;
  }
  if (mode == Mode::Strict && failed.error) return std::unexpected(*failed.error);
  if (hours_worked > 0) {
    rec.units_per_hour = static_cast<double>(rec.unit_count) / hours_worked;
    if (rec.value_is_meaningful) rec.value_per_hour = rec.value_total / hours_worked;
  }
  return rec;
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
  return *contribution_of(db, user_id, role, start, end, hours_worked, sales_total, sales_count, Mode::Lenient);
}

Result<ContributionRecord> compute_contribution_strict(db::Database& db, std::int64_t user_id, std::string_view role,
                                                       std::string_view start, std::string_view end,
                                                       double hours_worked, double sales_total,
                                                       std::int64_t sales_count) {
  auto rec = contribution_of(db, user_id, role, start, end, hours_worked, sales_total, sales_count, Mode::Strict);
  if (!rec) return fail("Failed to compute contribution: " + rec.error().message);
  return rec;
}

}  // namespace pos::staff
