// The phone shop's extras of a repair (service) order: diagnostics, photos,
// signatures, the technician and commission, spare parts, quality tier,
// warranty days and free-form blocks. One record per order, keyed by the
// order's id as decimal text; it moves no stock.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/shop/phone_shop_conventions.hpp"

namespace pos::phone {

// The record of the trimmed service order id (compared as text), or null.
Result<json::Value> db_phone_shop_repair_extras_get(db::Database& db, std::string_view service_order_id);

// Creates or rewrites the order's record: every data column is written from
// the record, so an update sends the whole record.
Result<json::Value> db_phone_shop_repair_extras_upsert(db::Database& db, const ShopUser& actor,
                                                       const ShopClock& clock, const json::Value& record,
                                                       std::optional<std::int64_t> expected_version);

Result<json::Value> db_phone_shop_repair_extras_list_page(db::Database& db, const PageRequest& page);

}  // namespace pos::phone
