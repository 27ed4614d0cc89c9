#include "phone/phone_registration_record.hpp"

#include "db/database.hpp"

namespace pos::phone {
namespace {

constexpr std::string_view kBaseColumns =
    "pr.id, pr.created_at, pr.purchase_date, pr.seller_name, pr.seller_phone, "
    "pr.seller_cin, pr.brand, pr.model, COALESCE(pr.model_number, ''), "
    "COALESCE(pr.imei, ''), COALESCE(pr.serial_number, ''), COALESCE(pr.color, ''), COALESCE(pr.os_version, ''), "
    "pr.storage_total_gb, pr.battery_health_percent, pr.connection_type, pr.source_device_id, "
    "CASE WHEN pr.purchase_price_cents IS NOT NULL OR pr.purchase_price IS NULL THEN pr.purchase_price_cents "
    "ELSE CAST(ROUND(pr.purchase_price * 100) AS INTEGER) END, "
    "pr.notes, pr.raw_info_json, pr.selling_price, pr.warranty_months, pr.condition, "
    "COALESCE(pr.frp_locked, 0), COALESCE(pr.icloud_locked, 0), COALESCE(pr.carrier_locked, 0), "
    "COALESCE(pr.esim_supported, 0), COALESCE(pr.is_refurbished, 0), "
    "COALESCE(pr.imei2, ''), COALESCE(pr.device_status, 'clear'), "
    "pr.status_reason, pr.status_updated_at, pr.status_updated_by";

// The possession columns, each a lookup on the cycles' (registration,
// cycle number) key.
constexpr std::string_view kPossessionColumns =
    "CASE WHEN EXISTS (SELECT 1 FROM phone_acquisition_cycles c "
    "WHERE c.phone_registration_id = pr.id AND c.status = 'in_stock') THEN 0 ELSE COALESCE(pr.is_sold, 0) END, "
    "CASE WHEN EXISTS (SELECT 1 FROM phone_acquisition_cycles c "
    "WHERE c.phone_registration_id = pr.id AND c.status = 'sold') "
    "THEN (SELECT c.sold_at FROM phone_acquisition_cycles c WHERE c.phone_registration_id = pr.id "
    "AND c.status = 'sold' ORDER BY c.cycle_number DESC LIMIT 1) ELSE pr.sold_at END, "
    "pr.product_barcode, "
    "(SELECT c.id FROM phone_acquisition_cycles c WHERE c.phone_registration_id = pr.id "
    "ORDER BY c.cycle_number DESC LIMIT 1), "
    "(SELECT MAX(c.cycle_number) FROM phone_acquisition_cycles c WHERE c.phone_registration_id = pr.id), "
    "(SELECT c.status FROM phone_acquisition_cycles c WHERE c.phone_registration_id = pr.id "
    "ORDER BY c.cycle_number DESC LIMIT 1), "
    "(SELECT COUNT(*) FROM phone_acquisition_cycles c WHERE c.phone_registration_id = pr.id)";

}  // namespace

const std::string& phone_registration_base_columns() {
  static const std::string columns(kBaseColumns);
  return columns;
}

const std::string& phone_registration_columns() {
  static const std::string columns = std::string(kBaseColumns) + ", " + std::string(kPossessionColumns);
  return columns;
}

const std::string& phone_registration_select() {
  static const std::string select = "SELECT " + phone_registration_columns() + " FROM phone_registrations pr";
  return select;
}

Result<PhoneRegistrationRecord> read_phone_registration_row(const db::Row& row) {
  PhoneRegistrationRecord r;
  r.id = TRY(row.get_int64(0));
  r.created_at = TRY(row.get_text(1));
  r.purchase_date = TRY(row.get_text(2));
  r.seller_name = TRY(row.get_text(3));
  r.seller_phone = TRY(row.get_text(4));
  r.seller_cin = TRY(row.get_text(5));
  r.brand = TRY(row.get_text(6));
  r.model = TRY(row.get_text(7));
  r.model_number = TRY(row.get_text(8));
  r.imei = TRY(row.get_text(9));
  r.serial_number = TRY(row.get_text(10));
  r.color = TRY(row.get_text(11));
  r.os_version = TRY(row.get_text(12));
  r.storage_total_gb = TRY(row.get_double(13));
  r.battery_health_percent = TRY(row.get_int32(14));
  r.connection_type = TRY(row.get_text(15));
  r.source_device_id = TRY(row.get_text(16));
  if (auto cents = TRY(row.get_optional_int64(17))) r.purchase_price = static_cast<double>(*cents) / 100.0;
  r.notes = TRY(row.get_optional_text(18));
  // Device facts that are not one object of strings are dropped, not fatal:
  // the rest of the registration stays readable.
  auto raw = TRY(row.get_text(19));
  if (auto facts = json::from_text<std::map<std::string, std::string>>(raw)) r.raw_info = std::move(*facts);
  r.selling_price = TRY(row.get_optional_double(20));
  r.warranty_months = TRY(row.get_optional_int32(21));
  r.condition = TRY(row.get_optional_text(22));
  r.frp_locked = TRY(row.get_int64(23));
  r.icloud_locked = TRY(row.get_int64(24));
  r.carrier_locked = TRY(row.get_int64(25));
  r.esim_supported = TRY(row.get_int64(26));
  r.is_refurbished = TRY(row.get_int64(27));
  r.imei2 = TRY(row.get_text(28));
  r.device_status = TRY(row.get_text(29));
  r.status_reason = TRY(row.get_optional_text(30));
  r.status_updated_at = TRY(row.get_optional_text(31));
  r.status_updated_by = TRY(row.get_optional_text(32));
  r.is_sold = TRY(row.get_int64(33));
  r.sold_at = TRY(row.get_optional_text(34));
  r.product_barcode = TRY(row.get_optional_text(35));
  r.current_cycle_id = TRY(row.get_optional_int64(36));
  r.current_cycle_number = TRY(row.get_optional_int64(37));
  r.current_cycle_status = TRY(row.get_optional_text(38));
  r.cycle_count = TRY(row.get_int64(39));
  return r;
}

Result<std::optional<PhoneRegistrationRecord>> load_phone_registration(db::Connection& connection,
                                                                        std::int64_t id) {
  static const std::string sql = phone_registration_select() + " WHERE pr.id = ?1";
  return db::query_optional_row(connection, sql, {id}, read_phone_registration_row);
}

Result<std::optional<PhoneRegistrationRecord>> get_phone_registration(const db::Database& database,
                                                                       std::int64_t id) {
  auto guard = TRY(database.conn());
  return load_phone_registration(*guard, id);
}

}  // namespace pos::phone
