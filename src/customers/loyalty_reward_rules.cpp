#include "customers/loyalty_reward_rules.hpp"

#include <cmath>
#include <string_view>

#include "db/utf8.hpp"
#include "db/value_helpers.hpp"
#include "history/rewind_common.hpp"

namespace pos::customers {

namespace {

std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) at += db::decode_utf8_char(text, at).length;
  return count;
}

bool is_reward_type(std::string_view type) {
  return type == "discount_percent" || type == "discount_fixed" || type == "free_product" || type == "custom";
}

}  // namespace

Result<std::int64_t> reward_value_to_micros(double value) {
  if (!std::isfinite(value) || value <= 0 || value > 1'000'000'000.0)
    return history::refuse("LOYALTY_REWARD_VALUE_INVALID");
  // A value so small that it rounds to no millionth at all is no value: it is
  // refused here rather than left to the table's check.
  const auto micros = static_cast<std::int64_t>(std::round(value * 1'000'000.0));
  if (micros < 1) return history::refuse("LOYALTY_REWARD_VALUE_INVALID");
  return micros;
}

Result<void> validate_loyalty_reward_input(const LoyaltyRewardInput& input) {
  auto name_length = character_count(db::trim_unicode(input.name));
  if (name_length < 1 || name_length > 120) return history::refuse("LOYALTY_REWARD_TEXT_INVALID");
  if (character_count(input.description) > 1000) return history::refuse("LOYALTY_REWARD_TEXT_INVALID");
  if (input.points_cost < 1 || input.points_cost > 1'000'000'000) return history::refuse("LOYALTY_REWARD_POINTS_INVALID");
  if (!is_reward_type(input.reward_type)) return history::refuse("LOYALTY_REWARD_TYPE_INVALID");
  TRY(reward_value_to_micros(input.reward_value));
  if (input.max_redemptions < 0) return history::refuse("LOYALTY_REWARD_LIMIT_INVALID");
  if (input.applicable_categories.size() > 100) return history::refuse("LOYALTY_REWARD_LIMIT_INVALID");
  for (const auto& category : input.applicable_categories)
    if (db::trim_unicode(category).empty() || character_count(category) > 120)
      return history::refuse("LOYALTY_REWARD_CATEGORY_INVALID");
  return {};
}

}  // namespace pos::customers
