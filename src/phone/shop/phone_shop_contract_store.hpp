// Purchase contracts of phones bought from the public: saved once, numbered
// per phone, then only voided or archived. The terminal dispatcher calls the
// same operations with its own actor.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/shop/phone_shop_conventions.hpp"

namespace pos::phone {

// The languages a contract may be written in.
bool is_contract_language(std::string_view language);
// True when the HTML holds a script, a javascript: address, an iframe, object
// or embed element, or an on…= event attribute.
bool has_active_html_content(std::string_view html);

Result<json::Value> db_phone_shop_contract_save(db::Database& db, const ShopClock& clock, const ShopUser& user,
                                                const json::Value& record);
Result<json::Value> db_phone_shop_contract_void(db::Database& db, const ShopClock& clock, const ShopUser& user,
                                                std::string_view contract_id, std::string_view reason,
                                                std::int64_t expected_version);
Result<json::Value> db_phone_shop_contract_archive(db::Database& db, const ShopClock& clock, const ShopUser& user,
                                                   std::string_view contract_id, std::string_view reason,
                                                   std::int64_t expected_version);
// The phone's latest active contract, or JSON null.
Result<json::Value> db_phone_shop_contract_get_latest(db::Database& db, std::int64_t phone_register_id);
// Every contract of the phone, voided and archived ones included.
Result<json::Value> db_phone_shop_contracts_list_by_phone(db::Database& db, std::int64_t phone_register_id);
Result<json::Value> db_phone_shop_contracts_list_page(db::Database& db, const PageRequest& page);

}  // namespace pos::phone
