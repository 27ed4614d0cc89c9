// Other stores' stock of a barcode: one record per barcode holding the
// page's list of per-store entries, replaced whole by each set. It is for
// reading only; the shop's own stock never moves here.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/shop/phone_shop_conventions.hpp"

namespace pos::phone {

// The record of the trimmed barcode, or null.
Result<json::Value> db_phone_shop_multi_store_stock_get(db::Database& db, std::string_view barcode);

// Creates the barcode's record or replaces its entries (an array) under the version.
Result<json::Value> db_phone_shop_multi_store_stock_set(db::Database& db, const ShopUser& actor,
                                                        const ShopClock& clock, std::string_view barcode,
                                                        const json::Value& entries,
                                                        std::optional<std::int64_t> expected_version);

Result<json::Value> db_phone_shop_multi_store_stock_list_page(db::Database& db, const PageRequest& page);

}  // namespace pos::phone
