// The single questions the phone-shop record commands ask the database: does
// a row exist, what is its version, which other loaner holds an IMEI, which
// contract of a phone is the latest. Each answers the typed values of the
// first row, none when there is no row, or the database failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::phone {

struct IdVersion {
  std::string id;
  std::int64_t version = 0;
};

struct ContractVoidState {
  std::int64_t version = 0;
  std::optional<std::string> voided_at;
  std::optional<std::string> archived_at;
};

Result<bool> exists_phone_shop_contract(db::Connection& connection, std::string_view contract_id);
Result<bool> exists_phone_shop_multi_store_stock(db::Connection& connection, std::string_view barcode);
Result<bool> exists_phone_shop_intake(db::Connection& connection, std::int64_t phone_register_id);
Result<bool> exists_phone_shop_repair_extras(db::Connection& connection, std::string_view service_order_id);
Result<bool> exists_phone_shop_loaner(db::Connection& connection, std::string_view loaner_id);
Result<bool> exists_service_order(db::Connection& connection, std::int64_t service_order_id);

Result<std::optional<std::string>> select_other_loaner_with_imei(db::Connection& connection, std::string_view imei,
                                                                 const std::optional<std::string>& own_id);
Result<std::optional<std::string>> select_other_active_loaner_for_service_order(
    db::Connection& connection, std::string_view service_order_id, const std::optional<std::string>& own_id);

Result<std::optional<std::int64_t>> select_phone_shop_loaners_version(db::Connection& connection, std::string_view id);
Result<std::optional<std::int64_t>> select_phone_shop_parts_bom_presets_version(db::Connection& connection,
                                                                                std::string_view id);
Result<std::optional<std::int64_t>> select_phone_shop_appointments_version(db::Connection& connection,
                                                                           std::string_view id);
Result<std::optional<std::int64_t>> select_phone_shop_supplier_rma_records_version(db::Connection& connection,
                                                                                   std::string_view id);
Result<std::optional<ContractVoidState>> select_phone_shop_contracts_void_state(db::Connection& connection,
                                                                               std::string_view contract_id);

Result<std::optional<IdVersion>> select_phone_shop_intakes_id_version(db::Connection& connection,
                                                                      std::int64_t phone_register_id);
Result<std::optional<IdVersion>> select_phone_shop_multi_store_stock_id_version(db::Connection& connection,
                                                                                std::string_view barcode);
Result<std::optional<IdVersion>> select_phone_shop_appointments_id_version(db::Connection& connection,
                                                                           std::string_view id);
Result<std::optional<IdVersion>> select_phone_shop_technicians_id_version(db::Connection& connection,
                                                                          std::string_view id);
Result<std::optional<IdVersion>> select_phone_shop_parts_bom_presets_id_version(db::Connection& connection,
                                                                                std::string_view id);
Result<std::optional<IdVersion>> select_phone_shop_supplier_rma_records_id_version(db::Connection& connection,
                                                                                   std::string_view id);
Result<std::optional<IdVersion>> select_phone_shop_loaners_id_version(db::Connection& connection,
                                                                      std::string_view id);
Result<std::optional<IdVersion>> select_phone_shop_repair_extras_id_version(db::Connection& connection,
                                                                            std::string_view service_order_id);

// 1 for a phone without contracts, else the highest contract number + 1.
Result<std::int64_t> next_phone_shop_contract_version(db::Connection& connection, std::int64_t phone_register_id);
Result<std::optional<std::string>> select_latest_live_phone_shop_contract_id(db::Connection& connection,
                                                                             std::int64_t phone_register_id);
Result<std::optional<std::string>> select_phone_shop_blob_path_by_sha256(db::Connection& connection,
                                                                         std::string_view sha256_hex);
Result<std::optional<std::string>> select_phone_shop_multi_store_stock_barcode(db::Connection& connection,
                                                                               std::string_view id);
Result<std::optional<std::int64_t>> select_products_id_by_barcode(db::Connection& connection,
                                                                  std::string_view barcode);
// Stock on hand within 32 bits (a larger value fails the read).
Result<std::optional<std::int32_t>> select_products_stock_quantity_by_barcode(db::Connection& connection,
                                                                              std::string_view barcode);

}  // namespace pos::phone
