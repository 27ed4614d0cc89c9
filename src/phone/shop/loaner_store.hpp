// Loaner devices the shop lends while a customer's phone is in repair: who
// has one or which service order it serves, when it went out and is due, the
// late fee and the deposit with its fate. Fees and deposits are recorded
// here only; nothing is charged or paid out.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/shop/phone_shop_conventions.hpp"

namespace pos::phone {

// Every loaner: those lent out first, then by device label (ASCII case ignored), ties by id.
Result<json::Array> db_phone_shop_loaners_list(db::Database& db);

Result<json::Value> db_phone_shop_loaner_upsert(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                                const json::Value& record,
                                                std::optional<std::int64_t> expected_version);

Result<void> db_phone_shop_loaner_delete(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                         std::string_view id, std::int64_t expected_version);

}  // namespace pos::phone
