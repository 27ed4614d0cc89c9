// One-row queries that operations of several subsystems share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::db {

struct PhoneBrandModelSeller {
  std::string brand;        // "" when NULL
  std::string model;        // "" when NULL
  std::string seller_name;  // "" when NULL
};

// Of the phone registration `registration_id`; "Query returned no rows" when
// there is none.
Result<PhoneBrandModelSeller> select_phone_brand_model_seller(Connection& connection, std::int64_t registration_id);

// The cost in cents of the product with `barcode`: none when the cost is
// NULL, "Query returned no rows" when no product has the barcode.
Result<std::optional<std::int64_t>> select_products_cost_price_cents(Connection& connection, std::string_view barcode);

}  // namespace pos::db
