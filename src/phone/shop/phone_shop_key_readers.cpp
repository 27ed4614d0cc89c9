#include "phone/shop/phone_shop_key_readers.hpp"

namespace pos::phone {

Result<std::string> read_phone_shop_contract_id_row(const db::Row& row) { return row.get_text(0); }
Result<std::string> read_phone_shop_loaner_id_row(const db::Row& row) { return row.get_text(0); }
Result<std::int64_t> read_phone_shop_intake_key_row(const db::Row& row) { return row.get_int64(0); }
Result<std::string> read_phone_shop_technician_id_row(const db::Row& row) { return row.get_text(0); }
Result<std::string> read_repair_extras_key_row(const db::Row& row) { return row.get_text(0); }
Result<std::string> read_multi_store_stock_id_row(const db::Row& row) { return row.get_text(0); }
Result<std::string> read_bom_preset_id_row(const db::Row& row) { return row.get_text(0); }
Result<std::string> read_supplier_rma_id_row(const db::Row& row) { return row.get_text(0); }
Result<std::string> read_appointment_id_row(const db::Row& row) { return row.get_text(0); }
Result<std::string> read_contract_id_row(const db::Row& row) { return row.get_text(0); }

Result<std::vector<std::string>> list_phone_shop_loaner_ids(db::Connection& connection) {
  return db::query_rows(connection,
                        "SELECT id FROM phone_shop_loaners ORDER BY in_use DESC, device_label COLLATE NOCASE, id", {},
                        read_phone_shop_loaner_id_row);
}

Result<std::vector<std::string>> list_phone_shop_technician_ids(db::Connection& connection) {
  return db::query_rows(connection,
                        "SELECT id FROM phone_shop_technicians ORDER BY active DESC, name COLLATE NOCASE, id", {},
                        read_phone_shop_technician_id_row);
}

Result<std::vector<std::string>> list_bom_preset_ids(db::Connection& connection) {
  return db::query_rows(
      connection,
      "SELECT id FROM phone_shop_parts_bom_presets ORDER BY brand COLLATE NOCASE, model COLLATE NOCASE, id", {},
      read_bom_preset_id_row);
}

Result<std::vector<std::string>> list_contract_ids_of_phone(db::Connection& connection,
                                                            std::int64_t phone_register_id) {
  return db::query_rows(connection,
                        "SELECT id FROM phone_shop_contracts WHERE phone_register_id=?1 "
                        "ORDER BY contract_version DESC, signed_at DESC, id DESC",
                        {phone_register_id}, read_contract_id_row);
}

Result<std::vector<ScheduledAppointment>> read_scheduled_appointments(db::Connection& connection,
                                                                      const std::optional<std::string>& own_id) {
  return db::query_rows(connection,
                        "SELECT id, scheduled_at FROM phone_shop_appointments WHERE status='scheduled' AND "
                        "(?1 IS NULL OR id!=?1)",
                        {own_id}, [](const db::Row& row) -> Result<ScheduledAppointment> {
                          return ScheduledAppointment{TRY(row.get_text(0)), TRY(row.get_text(1))};
                        });
}

Result<std::vector<std::int64_t>> read_purge_registration_ids(db::Connection& connection,
                                                              std::string_view identifier) {
  return db::query_rows(connection,
                        "SELECT id FROM phone_registrations WHERE imei = ?1 OR serial_number = ?1 OR seller_cin = ?1",
                        {identifier}, db::read_int64);
}

Result<RepairPartUsage> read_repair_part_usage_row(const db::Row& row) {
  RepairPartUsage usage;
  usage.id = TRY(row.get_int64(0));
  usage.barcode = TRY(row.get_text(1));
  usage.qty = TRY(row.get_double(2));
  usage.unit_cost_cents = TRY(row.get_optional_int64(3));
  usage.deducted_at = TRY(row.get_text(4));
  usage.deducted_by = TRY(row.get_optional_text(5));
  usage.reversed_at = TRY(row.get_optional_text(6));
  return usage;
}

Result<std::vector<RepairPartUsage>> list_repair_part_usage(db::Connection& connection,
                                                            std::int64_t service_order_id) {
  return db::query_rows(connection,
                        "SELECT id, barcode, qty, unit_cost_cents, deducted_at, deducted_by, reversed_at "
                        "FROM repair_parts_usage WHERE service_order_id = ?1 AND reversed_at IS NULL "
                        "ORDER BY deducted_at DESC, id DESC",
                        {service_order_id}, read_repair_part_usage_row);
}

Result<RepairPartReversal> read_repair_part_reversal_row(const db::Row& row) {
  return RepairPartReversal{TRY(row.get_int64(0)), TRY(row.get_text(1)), TRY(row.get_double(2))};
}

Result<std::vector<RepairPartReversal>> list_repair_part_reversals(db::Connection& connection,
                                                                   std::int64_t service_order_id) {
  return db::query_rows(connection,
                        "SELECT id, barcode, qty FROM repair_parts_usage WHERE service_order_id = ?1 AND "
                        "reversed_at IS NULL",
                        {service_order_id}, read_repair_part_reversal_row);
}

}  // namespace pos::phone
