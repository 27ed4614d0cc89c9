// Registering an item of the electronics register, optionally with the
// catalogue product it will be sold under, safe to repeat under a key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::electronics {

inline constexpr std::string_view kCreateCommandText = "electronics_register.create_with_product";

// Registers the item `device` describes and answers its record; a product is
// created with it unless `product` is none or its "create" is false. A key
// (trimmed; blank is none) makes a repeat answer the first run's record.
Result<json::Value> db_electronics_register_create(db::Database& database, const json::Value& device,
                                                   const std::optional<json::Value>& product,
                                                   const std::optional<std::string>& idempotency_key,
                                                   std::int64_t user_id, std::string_view user_name);

// "ELC-" + Unix seconds + "-" + the milliseconds of the second as four digits.
std::string generated_electronics_barcode();

}  // namespace pos::electronics
