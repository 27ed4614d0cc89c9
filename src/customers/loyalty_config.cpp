#include "customers/loyalty_config.hpp"

#include <optional>
#include <string>

#include "db/statement.hpp"
#include "json/json.hpp"

namespace pos::customers {

namespace {

// A JSON integer that fits 64 signed bits; fractions, exponents and larger
// integers do not count.
std::optional<std::int64_t> whole_number(const json::Value* value) {
  if (value == nullptr || !value->is_integer()) return std::nullopt;
  return value->get_i64();
}

std::optional<double> any_number(const json::Value* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return value->get_f64();
}

}  // namespace

Result<json::Value> load_loyalty_config(db::Connection& connection) {
  const auto text = TRY(db::query_optional_row(connection, "SELECT value FROM settings WHERE key='pos_loyalty_config'",
                                               {}, db::read_optional_text));
  if (!text || !*text) return json::Value(json::Object());
  auto parsed = json::parse_json_value_text(**text);
  if (!parsed) return json::Value(json::Object());
  return std::move(*parsed);
}

bool loyalty_enabled(const json::Value& config) {
  const auto* enabled = config.get("enabled");
  return !(enabled != nullptr && enabled->is_bool() && !enabled->as_bool());
}

std::int64_t loyalty_points_expiry_days(const json::Value& config) {
  const auto days = whole_number(config.get("points_expiry_days"));
  if (!days) return 365;
  if (*days < 0) return 0;
  return std::min<std::int64_t>(*days, 36'500);
}

double loyalty_points_per_currency(const json::Value& config) {
  const auto rate = any_number(config.get("points_per_currency"));
  return rate && *rate >= 0 && *rate <= 10'000 ? *rate : 1.0;
}

std::int64_t loyalty_tier_threshold(const json::Value& config, std::string_view tier, std::int64_t fallback) {
  const auto* table = config.get("tier_thresholds");
  const auto threshold = whole_number(table ? table->get(tier) : nullptr);
  return threshold && *threshold >= 0 ? *threshold : fallback;
}

double loyalty_tier_multiplier(const json::Value& config, std::string_view tier, double fallback) {
  const auto* table = config.get("tier_multipliers");
  const auto multiplier = any_number(table ? table->get(tier) : nullptr);
  return multiplier && *multiplier >= 0 && *multiplier <= 100 ? *multiplier : fallback;
}

double loyalty_multiplier_for_balance(const json::Value& config, std::int64_t balance) {
  if (balance >= loyalty_tier_threshold(config, "platinum", 5'000))
    return loyalty_tier_multiplier(config, "platinum", 2.0);
  if (balance >= loyalty_tier_threshold(config, "gold", 2'000)) return loyalty_tier_multiplier(config, "gold", 1.5);
  if (balance >= loyalty_tier_threshold(config, "silver", 500)) return loyalty_tier_multiplier(config, "silver", 1.25);
  return loyalty_tier_multiplier(config, "bronze", 1.0);
}

}  // namespace pos::customers
