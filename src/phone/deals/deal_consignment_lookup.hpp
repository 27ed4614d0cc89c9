// Whether a registered phone is held on consignment: the till asks before it
// sells a phone, so a phone that went back to its owner is blocked.
#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::phone {

// JSON null, or {"active", "block", "consigned", "deal_id", "deal_ref",
// "owner_name", "owner_paid_at", "returned_at", "revoked_at", "sold_at"} of
// the phone's active consignment, else of its most recently changed returned
// or revoked one. Deals cancelled, reversed or archived do not count.
Result<json::Value> db_phone_deal_lookup_consignment_for_phone(const db::Database& database,
                                                               std::int64_t phone_register_id);

}  // namespace pos::phone
