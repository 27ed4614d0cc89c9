#include "phone/shop/phone_shop_lookups.hpp"

#include "db/statement.hpp"

namespace pos::phone {
namespace {

Result<bool> exists(db::Connection& connection, std::string_view sql, db::Param key) {
  auto row = TRY(db::query_optional_row(connection, sql, {key}, db::read_int64));
  return row.has_value();
}

Result<std::optional<std::int64_t>> version_of(db::Connection& connection, std::string_view sql,
                                               std::string_view id) {
  return db::query_optional_row(connection, sql, {id}, db::read_int64);
}

Result<IdVersion> read_id_version(const db::Row& row) {
  return IdVersion{TRY(row.get_text(0)), TRY(row.get_int64(1))};
}

Result<std::optional<IdVersion>> id_version_of(db::Connection& connection, std::string_view sql, db::Param key) {
  return db::query_optional_row(connection, sql, {key}, read_id_version);
}

// A statement prepared afresh for the call, for the lookups that are not
// worth a place in the statement cache.
Result<std::optional<IdVersion>> id_version_fresh(db::Connection& connection, std::string_view sql,
                                                  std::string_view id) {
  auto statement = TRY(db::conn_prepare(connection, sql));
  db::Param params[] = {id};
  auto row = db::query_row(statement, params, read_id_version);
  if (row) return std::optional<IdVersion>(std::move(*row));
  if (db::is_no_rows(row.error())) return std::optional<IdVersion>();
  return std::unexpected(row.error());
}

}  // namespace

Result<bool> exists_phone_shop_contract(db::Connection& connection, std::string_view contract_id) {
  return exists(connection, "SELECT 1 FROM phone_shop_contracts WHERE id=?1", contract_id);
}
Result<bool> exists_phone_shop_multi_store_stock(db::Connection& connection, std::string_view barcode) {
  return exists(connection, "SELECT 1 FROM phone_shop_multi_store_stock WHERE barcode=?1", barcode);
}
Result<bool> exists_phone_shop_intake(db::Connection& connection, std::int64_t phone_register_id) {
  return exists(connection, "SELECT 1 FROM phone_shop_intakes WHERE phone_register_id=?1", phone_register_id);
}
Result<bool> exists_phone_shop_repair_extras(db::Connection& connection, std::string_view service_order_id) {
  return exists(connection, "SELECT 1 FROM phone_shop_repair_extras WHERE service_order_id=?1", service_order_id);
}
Result<bool> exists_phone_shop_loaner(db::Connection& connection, std::string_view loaner_id) {
  return exists(connection, "SELECT 1 FROM phone_shop_loaners WHERE id=?1", loaner_id);
}
Result<bool> exists_service_order(db::Connection& connection, std::int64_t service_order_id) {
  return exists(connection, "SELECT 1 FROM service_orders WHERE id=?1 LIMIT 1", service_order_id);
}

Result<std::optional<std::string>> select_other_loaner_with_imei(db::Connection& connection, std::string_view imei,
                                                                 const std::optional<std::string>& own_id) {
  return db::query_optional_row(
      connection, "SELECT id FROM phone_shop_loaners WHERE lower(trim(imei))=lower(?1) AND (?2 IS NULL OR id!=?2) LIMIT 1",
      {imei, own_id}, db::read_text);
}

Result<std::optional<std::string>> select_other_active_loaner_for_service_order(
    db::Connection& connection, std::string_view service_order_id, const std::optional<std::string>& own_id) {
  return db::query_optional_row(connection,
                                "SELECT id FROM phone_shop_loaners WHERE in_use=1 AND service_order_id=?1 AND "
                                "(?2 IS NULL OR id!=?2) LIMIT 1",
                                {service_order_id, own_id}, db::read_text);
}

Result<std::optional<std::int64_t>> select_phone_shop_loaners_version(db::Connection& connection, std::string_view id) {
  return version_of(connection, "SELECT version FROM phone_shop_loaners WHERE id=?1", id);
}
Result<std::optional<std::int64_t>> select_phone_shop_parts_bom_presets_version(db::Connection& connection,
                                                                                std::string_view id) {
  return version_of(connection, "SELECT version FROM phone_shop_parts_bom_presets WHERE id=?1", id);
}
Result<std::optional<std::int64_t>> select_phone_shop_appointments_version(db::Connection& connection,
                                                                           std::string_view id) {
  return version_of(connection, "SELECT version FROM phone_shop_appointments WHERE id=?1", id);
}
Result<std::optional<std::int64_t>> select_phone_shop_supplier_rma_records_version(db::Connection& connection,
                                                                                   std::string_view id) {
  return version_of(connection, "SELECT version FROM phone_shop_supplier_rma_records WHERE id=?1", id);
}

Result<std::optional<ContractVoidState>> select_phone_shop_contracts_void_state(db::Connection& connection,
                                                                               std::string_view contract_id) {
  return db::query_optional_row(connection, "SELECT version, voided_at, archived_at FROM phone_shop_contracts WHERE id=?1",
                                {contract_id}, [](const db::Row& row) -> Result<ContractVoidState> {
                                  return ContractVoidState{TRY(row.get_int64(0)), TRY(row.get_optional_text(1)),
                                                           TRY(row.get_optional_text(2))};
                                });
}

Result<std::optional<IdVersion>> select_phone_shop_intakes_id_version(db::Connection& connection,
                                                                      std::int64_t phone_register_id) {
  return id_version_of(connection, "SELECT id,version FROM phone_shop_intakes WHERE phone_register_id=?1",
                       phone_register_id);
}
Result<std::optional<IdVersion>> select_phone_shop_multi_store_stock_id_version(db::Connection& connection,
                                                                                std::string_view barcode) {
  return id_version_of(connection, "SELECT id,version FROM phone_shop_multi_store_stock WHERE barcode=?1", barcode);
}
Result<std::optional<IdVersion>> select_phone_shop_appointments_id_version(db::Connection& connection,
                                                                           std::string_view id) {
  return id_version_fresh(connection, "SELECT id,version FROM phone_shop_appointments WHERE id=?1", id);
}
Result<std::optional<IdVersion>> select_phone_shop_technicians_id_version(db::Connection& connection,
                                                                          std::string_view id) {
  return id_version_fresh(connection, "SELECT id,version FROM phone_shop_technicians WHERE id=?1", id);
}
Result<std::optional<IdVersion>> select_phone_shop_parts_bom_presets_id_version(db::Connection& connection,
                                                                                std::string_view id) {
  return id_version_fresh(connection, "SELECT id,version FROM phone_shop_parts_bom_presets WHERE id=?1", id);
}
Result<std::optional<IdVersion>> select_phone_shop_supplier_rma_records_id_version(db::Connection& connection,
                                                                                   std::string_view id) {
  return id_version_fresh(connection, "SELECT id,version FROM phone_shop_supplier_rma_records WHERE id=?1", id);
}
Result<std::optional<IdVersion>> select_phone_shop_loaners_id_version(db::Connection& connection,
                                                                      std::string_view id) {
  return id_version_of(connection, "SELECT id,version FROM phone_shop_loaners WHERE id=?1", id);
}
Result<std::optional<IdVersion>> select_phone_shop_repair_extras_id_version(db::Connection& connection,
                                                                            std::string_view service_order_id) {
  return id_version_of(connection, "SELECT id,version FROM phone_shop_repair_extras WHERE service_order_id=?1",
                       service_order_id);
}

Result<std::int64_t> next_phone_shop_contract_version(db::Connection& connection, std::int64_t phone_register_id) {
  auto statement = TRY(db::conn_prepare(
      connection, "SELECT COALESCE(MAX(contract_version),0)+1 FROM phone_shop_contracts WHERE phone_register_id=?1"));
  db::Param params[] = {phone_register_id};
  return db::query_row(statement, params, db::read_int64);
}

Result<std::optional<std::string>> select_latest_live_phone_shop_contract_id(db::Connection& connection,
                                                                             std::int64_t phone_register_id) {
  return db::query_optional_row(connection,
                                "SELECT id FROM phone_shop_contracts WHERE phone_register_id=?1 AND voided_at IS NULL "
                                "AND archived_at IS NULL ORDER BY contract_version DESC, signed_at DESC, id DESC LIMIT 1",
                                {phone_register_id}, db::read_text);
}

Result<std::optional<std::string>> select_phone_shop_blob_path_by_sha256(db::Connection& connection,
                                                                         std::string_view sha256_hex) {
  return db::query_optional_row(connection,
                                "SELECT path FROM phone_shop_blob_meta WHERE sha256=?1 ORDER BY created_at DESC LIMIT 1",
                                {sha256_hex}, db::read_text);
}

Result<std::optional<std::string>> select_phone_shop_multi_store_stock_barcode(db::Connection& connection,
                                                                               std::string_view id) {
  return db::query_optional_row(connection, "SELECT barcode FROM phone_shop_multi_store_stock WHERE id=?1", {id},
                                db::read_text);
}

Result<std::optional<std::int64_t>> select_products_id_by_barcode(db::Connection& connection,
                                                                  std::string_view barcode) {
  return db::query_optional_row(connection, "SELECT id FROM products WHERE barcode = ?1", {barcode}, db::read_int64);
}

Result<std::optional<std::int32_t>> select_products_stock_quantity_by_barcode(db::Connection& connection,
                                                                              std::string_view barcode) {
  return db::query_optional_row(connection, "SELECT stock_quantity FROM products WHERE barcode = ?1", {barcode},
                                [](const db::Row& row) { return row.get_int32(0); });
}

}  // namespace pos::phone
