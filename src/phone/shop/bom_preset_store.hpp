// Parts presets: the parts a repair of one brand and model usually needs,
// kept for the page to fill a repair's parts from. The parts list is the
// page's own shape; it is stored and answered as given.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/shop/phone_shop_conventions.hpp"

namespace pos::phone {

// Every preset by brand, then model (ASCII case ignored), ties by id.
Result<json::Array> db_phone_shop_parts_bom_list(db::Database& db);

Result<json::Value> db_phone_shop_parts_bom_upsert(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                                   const json::Value& record,
                                                   std::optional<std::int64_t> expected_version);

Result<void> db_phone_shop_parts_bom_delete(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                            std::string_view id, std::int64_t expected_version);

}  // namespace pos::phone
