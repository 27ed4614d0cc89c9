// The shop's technicians: name, default commission and an active flag. A
// technician is never deleted, only deactivated.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/shop/phone_shop_conventions.hpp"

namespace pos::phone {

// Every technician: active ones first, then by name (ASCII case ignored), ties by id.
Result<json::Array> db_phone_shop_technicians_list(db::Database& db);

// Creates or updates one technician from the page's record (id, name,
// default_commission_pct, active); every field is written on update.
Result<json::Value> db_phone_shop_technician_upsert(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                                    const json::Value& record,
                                                    std::optional<std::int64_t> expected_version);

// Clears the active flag (again, if it is clear already) under the version.
Result<json::Value> db_phone_shop_technician_deactivate(db::Database& db, const ShopUser& actor,
                                                        const ShopClock& clock, std::string_view id,
                                                        std::int64_t expected_version);

}  // namespace pos::phone
