// The shop's stored tax set-up: the configuration under `pos_tax_config` and
// the rate schedule under `pos_tax_rates`, with the rules that make either
// usable for a sale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "json/json.hpp"

namespace pos::checkout {

struct StoredCheckoutTaxConfig {
  bool enabled = false;
  bool round_tax = true;
  std::uint8_t rounding_precision = 2;
  bool default_tax_enabled = false;  // rules that apply to "all" products are in effect
  bool compound_taxes = false;       // each percentage rule taxes the base plus the taxes before it
  std::string jurisdiction_code;
  std::string tax_id_number;
  std::string tax_id_label;
  bool fiscal_charge_enabled = false;
  std::string fiscal_charge_name;
  double fiscal_charge_rate = 0.0;  // percent of the base, or a fixed amount in units
  std::string fiscal_charge_type;   // "fixed" or "percentage"
  std::optional<double> fiscal_charge_minimum;
  std::optional<double> fiscal_charge_maximum;
  std::vector<std::string> fiscal_charge_payment_methods;  // empty: every method

  friend bool operator==(const StoredCheckoutTaxConfig&, const StoredCheckoutTaxConfig&) = default;
};

POS_RECORD(StoredCheckoutTaxConfig, "StoredCheckoutTaxConfig",
           field("enabled", &StoredCheckoutTaxConfig::enabled, required),
           field("round_tax", &StoredCheckoutTaxConfig::round_tax, defaulted(true)),
           field("rounding_precision", &StoredCheckoutTaxConfig::rounding_precision,
                 defaulted(std::uint8_t{2})),
           field("default_tax_enabled", &StoredCheckoutTaxConfig::default_tax_enabled, default_value),
           field("compound_taxes", &StoredCheckoutTaxConfig::compound_taxes, default_value),
           field("jurisdiction_code", &StoredCheckoutTaxConfig::jurisdiction_code, default_value),
           field("tax_id_number", &StoredCheckoutTaxConfig::tax_id_number, default_value),
           field("tax_id_label", &StoredCheckoutTaxConfig::tax_id_label, default_value),
           field("fiscal_charge_enabled", &StoredCheckoutTaxConfig::fiscal_charge_enabled, default_value),
           field("fiscal_charge_name", &StoredCheckoutTaxConfig::fiscal_charge_name, default_value),
           field("fiscal_charge_rate", &StoredCheckoutTaxConfig::fiscal_charge_rate, default_value),
           field("fiscal_charge_type", &StoredCheckoutTaxConfig::fiscal_charge_type, default_value),
           field("fiscal_charge_minimum", &StoredCheckoutTaxConfig::fiscal_charge_minimum, default_value),
           field("fiscal_charge_maximum", &StoredCheckoutTaxConfig::fiscal_charge_maximum, default_value),
           field("fiscal_charge_payment_methods", &StoredCheckoutTaxConfig::fiscal_charge_payment_methods,
                 default_value));

// One rule of the schedule. A product names its rule by its integer
// `tax_rate_id`, compared with `id` written in decimal.
struct StoredCheckoutTaxRate {
  std::string id;
  std::string name;
  double rate = 0.0;        // percent, or an amount per unit in currency units
  std::string type;         // "percentage" or "fixed"
  std::string applies_to;   // "all", "product" or "category"
  std::vector<std::string> categories;
  std::vector<std::string> product_barcodes;
  bool inclusive = false;
  bool active = false;
  std::int64_t priority = 0;  // order of application when taxes compound
  std::optional<std::string> effective_from;  // YYYY-MM-DD
  std::optional<std::string> effective_to;

  friend bool operator==(const StoredCheckoutTaxRate&, const StoredCheckoutTaxRate&) = default;
};

POS_RECORD(StoredCheckoutTaxRate, "StoredCheckoutTaxRate",
           field("id", &StoredCheckoutTaxRate::id, required),
           field("name", &StoredCheckoutTaxRate::name, required),
           field("rate", &StoredCheckoutTaxRate::rate, required),
           field("type", &StoredCheckoutTaxRate::type, required),
           field("applies_to", &StoredCheckoutTaxRate::applies_to, required),
           field("categories", &StoredCheckoutTaxRate::categories, default_value),
           field("product_barcodes", &StoredCheckoutTaxRate::product_barcodes, default_value),
           field("inclusive", &StoredCheckoutTaxRate::inclusive, required),
           field("active", &StoredCheckoutTaxRate::active, required),
           field("priority", &StoredCheckoutTaxRate::priority, default_value),
           field("effective_from", &StoredCheckoutTaxRate::effective_from, default_value),
           field("effective_to", &StoredCheckoutTaxRate::effective_to, default_value));

// The whole stored text, one JSON value with only white space after it.
Result<StoredCheckoutTaxConfig> parse_checkout_tax_config(std::string_view text);

// The setting `feature_tax_enabled`: on for exactly "1" or "true" in any ASCII
// case, nothing around it; absent or any other text is off.
bool tax_feature_flag_on(const std::optional<std::string>& value);
Result<std::vector<StoredCheckoutTaxRate>> parse_tax_rate_schedule(std::string_view text);

// The payment methods a fiscal charge may name.
bool is_fiscal_charge_method(std::string_view method);

// On, rounded to 2 decimals, with a jurisdiction and a tax-id label; an
// enabled fiscal charge must be complete.
bool tax_config_is_complete(const StoredCheckoutTaxConfig& config);

// YYYY-MM-DD naming a real Gregorian day.
bool is_iso_date_text(std::string_view text);
// Each present date is a real day, and the first is not after the last.
bool tax_rate_dates_valid(const StoredCheckoutTaxRate& rate);
// Id and name not blank, a finite rate not below 0, a known type and scope,
// valid dates. Whether the rule is active is not examined.
bool tax_rate_is_valid(const StoredCheckoutTaxRate& rate);

// Active, and `today` (YYYY-MM-DD) within its dates; texts compare bytewise.
bool tax_rate_in_force(const StoredCheckoutTaxRate& rate, std::string_view today);

}  // namespace pos::checkout
