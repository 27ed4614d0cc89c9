// The appointment book: drop-offs, pickups and consultations at a time, with
// a status. Two scheduled appointments stand at least 30 minutes apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/shop/phone_shop_conventions.hpp"

namespace pos::phone {

Result<json::Value> db_phone_shop_appointment_upsert(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                                     const json::Value& record,
                                                     std::optional<std::int64_t> expected_version);

Result<void> db_phone_shop_appointment_delete(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                              std::string_view id, std::int64_t expected_version);

// A keyset page, newest change first, of one status when `status` is given.
Result<json::Value> db_phone_shop_appointments_list_page(db::Database& db, const PageRequest& page,
                                                         const std::optional<std::string>& status);

}  // namespace pos::phone
