#include "restaurant/table_settlement_store.hpp"

#include <optional>
#include <vector>

#include "checkout/cents.hpp"
#include "checkout/post_commit_jobs.hpp"
#include "checkout/tax_snapshot_store.hpp"
#include "checkout/tender_stages.hpp"
#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "restaurant/unpaid_table_orders_store.hpp"

namespace pos::restaurant {
namespace {

using checkout::ValidatedSplit;

std::unexpected<Error> reject(std::string_view message) { return db::sql_invalid_input_error_copy(message); }

constexpr std::string_view kLineSubtotalCents =
    "COALESCE(SUM(CASE WHEN subtotal_cents != 0 OR subtotal = 0 THEN subtotal_cents "
    "ELSE CAST(ROUND(subtotal * 100) AS INTEGER) END), 0)";

// What the settlement sale is paid, as its columns take it.
struct SettlementFigures {
  double subtotal = 0.0;
  std::int64_t subtotal_cents = 0;
  double total = 0.0;
  std::int64_t total_cents = 0;
  std::string method;  // the checked single method, or "split"
  std::int64_t received_cents = 0;
  std::int64_t change_cents = 0;
  std::vector<ValidatedSplit> splits;
};

Result<SettlementFigures> resolve_payment(const CheckedSettlement& s, double subtotal) {
  const auto& p = s.request.payment;
  SettlementFigures f;
  f.subtotal = subtotal;
  f.subtotal_cents = db::amount_to_cents(subtotal);
  f.total = subtotal - p.discount_amount.value_or(0.0) + p.tax_amount.value_or(0.0) + p.tip_amount.value_or(0.0);
  f.total_cents = db::amount_to_cents(f.total);
  auto due = checkout::saturating_add(f.total_cents, -s.applied_gift_card_cents);
  if (due < 1) due = 0;
  if (p.split_payments) f.splits = TRY(checkout::validate_split_payments(*p.split_payments, due));
  if (!f.splits.empty()) {
    f.method = "split";
    for (const auto& split : f.splits) {
      f.received_cents = checkout::saturating_add(f.received_cents, split.amount_received_cents);
      f.change_cents = checkout::saturating_add(f.change_cents, split.change_given_cents);
    }
    return f;
  }
  auto paid = TRY(checkout::validate_payment_and_change(p.payment_method.value_or("cash"), p.amount_received,
                                                        p.change_given, due));
  f.method = std::move(paid.method);
  f.received_cents = paid.amount_received_cents.value_or(due);
  f.change_cents = paid.change_given_cents;
  return f;
}

Result<void> check_discount_and_snapshot(const checkout::SaleRequest& p, std::int64_t subtotal_cents,
                                         std::string_view gap_message) {
  const auto discount_cents = checkout::cents_or_zero(p.discount_amount);
  if (discount_cents > subtotal_cents) return reject("Discount cannot exceed restaurant subtotal");
  if (!p.tax_snapshot) return {};
  std::int64_t gap = 0;
  if (__builtin_add_overflow(discount_cents, p.tax_snapshot->subtotal_before_tax_cents, &gap) ||
      __builtin_add_overflow(gap, p.tax_snapshot->included_tax_cents, &gap) ||
      __builtin_sub_overflow(gap, subtotal_cents, &gap) || gap > 1 || gap < -1)
    return reject(gap_message);
  return {};
}

// Writes the payment onto the settlement sale; answers the rows changed.
Result<std::int64_t> write_settlement(db::Connection& c, std::int64_t sale_id, const SettlementFigures& f,
                                      const checkout::SaleRequest& p, bool only_while_unpaid) {
  static const std::string base =
      "UPDATE sales SET total_amount = ?1, total_amount_cents = ?2, payment_method = ?3, payment_status = 'paid', "
      "kitchen_status = 'completed', discount_amount = ?4, discount_amount_cents = ?5, discount_type = ?6, "
      "tax_amount = ?7, tax_amount_cents = ?8, amount_received = ?9, amount_received_cents = ?10, "
      "change_given = ?11, change_given_cents = ?12, subtotal = ?13, subtotal_cents = ?14, tip_amount = ?15, "
      "tip_amount_cents = ?16, cashier_id = COALESCE(?17, cashier_id) WHERE id = ?18";
  static const std::string while_unpaid = base + " AND payment_status = 'unpaid'";
  return db::conn_execute(
      c, only_while_unpaid ? while_unpaid : base,
      {f.total, f.total_cents, f.method, p.discount_amount.value_or(0.0), checkout::cents_or_zero(p.discount_amount),
       p.discount_type.value_or("none"), p.tax_amount.value_or(0.0), checkout::cents_or_zero(p.tax_amount),
       db::cents_to_amount(f.received_cents), f.received_cents, db::cents_to_amount(f.change_cents), f.change_cents,
       f.subtotal, f.subtotal_cents, p.tip_amount.value_or(0.0), checkout::cents_or_zero(p.tip_amount), p.cashier_id,
       sale_id});
}

// Moves a further sale of the table onto the settlement sale: its lines and
// item count go over, and it stays paid with nothing on it.
Result<void> fold_into_settlement_sale(db::Connection& c, std::int64_t settlement_id, std::int64_t other_id,
                                       const checkout::SaleRequest& p) {
  TRY(db::conn_execute(c, "UPDATE sale_items SET sale_id = ?1 WHERE sale_id = ?2", {settlement_id, other_id}));
  TRY(db::conn_execute(c,
                       "UPDATE sales SET items_count = items_count + "
                       "(SELECT items_count FROM sales WHERE id = ?2) WHERE id = ?1",
                       {settlement_id, other_id}));
  TRY(db::conn_execute(
      c,
      "UPDATE sales SET total_amount = 0, total_amount_cents = 0, amount_received = 0, amount_received_cents = 0, "
      "subtotal = 0, subtotal_cents = 0, items_count = 0, payment_method = ?1, payment_status = 'paid', "
      "kitchen_status = 'completed', discount_amount = 0, discount_amount_cents = 0, discount_type = 'none', "
      "tax_amount = 0, tax_amount_cents = 0, change_given = 0, change_given_cents = 0, tip_amount = 0, "
      "tip_amount_cents = 0, cashier_id = COALESCE(?2, cashier_id) WHERE id = ?3 AND payment_status = 'unpaid'",
      {p.payment_method.value_or("cash"), p.cashier_id, other_id}));
  return {};
}

Result<void> finish_settlement(db::Connection& c, std::int64_t sale_id, const SettlementFigures& f,
                               const CheckedSettlement& s) {
  const auto& p = s.request.payment;
  TRY(checkout::apply_stored_value_tenders(c, p, sale_id, p.payment_method.value_or(""), f.total_cents, f.splits,
                                           s.applied_gift_card_cents, 0));
  if (!f.splits.empty()) TRY(checkout::replace_sale_payment_splits(c, sale_id, f.splits));
  for (const auto& job : p.post_commit_jobs) TRY(checkout::enqueue_post_commit_job(c, sale_id, job));
  if (p.tax_snapshot) TRY(checkout::insert_sale_tax_summary(c, sale_id, *p.tax_snapshot));
  return {};
}

Result<RestaurantSettlement> settle_table(db::Connection& c, const CheckedSettlement& s, const std::string& table) {
  const auto& p = s.request.payment;
  const auto ids = TRY(select_unpaid_table_sale_ids(c, table));
  if (ids.empty()) return std::unexpected(db::no_rows_error());
  static const std::string subtotal_sql =
      "SELECT " + std::string(kLineSubtotalCents) +
      " FROM sale_items WHERE sale_id IN (SELECT id FROM sales WHERE payment_status = 'unpaid' AND table_number = ?1)";
  const auto subtotal_cents = TRY(db::query_row(c, subtotal_sql, {table}, db::read_int64));
  if (p.subtotal && db::amount_to_cents(*p.subtotal) != subtotal_cents)
    return reject("Table order changed before payment could be settled. Reload the table and confirm payment again.");
  TRY(check_discount_and_snapshot(p, subtotal_cents,
                                  "Restaurant tax HT plus included tax does not match the discounted table subtotal"));
  const auto f = TRY(resolve_payment(s, db::cents_to_amount(subtotal_cents)));
  const auto settlement_id = ids.front();
  TRY(write_settlement(c, settlement_id, f, p, false));
  for (std::size_t i = 1; i < ids.size(); ++i) TRY(fold_into_settlement_sale(c, settlement_id, ids[i], p));
  TRY(finish_settlement(c, settlement_id, f, s));
  return RestaurantSettlement{settlement_id, static_cast<std::int64_t>(ids.size()), f.total};
}

Result<RestaurantSettlement> settle_one_sale(db::Connection& c, const CheckedSettlement& s) {
  const auto& p = s.request.payment;
  const auto sale_id = s.request.sale_id;
  const auto subtotal_cents = TRY(sum_sale_items_subtotal_cents(c, sale_id));
  double subtotal = db::cents_to_amount(subtotal_cents);
  if (p.subtotal) {
    if (db::amount_to_cents(*p.subtotal) != subtotal_cents)
      return reject(
          "Restaurant order changed before payment could be settled. Reload the order and confirm payment again.");
    subtotal = *p.subtotal;
  }
  TRY(check_discount_and_snapshot(p, subtotal_cents,
                                  "Restaurant tax HT plus included tax does not match the discounted order subtotal"));
  const auto f = TRY(resolve_payment(s, subtotal));
  if (TRY(write_settlement(c, sale_id, f, p, true)) == 0) return std::unexpected(db::no_rows_error());
  TRY(finish_settlement(c, sale_id, f, s));
  return RestaurantSettlement{sale_id, 1, f.total};
}

}  // namespace

Result<std::int64_t> sum_sale_items_subtotal_cents(db::Connection& connection, std::int64_t sale_id) {
  static const std::string sql = "SELECT " + std::string(kLineSubtotalCents) + " FROM sale_items WHERE sale_id = ?1";
  return db::query_row(connection, sql, {sale_id}, db::read_int64);
}

Result<RestaurantSettlement> apply_restaurant_settlement(db::Connection& connection,
                                                         const CheckedSettlement& settlement) {
  if (settlement.request.table_number) return settle_table(connection, settlement, *settlement.request.table_number);
  return settle_one_sale(connection, settlement);
}

}  // namespace pos::restaurant
