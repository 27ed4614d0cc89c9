#include "register/z_report.hpp"

#include <fmt/format.h>

#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/writer.hpp"
#include "register/report_clock.hpp"

namespace pos::register_shifts {
namespace {

struct ZSnapshot {
  std::int64_t row_id = 0;
  std::int64_t opening_cents = 0;
  std::int64_t cash_cents = 0;
  std::int64_t card_cents = 0;
  std::int64_t refund_cents = 0;
  std::string opened_at;
  std::string status;
  std::optional<std::int64_t> counted_cents;     // NULL until closed
  std::optional<std::int64_t> difference_cents;  // NULL until closed
};

Result<ZSnapshot> read_snapshot(db::Connection& c, std::string_view shift_id) {
  return db::query_row(
      c,
      "SELECT id, opening_balance_cents, total_sales_cash_cents, total_sales_card_cents, total_refunds_cents, "
      "opened_at, status, closing_balance_cents, difference_cents FROM register_shifts WHERE shift_id = ?1 "
      "ORDER BY id DESC LIMIT 1",
      {shift_id}, [](const db::Row& row) -> Result<ZSnapshot> {
        return ZSnapshot{TRY(row.get_int64(0)),          TRY(row.get_int64(1)), TRY(row.get_int64(2)),
                         TRY(row.get_int64(3)),          TRY(row.get_int64(4)), TRY(row.get_text(5)),
                         TRY(row.get_text(6)),           TRY(row.get_optional_int64(7)),
                         TRY(row.get_optional_int64(8))};
      });
}

double number_under(const json::Value& object, std::string_view key) {
  const auto* value = object.get(key);
  if (!value) return 0.0;
  return value->get_f64().value_or(0.0);
}

Result<ZReportListRecord> read_z_report_row(const db::Row& row) {
  ZReportListRecord r;
  r.z_number = TRY(row.get_int64(0));
  r.shift_id = TRY(row.get_optional_text(1));
  r.generated_at = TRY(row.get_text(2));
  r.generated_by = TRY(row.get_optional_text(3));
  r.total_gross = TRY(row.get_double(4));
  r.total_net = TRY(row.get_double(5));
  r.total_tax = TRY(row.get_double(6));
  r.total_discount = TRY(row.get_double(7));
  r.total_refunds = TRY(row.get_double(8));
  r.payment_breakdown_json = TRY(row.get_optional_text(9));
  r.opening_float = TRY(row.get_double(10));
  r.cash_variance = TRY(row.get_double(11));
  const auto tax_text = TRY(row.get_optional_text(12));
  r.tax_breakdown = json::Value(json::Array{});
  if (tax_text) {
    auto parsed = json::parse_json_value_text(*tax_text);
    if (parsed && parsed->is_array()) r.tax_breakdown = std::move(*parsed);
  }
  r.sale_count = TRY(row.get_int64(13));
  const auto opened_at = TRY(row.get_optional_text(14));
  r.day_end = TRY(row.get_text(15));
  r.void_count = static_cast<std::int64_t>(TRY(row.get_double(16)));
  r.id = r.z_number;
  r.report_number = std::to_string(r.z_number);
  r.business_date = r.generated_at.substr(0, 10);
  r.day_start = opened_at.value_or(r.generated_at);
  r.total_sales = r.total_net;
  if (r.payment_breakdown_json) {
    const auto payment = json::parse_json_value_text(*r.payment_breakdown_json);
    if (payment && payment->is_object()) {
      r.total_cash = number_under(*payment, "cash");
      r.total_card = number_under(*payment, "card");
    }
  }
  r.transaction_count = r.sale_count;
  r.created_at = r.generated_at;
  r.finalized_by = r.generated_by;
  return r;
}

}  // namespace

Result<ZReportRecord> db_generate_z_report(db::Database& db, std::string_view shift_id, std::string_view generated_by,
                                           std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto& c = *guard;
  // The number, the report row and the shift's final state go together: a
  // report is never stored without its shift being finalised.
  auto tx = TRY(db::Transaction::immediate(c));
  const auto generated_at = local_time_text(now);
  const auto z_number =
      TRY(db::query_row(c, "SELECT COALESCE(MAX(z_number), 0) + 1 FROM z_reports", {}, db::read_int64));
  const auto shift = TRY(read_snapshot(c, shift_id));
  if (shift.status == "closed_final")
    return std::unexpected(db::invalid_parameter_error("This shift already has a Z report"));

  const auto window_start = window_start_utc(shift.opened_at);
  const auto window_end = utc_time_text(now);
  const auto totals = TRY(z_report_tax_totals(c, window_start, window_end));
  const auto voids = TRY(voided_line_count(c, window_start, window_end));
  const auto tax_breakdown_json = json::to_text(totals.tax_breakdown);
  auto payment = json::Value::object({{"cash", db::cents_to_amount(shift.cash_cents)},
                                      {"card", db::cents_to_amount(shift.card_cents)},
                                      {"refunds", db::cents_to_amount(shift.refund_cents)}});
  const auto payment_json = json::json_value_to_text(payment);
  const double total = db::cents_to_amount(shift.cash_cents + shift.card_cents - shift.refund_cents);

  TRY(db::conn_execute(
      c,
      "INSERT INTO z_reports (z_number, shift_id, generated_at, generated_by, total_gross, total_net, total_tax, "
      "total_discount, total_refunds, total_voids, payment_breakdown_json, tax_breakdown_json, opening_float, "
      "closing_float, cash_variance, sale_count, finalized) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, 1)",
      {z_number, shift_id, generated_at, generated_by, total, db::cents_to_amount(totals.total_tax_cents),
       db::cents_to_amount(totals.total_discount_cents), db::cents_to_amount(shift.refund_cents), voids, payment_json,
       tax_breakdown_json, db::cents_to_amount(shift.opening_cents),
       db::cents_to_amount(shift.counted_cents.value_or(0)), db::cents_to_amount(shift.difference_cents.value_or(0)),
       totals.sale_count}));
  TRY(db::conn_execute(c,
                       "UPDATE register_shifts SET status = 'closed_final', closed_at = ?1, closed_by = ?2 "
                       "WHERE id = ?3",
                       {generated_at, generated_by, shift.row_id}));
  TRY(tx.commit());

  ZReportRecord r;
  r.z_number = z_number;
  r.shift_id = std::string(shift_id);
  r.generated_at = generated_at;
  r.total_net = total;
  r.total_tax = db::cents_to_amount(totals.total_tax_cents);
  r.total_discount = db::cents_to_amount(totals.total_discount_cents);
  r.tax_breakdown = totals.tax_breakdown;
  r.sale_count = totals.sale_count;
  r.payment_breakdown = std::move(payment);
  r.id = z_number;
  r.report_number = std::to_string(z_number);
  r.business_date = generated_at.substr(0, 10);
  r.day_start = shift.opened_at;
  r.day_end = generated_at;
  r.total_sales = total;
  r.total_cash = db::cents_to_amount(shift.cash_cents);
  r.total_card = db::cents_to_amount(shift.card_cents);
  r.total_refunds = db::cents_to_amount(shift.refund_cents);
  r.transaction_count = totals.sale_count;
  r.void_count = voids;
  r.created_at = generated_at;
  r.finalized_by = std::string(generated_by);
  return r;
}

Result<std::vector<ZReportListRecord>> db_list_z_reports(db::Database& db) {
  auto guard = TRY(db.conn());
  // One shift row per report: the finalised row the report closed, else the
  // newest row with its shift id, so a reused shift id never lists a report
  // twice.
  return db::query_rows(
      *guard,
      "SELECT z.z_number, z.shift_id, z.generated_at, z.generated_by, z.total_gross, z.total_net, z.total_tax, "
      "z.total_discount, z.total_refunds, z.payment_breakdown_json, z.opening_float, z.cash_variance, "
      "z.tax_breakdown_json, z.sale_count, rs.opened_at, COALESCE(rs.closed_at, z.generated_at), z.total_voids "
      "FROM z_reports z LEFT JOIN register_shifts rs ON rs.id = COALESCE("
      "(SELECT MAX(id) FROM register_shifts WHERE shift_id = z.shift_id AND status = 'closed_final' "
      "AND closed_at = z.generated_at), (SELECT MAX(id) FROM register_shifts WHERE shift_id = z.shift_id)) "
      "ORDER BY z.z_number DESC LIMIT 100",
      {}, read_z_report_row);
}

}  // namespace pos::register_shifts
