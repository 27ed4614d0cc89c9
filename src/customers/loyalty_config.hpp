// The loyalty settings: the JSON object kept under the settings key
// "pos_loyalty_config". The loyalty operations only read it, afresh each time,
// and every key falls back to its default when absent, of the wrong JSON type
// or out of range; an unreadable text means every default.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

namespace pos::customers {

// The settings value as JSON; an empty object when there is no row or the
// text is not JSON. A failed settings read fails.
Result<json::Value> load_loyalty_config(db::Connection& connection);

// Only the JSON value false switches loyalty off.
bool loyalty_enabled(const json::Value& config);
// "points_expiry_days": a 64-bit integer, negative as 0, at most 36,500;
// default 365.
std::int64_t loyalty_points_expiry_days(const json::Value& config);
// "points_per_currency": any number within 0..10,000; default 1.0.
double loyalty_points_per_currency(const json::Value& config);
// One entry of "tier_thresholds": a 64-bit integer of at least 0.
std::int64_t loyalty_tier_threshold(const json::Value& config, std::string_view tier, std::int64_t fallback);
// One entry of "tier_multipliers": any number within 0..100.
double loyalty_tier_multiplier(const json::Value& config, std::string_view tier, double fallback);

// The multiplier of the tier that `balance` reaches: "platinum", "gold" and
// "silver" are tried in that order against their thresholds, else "bronze".
double loyalty_multiplier_for_balance(const json::Value& config, std::int64_t balance);

}  // namespace pos::customers
