#include "register/report_tax_totals.hpp"

#include "db/row_reading.hpp"
#include "db/statement.hpp"

namespace pos::register_shifts {

Result<ReportTaxTotals> z_report_tax_totals(db::Connection& connection, std::string_view start, std::string_view end) {
  ReportTaxTotals totals;
  TRY(db::for_each_row(
      connection,
      "SELECT COALESCE(SUM(CASE WHEN sts.sale_id IS NOT NULL THEN sts.total_tax_cents + sts.fiscal_charge_cents "
      "WHEN s.tax_amount_cents != 0 OR s.tax_amount = 0 THEN s.tax_amount_cents "
      "ELSE CAST(ROUND(COALESCE(s.tax_amount, 0) * 100) AS INTEGER) END), 0), "
      "COALESCE(SUM(CASE WHEN s.discount_amount_cents != 0 OR s.discount_amount = 0 THEN s.discount_amount_cents "
      "ELSE CAST(ROUND(COALESCE(s.discount_amount, 0) * 100) AS INTEGER) END), 0), "
      "COUNT(*) "
      "FROM sales s LEFT JOIN sale_tax_summaries sts ON sts.sale_id = s.id "
      "WHERE s.payment_status = 'paid' AND datetime(s.timestamp) >= datetime(?1) "
      "AND datetime(s.timestamp) <= datetime(?2)",
      db::Statement::as_span({start, end}), [&](const db::Row& row) -> Result<void> {
        totals.total_tax_cents = TRY(row.get_int64(0));
        totals.total_discount_cents = TRY(row.get_int64(1));
        totals.sale_count = TRY(row.get_int64(2));
        return {};
      }));
  totals.tax_breakdown = TRY(db::query_rows(
      connection,
      "SELECT stl.name, stl.rate, stl.inclusive, stl.kind, SUM(stl.taxable_amount_cents), SUM(stl.tax_amount_cents) "
      "FROM sale_tax_lines stl JOIN sales s ON s.id = stl.sale_id "
      "WHERE s.payment_status = 'paid' AND datetime(s.timestamp) >= datetime(?1) "
      "AND datetime(s.timestamp) <= datetime(?2) "
      "GROUP BY stl.name, stl.rate, stl.inclusive, stl.kind ORDER BY stl.kind, stl.rate, stl.name",
      {start, end}, [](const db::Row& row) -> Result<TaxBreakdownLine> {
        TaxBreakdownLine line;
        line.name = TRY(row.get_text(0));
        line.rate = TRY(row.get_double(1));
        line.inclusive = TRY(row.get_bool(2));
        line.kind = TRY(row.get_text(3));
        line.taxable_amount = db::cents_to_amount(TRY(row.get_int64(4)));
        line.tax_amount = db::cents_to_amount(TRY(row.get_int64(5)));
        return line;
      }));
  return totals;
}

Result<std::int64_t> voided_line_count(db::Connection& connection, std::string_view start, std::string_view end) {
  return db::query_row(connection,
                       "SELECT COUNT(*) FROM sale_items si JOIN sales s ON s.id = si.sale_id "
                       "WHERE si.item_status = 'voided' AND s.payment_status = 'paid' "
                       "AND datetime(s.timestamp) >= datetime(?1) AND datetime(s.timestamp) <= datetime(?2)",
                       {start, end}, db::read_int64);
}

}  // namespace pos::register_shifts
