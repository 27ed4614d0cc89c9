// Reads one deal whole, as the detail record. Nothing else assembles a deal.
#pragma once

#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"
#include "phone/deals/phone_deal_records.hpp"

namespace pos::phone {

// None when no deal has exactly this id (or its party row is missing).
// Runs on a connection the caller holds; six statements plus one a settlement.
Result<std::optional<PhoneDealDetail>> read_phone_deal(db::Connection& connection, std::string_view deal_id);

// The record as a value tree; "phone deal not found" when there is none.
Result<json::Value> load_phone_deal_result(db::Connection& connection, std::string_view deal_id);

}  // namespace pos::phone
