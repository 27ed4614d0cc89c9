// The state a phone arrived in (grade, notes, accessories, photo references):
// at most one intake per phone register entry, found by that entry's id.
#pragma once

#include <cstdint>
#include <optional>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/shop/phone_shop_conventions.hpp"

namespace pos::phone {

// The intake of a phone, or JSON null.
Result<json::Value> db_phone_shop_intake_get(db::Database& db, std::int64_t phone_register_id);
// Inserts the phone's intake or replaces it whole under the expected version.
Result<json::Value> db_phone_shop_intake_upsert(db::Database& db, const ShopClock& clock, const ShopUser& user,
                                                const json::Value& record,
                                                std::optional<std::int64_t> expected_version);
Result<void> db_phone_shop_intake_delete(db::Database& db, const ShopClock& clock, const ShopUser& user,
                                         std::int64_t phone_register_id, std::int64_t expected_version);
Result<json::Value> db_phone_shop_intake_list_page(db::Database& db, const PageRequest& page);

}  // namespace pos::phone
