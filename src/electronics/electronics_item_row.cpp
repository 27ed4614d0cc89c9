#include "electronics/electronics_item_row.hpp"

namespace pos::electronics {
namespace {

std::optional<double> units_of(std::optional<std::int64_t> cents) {
  if (!cents) return std::nullopt;
  return static_cast<double>(*cents) / 100.0;
}

}  // namespace

Result<ElectronicsRecord> read_electronics_record_row(const db::Row& row) {
  ElectronicsRecord r;
  r.id = TRY(row.get_int64(0));
  r.created_at = TRY(row.get_optional_text(1));
  r.updated_at = TRY(row.get_optional_text(2));
  r.device_type = TRY(row.get_text(3));
  r.brand = TRY(row.get_text(4));
  r.model = TRY(row.get_text(5));
  r.serial_number = TRY(row.get_text(6));
  r.imei = TRY(row.get_text(7));
  r.imei2 = TRY(row.get_text(8));
  r.mac_address = TRY(row.get_text(9));
  r.condition = TRY(row.get_text(10));
  r.lifecycle_status = TRY(row.get_text(11));
  r.supplier_name = TRY(row.get_text(12));
  r.seller_name = TRY(row.get_text(13));
  r.seller_phone = TRY(row.get_optional_text(14));
  r.seller_cin = TRY(row.get_optional_text(15));
  r.customer_id = TRY(row.get_optional_int64(16));
  r.supplier_id = TRY(row.get_optional_int64(17));
  r.purchase_price = units_of(TRY(row.get_optional_int64(18)));
  r.selling_price = units_of(TRY(row.get_optional_int64(19)));
  r.warranty_months = TRY(row.get_optional_int64(20));
  r.product_barcode = TRY(row.get_text(21));
  r.listed_at = TRY(row.get_optional_text(22));
  r.sold_at = TRY(row.get_optional_text(23));
  r.returned_at = TRY(row.get_optional_text(24));
  r.notes = TRY(row.get_text(25));
  r.deleted_at = TRY(row.get_optional_text(26));
  r.deleted_by = TRY(row.get_optional_text(27));
  r.deleted_reason = TRY(row.get_optional_text(28));
  r.version = TRY(row.get_int64(29));
  r.serial_norm = TRY(row.get_optional_text(30));
  r.imei_norm = TRY(row.get_optional_text(31));
  r.imei2_norm = TRY(row.get_optional_text(32));
  r.mac_norm = TRY(row.get_optional_text(33));
  r.created_by_id = TRY(row.get_optional_text(34));
  r.created_by_name = TRY(row.get_optional_text(35));
  r.updated_by_id = TRY(row.get_optional_text(36));
  r.updated_by_name = TRY(row.get_optional_text(37));
  r.source_po_id = TRY(row.get_optional_text(38));
  return r;
}

Result<std::optional<ElectronicsRecord>> fetch_electronics_record(db::Connection& connection, std::int64_t id) {
  return db::query_optional_row(connection, POS_ELECTRONICS_RECORD_SELECT_SQL "FROM electronics_register WHERE id=?1",
                                {id}, read_electronics_record_row);
}

json::Value electronics_record_value(const ElectronicsRecord& record) { return json::to_value(record); }

}  // namespace pos::electronics
