// What a paid sale does to its customer: the sale is attached once and the
// customer's totals grow. Loyalty points are not awarded here yet.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::customers {

// Inside the sale's transaction. Refusals: "CUSTOMER_NOT_FOUND",
// "CUSTOMER_ID_NOT_UNIQUE", "SALE_ALREADY_ATTACHED_TO_DIFFERENT_CUSTOMER",
// "CUSTOMER_SALE_UPDATE_CONFLICT".
Result<void> apply_customer_sale_effects(db::Connection& connection, std::int64_t sale_id, std::string_view customer_id,
                                         std::int64_t total_cents, std::optional<std::int64_t> actor_user_id,
                                         std::string_view actor_name);

}  // namespace pos::customers
