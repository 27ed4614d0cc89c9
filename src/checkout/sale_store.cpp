#include "checkout/sale_store.hpp"

#include "catalog/product_row.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "json/json.hpp"

namespace pos::checkout {

Result<std::optional<std::int64_t>> find_sale_by_request_id(db::Connection& connection, std::string_view request_id) {
  return db::query_optional_row(connection, "SELECT id FROM sales WHERE request_id = ?1", {request_id}, db::read_int64);
}

Result<std::int64_t> insert_sale_row(db::Connection& connection, const SaleRequest& request, const SaleFigures& f,
                                     const SettledPayment& payment) {
  // An empty request id is no key: stored as NULL, so two such sales do not
  // collide on the unique index.
  std::optional<std::string> request_id = request.request_id;
  if (request_id && request_id->empty()) request_id.reset();
  const std::string discount_type = request.discount_type.value_or("none");
  TRY(db::conn_execute(
      connection,
      "INSERT INTO sales (device_id, total_amount, total_amount_cents, items_count, cashier_id, payment_method, "
      "payment_status, discount_amount, discount_amount_cents, discount_type, tax_amount, tax_amount_cents, "
      "amount_received, amount_received_cents, change_given, change_given_cents, subtotal, subtotal_cents, tip_amount, "
      "tip_amount_cents, request_id, patient_id, mutuelle_id, mutuelle_card_number, mutuelle_coverage_cents, "
      "patient_copay_cents, pharmacist_id, pharmacist_license_number, trade_in_amount, trade_in_amount_cents, "
      "customer_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'paid', ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
      "?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30)",
      {request.device_id, db::cents_to_amount(f.total_cents), f.total_cents, f.items_count, request.cashier_id,
       payment.method, request.discount_amount.value_or(0.0), f.discount_cents, discount_type,
       request.tax_amount.value_or(0.0), f.tax_cents, payment.amount_received, payment.amount_received_cents,
       payment.change_given, payment.change_given_cents, db::cents_to_amount(f.subtotal_cents), f.subtotal_cents,
       request.tip_amount.value_or(0.0), f.tip_cents, request_id, request.patient_id, request.mutuelle_id,
       request.mutuelle_card_number, f.coverage_cents, f.copay_cents, request.pharmacist_id,
       request.pharmacist_license_number, db::cents_to_amount(f.trade_in_cents), f.trade_in_cents,
       request.customer_id}));
  return db::last_insert_rowid(connection);
}

std::optional<std::string> join_list_to_text(const std::vector<std::string>& texts) {
  if (texts.empty()) return std::nullopt;
  return json::to_text(texts);
}

Result<std::int64_t> insert_sale_line(db::Connection& connection, std::int64_t sale_id, const SaleItem& line) {
  const auto serials = line.serials ? join_list_to_text(*line.serials) : std::nullopt;
  TRY(db::conn_execute(
      connection,
        "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, unit_price_cents, "
        "subtotal, subtotal_cents, cost_price_cents_at_sale, imei, serial_number, warranty_months, condition_snapshot, "
        "phone_registration_id, serials, variant_id, batch_id, dispensed_by, mutuelle_coverage_percent) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, " POS_FROZEN_LINE_COST_CENTS_SQL
        ", ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)",
      {sale_id, line.product_id, line.barcode, line.product_name, line.quantity, line.unit_price,
       db::amount_to_cents(line.unit_price), line.subtotal, db::amount_to_cents(line.subtotal), line.imei,
       line.serial_number, line.warranty_months, line.condition_snapshot, line.phone_registration_id, serials,
       line.variant_id, line.batch_id, line.dispensed_by, line.mutuelle_coverage_percent}));
  return db::last_insert_rowid(connection);
}

}  // namespace pos::checkout
