#include "customers/loyalty_report_store.hpp"

#include <algorithm>
#include <array>

#include "customers/loyalty_ledger_store.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::customers {

namespace {

constexpr std::string_view kTotalsSql =
    "SELECT COALESCE(SUM(CASE WHEN transaction_type='earn' THEN points ELSE 0 END),0), "
    "COALESCE(SUM(CASE WHEN transaction_type='bonus' THEN points ELSE 0 END),0), "
    "COALESCE(SUM(CASE WHEN transaction_type='redeem' THEN -points ELSE 0 END),0), "
    "COALESCE(SUM(CASE WHEN transaction_type='expire' THEN -points ELSE 0 END),0), "
    "COALESCE(SUM(CASE WHEN julianday(created_at)>=julianday(?1) AND julianday(created_at)<julianday(?3) AND "
    "transaction_type IN ('earn','bonus') THEN points ELSE 0 END),0), "
    "COALESCE(SUM(CASE WHEN julianday(created_at)>=julianday(?1) AND julianday(created_at)<julianday(?3) AND "
    "transaction_type='redeem' THEN -points ELSE 0 END),0), "
    "COALESCE(SUM(CASE WHEN julianday(created_at)>=julianday(?2) AND julianday(created_at)<julianday(?1) AND "
    "transaction_type IN ('earn','bonus') THEN points ELSE 0 END),0) FROM loyalty_transactions";

constexpr std::string_view kMembersSql =
    "WITH current_members AS (SELECT DISTINCT customer_id FROM loyalty_transactions WHERE "
    "julianday(created_at)>=julianday(?1) AND julianday(created_at)<julianday(?3)), "
    "prior_members AS (SELECT DISTINCT customer_id FROM loyalty_transactions WHERE "
    "julianday(created_at)>=julianday(?2) AND julianday(created_at)<julianday(?1)) "
    "SELECT (SELECT COUNT(*) FROM current_members), (SELECT COUNT(*) FROM prior_members), "
    "(SELECT COUNT(*) FROM current_members c INNER JOIN prior_members p ON p.customer_id=c.customer_id)";

constexpr std::string_view kDailySql =
    "SELECT date(created_at), COALESCE(SUM(CASE WHEN transaction_type IN ('earn','bonus') THEN points ELSE 0 END),0), "
    "COALESCE(SUM(CASE WHEN transaction_type='redeem' THEN -points ELSE 0 END),0) FROM loyalty_transactions "
    "WHERE julianday(created_at)>=julianday(?1) AND julianday(created_at)<julianday(?2) "
    "GROUP BY date(created_at) ORDER BY date(created_at)";

constexpr std::string_view kCustomerActivitySql =
    "SELECT customer_id,strftime('%Y-%m-%dT%H:%M:%SZ',MAX(julianday(created_at))) FROM loyalty_transactions "
    "GROUP BY customer_id";

constexpr std::string_view kSearch =
    "(?2 IS NULL OR customer_name LIKE ?2 ESCAPE '\\' COLLATE NOCASE OR reference LIKE ?2 ESCAPE '\\' COLLATE NOCASE "
    "OR transaction_type LIKE ?2 ESCAPE '\\' COLLATE NOCASE)";

// The same filter in fixed forms, so that a page of one customer walks that
// customer's index and a cursor starts the walk where the last page ended
// instead of testing every row: [with customer][with cursor].
std::string page_sql(bool with_customer, bool with_cursor) {
  return std::string(
             "SELECT id,customer_id,customer_name,transaction_type,points,balance_after,reference,sale_id,reward_id,"
             "created_at,created_by_name FROM loyalty_transactions WHERE ") +
         (with_customer ? "customer_id=?1" : "?1 IS NULL") + " AND " + std::string(kSearch) + " AND " +
         (with_cursor ? "(created_at,id) < (?3,?4)" : "?3 IS NULL") + " ORDER BY created_at DESC,id DESC LIMIT ?5";
}

std::string count_sql(bool with_customer) {
  return std::string("SELECT COUNT(*) FROM loyalty_transactions WHERE ") +
         (with_customer ? "customer_id=?1" : "?1 IS NULL") + " AND " + std::string(kSearch);
}

Result<LoyaltyTransactionRecord> read_loyalty_transaction_row(const db::Row& row) {
  return LoyaltyTransactionRecord{.id = TRY(row.get_text(0)),
                                  .customer_id = TRY(row.get_text(1)),
                                  .customer_name = TRY(row.get_text(2)),
                                  .type = TRY(row.get_text(3)),
                                  .points = TRY(row.get_int64(4)),
                                  .balance_after = TRY(row.get_int64(5)),
                                  .reference = TRY(row.get_text(6)),
                                  .sale_id = TRY(row.get_optional_int64(7)),
                                  .reward_id = TRY(row.get_optional_text(8)),
                                  .created_at = TRY(row.get_text(9)),
                                  .created_by = TRY(row.get_text(10))};
}

template <std::size_t N>
Result<std::array<std::int64_t, N>> read_integers(const db::Row& row) {
  std::array<std::int64_t, N> values{};
  for (std::size_t i = 0; i < N; ++i) values[i] = TRY(row.get_int64(static_cast<int>(i)));
  return values;
}

// The search text matched literally: backslash, "%" and "_" escaped.
std::string like_pattern(std::string_view text) {
  std::string pattern = "%";
  for (const char c : text) {
    if (c == '\\' || c == '%' || c == '_') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto trimmed = db::trim_unicode(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

Result<LoyaltyStats> loyalty_stats(db::Connection& connection, std::chrono::system_clock::time_point now) {
  const auto recent = loyalty_time(now - std::chrono::seconds(2'592'000));
  const auto previous = loyalty_time(now - std::chrono::seconds(5'184'000));
  const auto until = loyalty_time(now);
  const auto totals = TRY(db::query_row(connection, kTotalsSql, {recent, previous, until}, read_integers<7>));
  const auto members = TRY(db::query_row(connection, kMembersSql, {recent, previous, until}, read_integers<3>));
  LoyaltyStats stats{.earned = totals[0],
                     .bonus = totals[1],
                     .redeemed = totals[2],
                     .expired = totals[3],
                     .recent_earned = totals[4],
                     .recent_redeemed = totals[5],
                     .previous_earned = totals[6],
                     .active_members = members[0],
                     .prior_members = members[1],
                     .retained_members = members[2],
                     .daily_activity = {},
                     .customer_activity = {}};
  stats.daily_activity = TRY(db::query_rows(connection, kDailySql, {recent, until},
                                            [](const db::Row& row) -> Result<LoyaltyDailyActivity> {
                                              return LoyaltyDailyActivity{TRY(row.get_text(0)), TRY(row.get_int64(1)),
                                                                          TRY(row.get_int64(2))};
                                            }));
  stats.customer_activity = TRY(db::query_rows(connection, kCustomerActivitySql, {},
                                               [](const db::Row& row) -> Result<LoyaltyCustomerActivity> {
                                                 return LoyaltyCustomerActivity{TRY(row.get_text(0)),
                                                                                TRY(row.get_text(1))};
                                               }));
  return stats;
}

Result<LoyaltyStats> db_loyalty_analytics_summary(db::Database& db, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  return loyalty_stats(*guard, now);
}

Result<LoyaltyTransactionPage> list_loyalty_transactions(db::Connection& connection, const LoyaltyPageQuery& query) {
  if (query.before_created_at.has_value() != query.before_id.has_value())
    return history::refuse("Both loyalty cursor fields are required");
  const auto customer = trimmed_or_none(query.customer_id);
  const auto search = trimmed_or_none(query.search);
  const auto pattern = search ? std::optional<std::string>(like_pattern(*search)) : std::nullopt;
  const auto limit = std::clamp<std::int64_t>(query.limit, 1, 200);
  const auto rows_sql = page_sql(customer.has_value(), query.before_created_at.has_value());
  LoyaltyTransactionPage page;
  page.transactions = TRY(db::query_rows(
      connection, rows_sql, {customer, pattern, query.before_created_at, query.before_id, limit + 1},
      read_loyalty_transaction_row));
  if (static_cast<std::int64_t>(page.transactions.size()) > limit) {
    page.transactions.resize(static_cast<std::size_t>(limit));
    page.next_before_created_at = page.transactions.back().created_at;
    page.next_before_id = page.transactions.back().id;
  }
  page.total_matching = TRY(db::query_row(
      connection, count_sql(customer.has_value()), {customer, pattern},
      db::read_int64));
  return page;
}

Result<LoyaltyTransactionPage> db_loyalty_transaction_page(db::Database& db, const LoyaltyPageQuery& query) {
  auto guard = TRY(db.conn());
  return list_loyalty_transactions(*guard, query);
}

}  // namespace pos::customers
