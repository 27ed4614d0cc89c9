#include "sales/sale_rows.hpp"

#include "db/row_reading.hpp"

namespace pos::sales {
namespace {

using db::cents_to_amount;
using db::drop_failure;

std::optional<double> optional_amount(std::optional<std::int64_t> cents) {
  if (!cents) return std::nullopt;
  return cents_to_amount(*cents);
}

// An amount whose failed read leaves it absent rather than failing the row.
std::optional<double> amount_or_absent(const db::Row& row, int index) {
  return optional_amount(drop_failure(row.get_int64(index)));
}

// Columns 5 to 17, the same in both sale select lists.
Result<void> read_sale_tail(const db::Row& row, SaleRecord& sale) {
  sale.payment_method = TRY(row.get_optional_text(5));
  sale.discount_amount = amount_or_absent(row, 6);
  sale.discount_type = TRY(row.get_optional_text(7));
  sale.tax_amount = amount_or_absent(row, 8);
  sale.amount_received = optional_amount(TRY(row.get_optional_int64(9)));
  sale.change_given = amount_or_absent(row, 10);
  sale.subtotal = optional_amount(TRY(row.get_optional_int64(11)));
  sale.tip_amount = amount_or_absent(row, 12);
  sale.customer_id = TRY(row.get_optional_text(13));
  sale.customer_name = TRY(row.get_optional_text(14));
  sale.supplier_id = TRY(row.get_optional_int64(15));
  sale.supplier_name = TRY(row.get_optional_text(16));
  sale.included_tax_amount = optional_amount(TRY(row.get_optional_int64(17)));
  return {};
}

// The schema lets `timestamp` be NULL; such a row is still listed.
Result<std::string> read_timestamp(const db::Row& row, int index) {
  return TRY(row.get_optional_text(index)).value_or(std::string());
}

}  // namespace

Result<SaleRecord> read_sale_page_row(const db::Row& row) {
  SaleRecord sale;
  sale.id = TRY(row.get_optional_int64(0));
  sale.total_amount = cents_to_amount(TRY(row.get_int64(1)));
  sale.timestamp = TRY(read_timestamp(row, 2));
  sale.items_count = TRY(row.get_int32(3));
  sale.device_id = TRY(row.get_text(4));
  TRY(read_sale_tail(row, sale));
  return sale;
}

Result<SaleRecord> read_sale_full_row(const db::Row& row) {
  SaleRecord sale;
  sale.id = TRY(row.get_int64(0));
  sale.timestamp = TRY(read_timestamp(row, 1));
  sale.device_id = TRY(row.get_text(2));
  sale.total_amount = cents_to_amount(TRY(row.get_int64(3)));
  sale.items_count = TRY(row.get_int32(4));
  TRY(read_sale_tail(row, sale));
  return sale;
}

Result<checkout::SaleItem> read_sale_item_snapshot_row(const db::Row& row) {
  checkout::SaleItem item;
  item.id = TRY(row.get_int64(0));
  item.sale_id = TRY(row.get_int64(1));
  item.product_id = TRY(row.get_int64(2));
  item.barcode = TRY(row.get_text(3));
  item.product_name = TRY(row.get_text(4));
  item.quantity = TRY(row.get_int32(5));
  item.unit_price = cents_to_amount(TRY(row.get_int64(6)));
  item.subtotal = cents_to_amount(TRY(row.get_int64(7)));
  return item;
}

Result<checkout::SaleItem> read_sale_item_row(const db::Row& row) {
  auto item = TRY(read_sale_item_snapshot_row(row));
  item.imei = TRY(row.get_optional_text(8));
  item.serial_number = TRY(row.get_optional_text(9));
  item.warranty_months = TRY(row.get_optional_int32(10));
  item.condition_snapshot = TRY(row.get_optional_text(11));
  item.phone_registration_id = TRY(row.get_optional_int64(12));
  item.variant_id = TRY(row.get_optional_int64(13));
  item.variant_size = TRY(row.get_optional_text(14));
  item.variant_color = TRY(row.get_optional_text(15));
  item.batch_id = TRY(row.get_optional_text(16));
  item.dispensed_by = TRY(row.get_optional_text(17));
  item.device_status = TRY(row.get_optional_text(18));
  return item;
}

Result<SaleBrief> read_sale_brief_row(const db::Row& row) {
  SaleBrief sale;
  sale.sale_id = TRY(row.get_int64(0));
  sale.timestamp = TRY(read_timestamp(row, 1));
  sale.total_amount = cents_to_amount(TRY(row.get_int64(2)));
  sale.items_count = TRY(row.get_int32(3));
  sale.payment_method = TRY(row.get_optional_text(4));
  sale.discount_amount = amount_or_absent(row, 5);
  return sale;
}

Result<SaleLineBrief> read_sale_line_brief_row(const db::Row& row) {
  SaleLineBrief line;
  line.product_name = TRY(row.get_text(0));
  line.quantity = TRY(row.get_int32(1));
  line.unit_price = cents_to_amount(TRY(row.get_int64(2)));
  line.subtotal = cents_to_amount(TRY(row.get_int64(3)));
  return line;
}

Result<checkout::SaleTaxSnapshot> read_sale_tax_summary_row(const db::Row& row) {
  checkout::SaleTaxSnapshot snapshot;
  snapshot.enabled = TRY(row.get_bool(0));
  snapshot.jurisdiction_code = TRY(row.get_text(1));
  snapshot.tax_id_number = TRY(row.get_text(2));
  snapshot.tax_id_label = TRY(row.get_text(3));
  snapshot.subtotal_before_tax_cents = TRY(row.get_int64(4));
  snapshot.included_tax_cents = TRY(row.get_int64(5));
  snapshot.added_tax_cents = TRY(row.get_int64(6));
  snapshot.fiscal_charge_cents = TRY(row.get_int64(7));
  snapshot.total_tax_cents = TRY(row.get_int64(8));
  return snapshot;
}

Result<checkout::SaleTaxLineSnapshot> read_sale_tax_line_row(const db::Row& row) {
  checkout::SaleTaxLineSnapshot line;
  line.tax_rate_id = TRY(row.get_text(0));
  line.name = TRY(row.get_text(1));
  line.rate = TRY(row.get_double(2));
  line.taxable_amount_cents = TRY(row.get_int64(3));
  line.tax_amount_cents = TRY(row.get_int64(4));
  line.inclusive = TRY(row.get_bool(5));
  line.kind = TRY(row.get_text(6));
  return line;
}

}  // namespace pos::sales
