// The rows that hang off one deal: lines, settlements with their instalment
// slices, holdback, collateral and consignment terms, written from the deal's
// JSON object on the caller's transaction. A new deal (already validated)
// gets fresh ids and its cash and card settlements stored as paid; a legacy
// record gets ids derived from its content and keeps its paid amounts and
// cheque states. What the writer does not check itself, the tables refuse.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

namespace pos::phone {

enum class DealChildrenMode { NewDeal, Legacy };

struct DealChildrenStamp {
  std::string_view actor_id;
  std::string_view actor_name;
  std::chrono::system_clock::time_point now;  // one time for every row
};

Result<void> write_phone_deal_children(db::Connection& connection, std::string_view deal_id, const json::Value& deal,
                                       const DealChildrenStamp& stamp, DealChildrenMode mode);

// prefix + "_legacy_" + the first 24 hex digits of the request hash of
// {"deal_id": deal id, "index": position, "record": element}.
std::string legacy_phone_deal_child_id(std::string_view prefix, std::string_view deal_id, std::int64_t position,
                                       const json::Value& element);

// A JSON integer that fits a signed 64-bit value, else the refusal
// "{} must be an integer number of cents".
Result<std::int64_t> require_cents_member(const json::Value& value, std::string_view member);
// The member's text trimmed (Unicode), else "{} is required".
Result<std::string> require_trimmed_member(const json::Value& value, std::string_view member);

}  // namespace pos::phone
