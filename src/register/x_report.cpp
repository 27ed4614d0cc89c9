#include "register/x_report.hpp"

#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "register/report_clock.hpp"

namespace pos::register_shifts {

Result<XReportRecord> db_generate_x_report(db::Database& db, std::string_view shift_id,
                                           std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  XReportRecord r;
  r.generated_at = local_time_text(now);
  bool found = false;
  TRY(db::for_each_row(
      *guard,
      "SELECT shift_id, opened_at, opening_balance_cents, total_sales_cash_cents, total_sales_card_cents, "
      "total_refunds_cents, opened_by FROM register_shifts WHERE shift_id = ?1 ORDER BY id DESC LIMIT 1",
      db::Statement::as_span({shift_id}), [&](const db::Row& row) -> Result<void> {
        r.shift_id = TRY(row.get_text(0));
        r.opened_at = TRY(row.get_text(1));
        r.opening_float = db::cents_to_amount(TRY(row.get_int64(2)));
        r.total_sales_cash = db::cents_to_amount(TRY(row.get_int64(3)));
        r.total_sales_card = db::cents_to_amount(TRY(row.get_int64(4)));
        r.total_refunds = db::cents_to_amount(TRY(row.get_int64(5)));
        r.opened_by = TRY(row.get_text(6));
        r.report_number = r.shift_id;
        found = true;
        return {};
      }));
  if (!found) return std::unexpected(db::no_rows_error());

  const auto totals = TRY(z_report_tax_totals(*guard, window_start_utc(r.opened_at), utc_time_text(now)));
  r.total_tax = db::cents_to_amount(totals.total_tax_cents);
  r.total_discount = db::cents_to_amount(totals.total_discount_cents);
  r.tax_breakdown = totals.tax_breakdown;
  r.sale_count = totals.sale_count;
  r.business_date = r.generated_at.substr(0, 10);
  r.shift_start = r.opened_at;
  r.cashier_name = r.opened_by;
  r.total_sales = r.total_sales_card + r.total_sales_cash - r.total_refunds;
  r.total_cash = r.total_sales_cash;
  r.total_card = r.total_sales_card;
  r.transaction_count = r.sale_count;
  r.created_at = r.generated_at;
  return r;
}

}  // namespace pos::register_shifts
