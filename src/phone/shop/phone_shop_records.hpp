// The loaders of the nine phone-shop record families. Each reads at most one
// row by its unique key on a connection the caller holds and answers the
// record (a JSON object, members in key order), none when there is no row, or
// the failure of the first column that does not read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/statement.hpp"
#include "json/value.hpp"

namespace pos::phone {

using MaybeRecord = Result<std::optional<json::Value>>;

MaybeRecord load_phone_shop_repair_extras(db::Connection& connection, std::string_view service_order_id);
MaybeRecord load_phone_shop_contract(db::Connection& connection, std::string_view contract_id);
MaybeRecord load_phone_shop_intake(db::Connection& connection, std::int64_t phone_register_id);
MaybeRecord load_phone_shop_loaner(db::Connection& connection, std::string_view loaner_id);
MaybeRecord load_phone_shop_technician(db::Connection& connection, std::string_view technician_id);
MaybeRecord load_phone_shop_parts_bom_preset(db::Connection& connection, std::string_view preset_id);
MaybeRecord load_phone_shop_multi_store_stock(db::Connection& connection, std::string_view barcode);
MaybeRecord load_phone_shop_appointment(db::Connection& connection, std::string_view appointment_id);
MaybeRecord load_phone_shop_supplier_rma(db::Connection& connection, std::string_view rma_id);

// The contract loader's select list and table without its key condition,
// for the page that reads its records in one statement.
std::string_view phone_shop_contract_select();

// The row readers behind the loaders, one row of the loader's statement each.
Result<json::Value> phone_shop_repair_extras_from_row(const db::Row& row);
Result<json::Value> phone_shop_contract_from_row(const db::Row& row);
Result<json::Value> query_phone_shop_appointment_row(const db::Row& row);
Result<json::Value> query_phone_shop_supplier_rma_row(const db::Row& row);

}  // namespace pos::phone
