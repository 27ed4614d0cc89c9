// The loyalty reward as staff define it, and the rules every reward passes,
// whether it comes from the reward commands or from an older release's list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "json/record.hpp"

namespace pos::customers {

struct LoyaltyRewardInput {
  std::string name;
  std::string description;
  std::int64_t points_cost = 0;
  std::string reward_type;
  double reward_value = 0;
  std::optional<std::string> product_barcode;
  std::vector<std::string> applicable_categories;
  bool active = true;
  std::int64_t max_redemptions = 0;
};

POS_RECORD(LoyaltyRewardInput, "LoyaltyRewardInput",
           field("name", &LoyaltyRewardInput::name, required),
           field("description", &LoyaltyRewardInput::description, default_value),
           field("points_cost", &LoyaltyRewardInput::points_cost, required),
           field("reward_type", &LoyaltyRewardInput::reward_type, required),
           field("reward_value", &LoyaltyRewardInput::reward_value, required),
           field("product_barcode", &LoyaltyRewardInput::product_barcode, default_value),
           field("applicable_categories", &LoyaltyRewardInput::applicable_categories, default_value),
           field("active", &LoyaltyRewardInput::active, defaulted(true)),
           field("max_redemptions", &LoyaltyRewardInput::max_redemptions, default_value));

// The value in millionths, rounded half away from zero; the value must be
// finite, above 0 and at most 1,000,000,000 and must come to at least one
// millionth, else "LOYALTY_REWARD_VALUE_INVALID".
Result<std::int64_t> reward_value_to_micros(double value);

// The first failing rule as its code (carried as "Invalid parameter name: "
// + code): LOYALTY_REWARD_TEXT_INVALID, _POINTS_INVALID, _TYPE_INVALID,
// _VALUE_INVALID, _LIMIT_INVALID, _CATEGORY_INVALID.
Result<void> validate_loyalty_reward_input(const LoyaltyRewardInput& input);

}  // namespace pos::customers
