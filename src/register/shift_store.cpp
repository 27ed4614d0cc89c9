#include "register/shift_store.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"

namespace pos::register_shifts {
namespace {

constexpr std::string_view kShiftColumns =
    "id, shift_id, opened_at, closed_at, "
    "CASE WHEN opening_balance_cents != 0 OR opening_balance = 0 THEN opening_balance_cents "
    "ELSE CAST(ROUND(opening_balance * 100) AS INTEGER) END, "
    "CASE WHEN closing_balance_cents IS NOT NULL OR closing_balance IS NULL THEN closing_balance_cents "
    "ELSE CAST(ROUND(closing_balance * 100) AS INTEGER) END, "
    "CASE WHEN expected_balance_cents IS NOT NULL OR expected_balance IS NULL THEN expected_balance_cents "
    "ELSE CAST(ROUND(expected_balance * 100) AS INTEGER) END, "
    "CASE WHEN difference_cents IS NOT NULL OR difference IS NULL THEN difference_cents "
    "ELSE CAST(ROUND(difference * 100) AS INTEGER) END, "
    "CASE WHEN total_sales_cash_cents != 0 OR total_sales_cash = 0 THEN total_sales_cash_cents "
    "ELSE CAST(ROUND(total_sales_cash * 100) AS INTEGER) END, "
    "CASE WHEN total_sales_card_cents != 0 OR total_sales_card = 0 THEN total_sales_card_cents "
    "ELSE CAST(ROUND(total_sales_card * 100) AS INTEGER) END, "
    "CASE WHEN total_refunds_cents != 0 OR total_refunds = 0 THEN total_refunds_cents "
    "ELSE CAST(ROUND(total_refunds * 100) AS INTEGER) END, "
    "COALESCE(notes, ''), opened_by, closed_by, status";

std::optional<double> optional_amount(std::optional<std::int64_t> cents) {
  if (!cents) return std::nullopt;
  return db::cents_to_amount(*cents);
}

Result<RegisterShiftRecord> read_register_shift_row(const db::Row& row) {
  RegisterShiftRecord r;
  r.id = TRY(row.get_int64(0));
  r.shift_id = TRY(row.get_text(1));
  r.opened_at = TRY(row.get_text(2));
  r.closed_at = TRY(row.get_optional_text(3));
  r.opening_balance = db::cents_to_amount(TRY(row.get_int64(4)));
  r.closing_balance = optional_amount(TRY(row.get_optional_int64(5)));
  r.expected_balance = optional_amount(TRY(row.get_optional_int64(6)));
  r.difference = optional_amount(TRY(row.get_optional_int64(7)));
  r.total_sales_cash = db::cents_to_amount(TRY(row.get_int64(8)));
  r.total_sales_card = db::cents_to_amount(TRY(row.get_int64(9)));
  r.total_refunds = db::cents_to_amount(TRY(row.get_int64(10)));
  r.notes = TRY(row.get_text(11));
  r.opened_by = TRY(row.get_text(12));
  r.closed_by = TRY(row.get_optional_text(13));
  r.status = TRY(row.get_text(14));
  return r;
}

// The column pair that a sale of `method` feeds.
bool is_cash(std::string_view method) { return method == "cash"; }

// Adds to one column pair of the open shift; answers the rows changed.
Result<std::int64_t> add_to_open_shift(db::Connection& c, bool cash_pair, bool refund, const ShiftAmount& a) {
  const std::string_view sql =
      refund ? "UPDATE register_shifts SET total_refunds = ROUND(total_refunds + ?1, 2), "
               "total_refunds_cents = total_refunds_cents + ?2 WHERE status = 'open'"
      : cash_pair ? "UPDATE register_shifts SET total_sales_cash = ROUND(total_sales_cash + ?1, 2), "
                    "total_sales_cash_cents = total_sales_cash_cents + ?2 WHERE status = 'open'"
                  : "UPDATE register_shifts SET total_sales_card = ROUND(total_sales_card + ?1, 2), "
                    "total_sales_card_cents = total_sales_card_cents + ?2 WHERE status = 'open'";
  return db::conn_execute(c, sql, {a.rounded, a.cents});
}

Result<void> add_or_refuse(db::Database& db, bool cash_pair, bool refund, double amount) {
  auto guard = TRY(db.conn());
  const auto changed = TRY(add_to_open_shift(*guard, cash_pair, refund, shift_amount(amount)));
  if (changed == 0) return std::unexpected(db::invalid_parameter_error("No open register shift"));
  return {};
}

struct SalePayment {
  std::int64_t cents = 0;
  std::string method;
};

// The amount and method of one payment entry of a stored sale: the entry's
// row among the sale's split tenders, or the sale's own total and method
// when it was settled by one tender (entry 0).
Result<SalePayment> sale_payment_entry(db::Connection& c, std::int64_t sale_id, std::int64_t entry) {
  const auto sale = TRY(db::query_row(
      c,
      "SELECT CASE WHEN total_amount_cents != 0 OR total_amount = 0 THEN total_amount_cents "
      "ELSE CAST(ROUND(total_amount * 100) AS INTEGER) END, COALESCE(payment_method, ''), "
      "(SELECT COUNT(*) FROM sale_payment_splits WHERE sale_id = ?1) FROM sales WHERE id = ?1",
      {sale_id}, [](const db::Row& row) -> Result<std::tuple<std::int64_t, std::string, std::int64_t>> {
        return std::tuple{TRY(row.get_int64(0)), TRY(row.get_text(1)), TRY(row.get_int64(2))};
      }));
  const auto& [total_cents, method, splits] = sale;
  const auto missing = [&] {
    return std::unexpected(db::invalid_parameter_error(fmt::format("Sale {} has no payment entry {}", sale_id, entry)));
  };
  if (splits == 0) {
    if (entry != 0) return missing();
    return SalePayment{total_cents, method};
  }
  const auto split = TRY(db::query_optional_row(
      c,
      "SELECT CASE WHEN amount_cents != 0 OR amount = 0 THEN amount_cents "
      "ELSE CAST(ROUND(amount * 100) AS INTEGER) END, method "
      "FROM sale_payment_splits WHERE sale_id = ?1 ORDER BY id LIMIT 1 OFFSET ?2",
      {sale_id, entry}, [](const db::Row& row) -> Result<SalePayment> {
        return SalePayment{TRY(row.get_int64(0)), TRY(row.get_text(1))};
      }));
  if (!split) return missing();
  return *split;
}

}  // namespace

ShiftAmount shift_amount(double amount) {
  const double rounded = static_cast<double>(db::amount_to_cents(amount)) / 100.0;
  return {rounded, db::amount_to_cents(rounded)};
}

Result<std::int64_t> db_create_register_shift(db::Database& db, std::string_view shift_id, std::string_view opened_at,
                                              double opening_balance, std::string_view opened_by) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  const auto open = TRY(db::query_row(*guard, "SELECT COUNT(*) FROM register_shifts WHERE status = 'open'", {},
                                      db::read_int64));
  if (open > 0) return std::unexpected(db::invalid_parameter_error("A register shift is already open"));
  TRY(db::conn_execute(*guard,
                       "INSERT INTO register_shifts (shift_id, opened_at, opening_balance, opening_balance_cents, "
                       "total_sales_cash, total_sales_cash_cents, total_sales_card, total_sales_card_cents, "
                       "total_refunds, total_refunds_cents, notes, opened_by, status) "
                       "VALUES (?1, ?2, ?3, ?4, 0, 0, 0, 0, 0, 0, '', ?5, 'open')",
                       {shift_id, opened_at, opening_balance, db::amount_to_cents(opening_balance), opened_by}));
  const auto id = db::last_insert_rowid(*guard);
  TRY(tx.commit());
  return id;
}

Result<std::optional<RegisterShiftRecord>> db_get_active_register_shift(db::Database& db) {
  auto guard = TRY(db.conn());
  return get_active_register_shift_on(*guard);
}

Result<std::optional<RegisterShiftRecord>> get_active_register_shift_on(db::Connection& connection) {
  return db::query_optional_row(connection,
                                fmt::format("SELECT {} FROM register_shifts WHERE status = 'open' "
                                            "ORDER BY opened_at DESC, id DESC LIMIT 1",
                                            kShiftColumns),
                                {}, read_register_shift_row);
}

Result<std::vector<RegisterShiftRecord>> db_get_all_register_shifts(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        fmt::format("SELECT {} FROM register_shifts ORDER BY opened_at DESC, id DESC", kShiftColumns),
                        {}, read_register_shift_row);
}

Result<void> add_sale_to_open_shift(db::Database& db, double amount, std::string_view method) {
  return add_or_refuse(db, is_cash(method), false, amount);
}

Result<void> add_refund_to_open_shift(db::Database& db, double amount) {
  return add_or_refuse(db, false, true, amount);
}

Result<void> db_record_post_commit_shift_sale_once(db::Database& db, std::int64_t job_id, std::int64_t sale_id,
                                                   std::int64_t entry_index) {
  const auto entry = std::max<std::int64_t>(entry_index, 0);
  auto guard = TRY(db.conn());
  auto& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  const auto payment = TRY(sale_payment_entry(c, sale_id, entry));
  // A zero or negative entry adds nothing and leaves no effect behind.
  if (payment.cents <= 0) return tx.commit();
  const auto inserted = TRY(db::conn_execute(
      c,
      "INSERT OR IGNORE INTO sale_post_commit_effects (effect_key, job_id, sale_id, kind) "
      "VALUES (?1, ?2, ?3, 'shift_record')",
      {fmt::format("shift:{}:{}", sale_id, entry), job_id, sale_id}));
  if (inserted == 0) return tx.commit();
  const bool cash = is_cash(db::trim_unicode(payment.method));
  const ShiftAmount amount{db::cents_to_amount(payment.cents), payment.cents};
  const auto changed = TRY(add_to_open_shift(c, cash, false, amount));
  if (changed == 0)
    return std::unexpected(db::invalid_parameter_error("No open register shift for post-commit shift recording"));
  return tx.commit();
}

Result<std::int64_t> shift_row_id(db::Connection& connection, std::string_view shift_id) {
  return db::query_row(connection, "SELECT id FROM register_shifts WHERE shift_id = ?1 ORDER BY id DESC LIMIT 1",
                       {shift_id}, db::read_int64);
}

}  // namespace pos::register_shifts
