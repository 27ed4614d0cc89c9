// Returns of items to suppliers under their return authorisation: a ledger
// of its own that moves no stock and posts no money.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/shop/phone_shop_conventions.hpp"

namespace pos::phone {

// A keyset page, newest change first.
Result<json::Value> db_phone_shop_supplier_rma_list_page(db::Database& db, const PageRequest& page);

Result<json::Value> db_phone_shop_supplier_rma_upsert(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                                      const json::Value& record,
                                                      std::optional<std::int64_t> expected_version);

Result<void> db_phone_shop_supplier_rma_delete(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                               std::string_view id, std::int64_t expected_version);

}  // namespace pos::phone
