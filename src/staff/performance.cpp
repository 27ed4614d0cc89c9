#include "staff/performance.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "accounts/users_store.hpp"
#include "db/statement.hpp"
#include "staff/contribution.hpp"
#include "staff/period.hpp"
#include "staff/performance_signals.hpp"
#include "staff/sales_target_store.hpp"

namespace pos::staff {
namespace {

// Counted sales: the cashier's, in the window, paid or without a status.
constexpr std::string_view kCountedSales = "(payment_status IS NULL OR payment_status = 'paid')";

struct BaseFigures {
  double sales_total = 0;
  std::int64_t sales_count = 0;
  std::int64_t items_sold = 0;
  double discount_total = 0;
  std::int64_t void_count = 0;
  std::int64_t refund_count = 0;
  double hours_worked = 0;
};

// A window as the record writes it and as the queries match it.
struct WindowTexts {
  std::string start;
  std::string end;
  WindowBounds bounds;
};

WindowTexts texts_of(const PeriodWindow& w) {
  return {window_text(w.start), window_text(w.end), window_bounds(w.start, w.end)};
}

const std::string& sales_in_window() {
  static const std::string sql = in_window_sql("timestamp", 2);
  return sql;
}

// The sum and count of the user's counted sales over [start, end]; (0, 0) when
// the connection or the query fails.
std::pair<double, std::int64_t> counted_sales(db::Database& db, std::int64_t user_id, const WindowTexts& w) {
  auto guard = db.conn();
  if (!guard) return {0.0, 0};
  auto row = db::query_row(**guard,
                           "SELECT COALESCE(SUM(total_amount), 0.0), COUNT(*) FROM sales WHERE cashier_id = ?1 AND " +
                               sales_in_window() + " AND " + std::string(kCountedSales),
                           {user_id, w.bounds.loose_start, w.bounds.loose_end, w.bounds.start, w.bounds.end},
                           [](const db::Row& r) -> Result<std::pair<double, std::int64_t>> {
                             return std::pair<double, std::int64_t>{TRY(r.get_double(0)), TRY(r.get_int64(1))};
                           });
  if (!row) return {0.0, 0};
  return *row;
}

// The previous value for a user whose role is known.
std::optional<double> previous_value_for(db::Database& db, std::int64_t user_id, std::string_view role,
                                         std::string_view current_kind, const std::optional<WindowTexts>& previous) {
  if (!previous) return std::nullopt;
  const auto [total, count] = counted_sales(db, user_id, *previous);
  const ContributionRecord prev =
      compute_contribution(db, user_id, role, previous->start, previous->end, 0.0, total, count);
  if (prev.kind != current_kind) return std::nullopt;
  return contribution_score(prev);
}

std::optional<WindowTexts> previous_texts(const PeriodWindow& window) {
  const auto previous = previous_window(window);
  if (!previous) return std::nullopt;
  return texts_of(*previous);
}

// Steps shared by both computations once the base figures are known: the
// derived figures, the contribution, the target and the previous value.
// Signals are added by the caller.
Result<PerformanceRecord> build_record(db::Database& db, const accounts::User& user, const WindowTexts& w,
                               const BaseFigures& f, const std::optional<std::string>& granularity,
                               std::optional<double> target, const std::optional<WindowTexts>& previous) {
  PerformanceRecord rec;
  rec.user_id = *user.id;
  rec.user_name = user.name;
  rec.role = user.role;
  rec.period_start = w.start;
  rec.period_end = w.end;
  rec.sales_total = f.sales_total;
  rec.sales_count = f.sales_count;
  rec.items_sold = f.items_sold;
  if (f.sales_count > 0) rec.average_ticket = f.sales_total / static_cast<double>(f.sales_count);
  rec.hours_worked = f.hours_worked;
  if (f.hours_worked > 0) rec.sales_per_hour = f.sales_total / f.hours_worked;
  rec.void_count = f.void_count;
  rec.refund_count = f.refund_count;
  rec.discount_total = f.discount_total;
  rec.contribution = TRY(compute_contribution_strict(db, rec.user_id, user.role, w.start, w.end, f.hours_worked,
                                                      f.sales_total, f.sales_count));
  rec.target_granularity = granularity;
  if (granularity && target && *target > 0) {
    const double raw = contribution_score(rec.contribution) / *target;
    rec.target_progress = std::min(2.0, std::max(0.0, raw));
    rec.target_progress_raw = raw;
    rec.target_amount = *target;
  }
  rec.previous_value_total = previous_value_for(db, rec.user_id, user.role, rec.contribution.kind, previous);
  return rec;
}

// ---- the single-user figures

template <class T>
T value_or_zero(Result<T> r) {
  return r ? std::move(*r) : T{};
}

Result<BaseFigures> single_user_figures(db::Connection& c, std::int64_t user_id, const WindowTexts& w) {
  BaseFigures f;
  const WindowBounds& b = w.bounds;
  const std::initializer_list<db::Param> params = {user_id, b.loose_start, b.loose_end, b.start, b.end};
  auto sales = db::query_row(
      c,
      "SELECT COALESCE(SUM(total_amount), 0.0), COUNT(*), COALESCE(SUM(items_count), 0), "
      "COALESCE(SUM(discount_amount), 0.0) FROM sales WHERE cashier_id = ?1 AND " + sales_in_window() + " AND " +
          std::string(kCountedSales),
      params, [&](const db::Row& r) -> Result<void> {
        f.sales_total = TRY(r.get_double(0));
        f.sales_count = TRY(r.get_int64(1));
        f.items_sold = TRY(r.get_int64(2));
        f.discount_total = TRY(r.get_double(3));
        return {};
      });
  if (!sales) return fail("Failed to aggregate sales: " + sales.error().message);
  auto count = [](const db::Row& r) { return r.get_int64(0); };
  f.void_count = value_or_zero(db::query_row(c,
                                             "SELECT COUNT(*) FROM sale_items si JOIN sales s ON s.id = si.sale_id "
                                             "WHERE s.cashier_id = ?1 AND " + in_window_sql("s.timestamp", 2) +
                                                 " AND si.item_status = 'voided'",
                                             params, count));
  f.refund_count = value_or_zero(db::query_row(c,
                                               "SELECT COUNT(*) FROM sales WHERE cashier_id = ?1 AND " + sales_in_window() +
                                                   " AND payment_status = 'refunded'",
                                               params, count));
  f.hours_worked = value_or_zero(db::query_row(c,
                                               "SELECT COALESCE(SUM(work_hours), 0.0) FROM time_shifts "
                                               "WHERE user_id = ?1 AND " + in_window_sql("clock_in", 2) +
                                                   " AND status = 'completed'",
                                               params, [](const db::Row& r) { return r.get_double(0); }));
  return f;
}

// ---- the grouped figures of every user

using FigureMap = std::unordered_map<std::int64_t, BaseFigures>;

// Runs one grouped query; `read` takes a row into the map. Each step names
// its own failure: "Failed to prepare|run|read {what}: {text}".
template <class Read>
Result<void> grouped(db::Connection& c, std::string_view what, std::string_view sql,
                     std::initializer_list<db::Param> params, Read&& read) {
  auto statement = db::conn_prepare_cached(c, sql);
  if (!statement) return fail("Failed to prepare " + std::string(what) + ": " + statement.error().message);
  if (auto bound = statement->bind(params); !bound) {
    return fail("Failed to run " + std::string(what) + ": " + bound.error().message);
  }
  while (true) {
    auto row = statement->step();
    if (!row) return fail("Failed to run " + std::string(what) + ": " + row.error().message);
    if (!*row) return {};
    if (auto r = read(std::as_const(**row)); !r) {
      return fail("Failed to read " + std::string(what) + ": " + r.error().message);
    }
  }
}

Result<FigureMap> all_user_figures(db::Connection& c, const WindowTexts& w) {
  FigureMap map;
  const WindowBounds& b = w.bounds;
  static const std::string sales_sql =
      "SELECT cashier_id, COALESCE(SUM(total_amount), 0.0), COUNT(*), COALESCE(SUM(items_count), 0), "
      "COALESCE(SUM(discount_amount), 0.0) FROM sales WHERE cashier_id IS NOT NULL AND " +
      in_window_sql("timestamp", 1) + " AND " + std::string(kCountedSales) + " GROUP BY cashier_id";
  static const std::string void_sql =
      "SELECT s.cashier_id, COUNT(*) FROM sale_items si JOIN sales s ON s.id = si.sale_id "
      "WHERE s.cashier_id IS NOT NULL AND " + in_window_sql("s.timestamp", 1) +
      " AND si.item_status = 'voided' GROUP BY s.cashier_id";
  static const std::string refund_sql =
      "SELECT cashier_id, COUNT(*) FROM sales WHERE cashier_id IS NOT NULL AND " + in_window_sql("timestamp", 1) +
      " AND payment_status = 'refunded' GROUP BY cashier_id";
  static const std::string hours_sql =
      "SELECT user_id, COALESCE(SUM(work_hours), 0.0) FROM time_shifts WHERE status = 'completed' AND " +
      in_window_sql("clock_in", 1) + " GROUP BY user_id";
  TRY(grouped(c, "sales aggregate",
              sales_sql, {b.loose_start, b.loose_end, b.start, b.end}, [&](const db::Row& r) -> Result<void> {
                BaseFigures& f = map[TRY(r.get_int64(0))];
                f.sales_total = TRY(r.get_double(1));
                f.sales_count = TRY(r.get_int64(2));
                f.items_sold = TRY(r.get_int64(3));
                f.discount_total = TRY(r.get_double(4));
                return {};
              }));
  TRY(grouped(c, "void aggregate",
              void_sql, {b.loose_start, b.loose_end, b.start, b.end}, [&](const db::Row& r) -> Result<void> {
                map[TRY(r.get_int64(0))].void_count = TRY(r.get_int64(1));
                return {};
              }));
  TRY(grouped(c, "refund aggregate",
              refund_sql, {b.loose_start, b.loose_end, b.start, b.end}, [&](const db::Row& r) -> Result<void> {
                map[TRY(r.get_int64(0))].refund_count = TRY(r.get_int64(1));
                return {};
              }));
  TRY(grouped(c, "hours aggregate",
              hours_sql, {b.loose_start, b.loose_end, b.start, b.end}, [&](const db::Row& r) -> Result<void> {
                map[TRY(r.get_int64(0))].hours_worked = TRY(r.get_double(1));
                return {};
              }));
  return map;
}

Result<std::unordered_map<std::int64_t, double>> all_targets(db::Database& db, const std::string& granularity) {
  auto guard = db.conn();
  if (!guard) return fail("Failed to acquire db conn: " + guard.error().message);
  std::unordered_map<std::int64_t, double> targets;
  auto statement = db::conn_prepare_cached(**guard, "SELECT user_id, amount FROM user_targets WHERE granularity = ?1");
  if (!statement) return fail("Failed to prepare targets query: " + statement.error().message);
  if (auto bound = statement->bind({granularity}); !bound) {
    return fail("Failed to run targets query: " + bound.error().message);
  }
  while (true) {
    auto row = statement->step();
    if (!row) return fail("Failed to run targets query: " + row.error().message);
    if (!*row) break;
    auto id = (*row)->get_int64(0);
    auto amount = (*row)->get_double(1);
    if (!id) return fail("Failed to read target: " + id.error().message);
    if (!amount) return fail("Failed to read target: " + amount.error().message);
    targets[*id] = *amount;
  }
  return targets;
}

}  // namespace

Result<PerformanceRecord> compute_snapshot(db::Database& db, std::int64_t user_id, const Period& period, Instant now) {
  const PeriodWindow window = TRY(period_window(period, now));
  const WindowTexts w = texts_of(window);
  auto loaded = accounts::load_user(db, user_id);
  if (!loaded) return fail("Failed to load user: " + loaded.error().message);
  if (!*loaded) return fail("User " + std::to_string(user_id) + " not found");
  accounts::User user = std::move(**loaded);
  user.id = user_id;

  BaseFigures figures;
  {
    auto guard = db.conn();
    if (!guard) return fail("Failed to acquire db conn: " + guard.error().message);
    figures = TRY(single_user_figures(**guard, user_id, w));
  }

  const auto granularity = period_granularity(period);
  std::optional<double> target;
  if (granularity) {
    auto guard = db.conn();
    if (!guard) return fail("Failed to load target: " + guard.error().message);
    auto amount = db_get_user_target(**guard, user_id, *granularity);
    if (!amount) return fail("Failed to load target: " + amount.error().message);
    target = *amount;
  }

  PerformanceRecord rec = TRY(build_record(db, user, w, figures, granularity, target, previous_texts(window)));
  apply_signals(rec, detect_behavior_signals(db, rec));
  return rec;
}

Result<std::vector<PerformanceRecord>> cashier_performance_all(db::Database& db, const Period& period, Instant now) {
  const PeriodWindow window = TRY(period_window(period, now));
  const WindowTexts w = texts_of(window);
  auto users = accounts::load_all_users(db);
  if (!users) return fail("Failed to load users: " + users.error().message);
  std::erase_if(*users, [](const accounts::User& u) { return !u.active || !u.id; });
  std::vector<PerformanceRecord> records;
  if (users->empty()) return records;

  FigureMap figures;
  {
    auto guard = db.conn();
    if (!guard) return fail("Failed to acquire db conn: " + guard.error().message);
    figures = TRY(all_user_figures(**guard, w));
  }
  const auto granularity = period_granularity(period);
  std::unordered_map<std::int64_t, double> targets;
  if (granularity) targets = TRY(all_targets(db, *granularity));

  const SignalEngine engine = signal_engine();
  const DisabledSignalKinds disabled = engine.load_disabled_signal_kinds(db);
  const auto previous = previous_texts(window);
  records.reserve(users->size());
  for (const auto& user : *users) {
    const auto f = figures.find(*user.id);
    const auto t = targets.find(*user.id);
    PerformanceRecord rec =
        TRY(build_record(db, user, w, f == figures.end() ? BaseFigures{} : f->second, granularity,
                         t == targets.end() ? std::nullopt : std::optional<double>(t->second), previous));
    apply_signals(rec, engine.run_signal_detectors(db, rec, disabled));
    records.push_back(std::move(rec));
  }
  return records;
}

std::optional<double> compute_previous_value_total(db::Database& db, std::int64_t user_id,
                                                   std::string_view current_kind, const Period& period, Instant now) {
  const auto window = period_window(period, now);
  if (!window) return std::nullopt;
  const auto previous = previous_texts(*window);
  if (!previous) return std::nullopt;
  // The figures first, then the user: the lock is never held across a call.
  const auto [total, count] = counted_sales(db, user_id, *previous);
  auto user = accounts::load_user(db, user_id);
  if (!user || !*user) return std::nullopt;
  const ContributionRecord prev =
      compute_contribution(db, user_id, (*user)->role, previous->start, previous->end, 0.0, total, count);
  if (prev.kind != current_kind) return std::nullopt;
  return contribution_score(prev);
}

Result<std::vector<CashierPerformance>> db_get_user_performance(db::Database& db, std::optional<std::int32_t> days) {
  // The day count is bound as the modifier text, never written into the SQL.
  static constexpr std::string_view kAllTime =
      "SELECT u.id, u.name, u.role, COUNT(s.id) AS total_sales, COALESCE(SUM(s.total_amount), 0) AS total_revenue, "
      "COALESCE(SUM(s.items_count), 0) AS total_items_sold, "
      "CASE WHEN COUNT(s.id) > 0 THEN COALESCE(SUM(s.total_amount), 0) * 1.0 / COUNT(s.id) ELSE 0 END "
      "AS avg_sale_value, COALESCE(MAX(s.total_amount), 0) AS largest_sale, "
      "MIN(s.timestamp) AS first_sale_date, MAX(s.timestamp) AS last_sale_date "
      "FROM users u LEFT JOIN sales s ON s.cashier_id = u.id AND s.payment_status = 'paid' ";
  static constexpr std::string_view kTail =
      "WHERE u.active = 1 GROUP BY u.id, u.name, u.role ORDER BY total_revenue DESC";
  static const std::string all_time = std::string(kAllTime) + std::string(kTail);
  static const std::string recent =
      std::string(kAllTime) + "AND s.timestamp >= datetime('now', ?1) " + std::string(kTail);
  auto read = [](const db::Row& r) -> Result<CashierPerformance> {
    CashierPerformance p;
    p.user_id = TRY(r.get_int64(0));
    p.user_name = TRY(r.get_text(1));
    p.role = TRY(r.get_text(2));
    p.total_sales = TRY(r.get_int64(3));
    p.total_revenue = TRY(r.get_double(4));
    p.total_items_sold = TRY(r.get_int64(5));
    p.avg_sale_value = TRY(r.get_double(6));
    p.largest_sale = TRY(r.get_double(7));
    p.first_sale_date = TRY(r.get_optional_text(8));
    p.last_sale_date = TRY(r.get_optional_text(9));
    return p;
  };
  auto guard = TRY(db.conn());
  if (days) return db::query_rows(*guard, recent, {"-" + std::to_string(*days) + " days"}, read);
  return db::query_rows(*guard, all_time, {}, read);
}

}  // namespace pos::staff
