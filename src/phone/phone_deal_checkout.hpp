// A trade-in deal created together with a sale, inside the sale's transaction.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

namespace pos::phone {

// Refused until phone exchange deals exist; the sale then rolls back.
Result<void> create_phone_deal_at_checkout(db::Connection& connection, const json::Value& deal,
                                           std::string_view idempotency_key, std::int64_t actor_user_id,
                                           std::string_view actor_name);

}  // namespace pos::phone
