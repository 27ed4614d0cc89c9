#include "checkout/tax_config.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "db/value_helpers.hpp"

namespace pos::checkout {
namespace {

bool blank(std::string_view text) { return db::trim_unicode(text).empty(); }

bool finite_not_negative(double value) { return std::isfinite(value) && value >= 0.0; }

int digits(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

Result<StoredCheckoutTaxConfig> parse_checkout_tax_config(std::string_view text) {
  return json::from_text<StoredCheckoutTaxConfig>(text);
}

Result<std::vector<StoredCheckoutTaxRate>> parse_tax_rate_schedule(std::string_view text) {
  return json::from_text<std::vector<StoredCheckoutTaxRate>>(text);
}

bool is_fiscal_charge_method(std::string_view method) {
  static constexpr std::array<std::string_view, 7> kMethods{"cash",     "card",      "mobile",  "transfer",
                                                             "gift_card", "credit", "exchange"};
  return std::ranges::find(kMethods, method) != kMethods.end();
}

bool tax_config_is_complete(const StoredCheckoutTaxConfig& config) {
  if (!config.enabled || !config.round_tax || config.rounding_precision != 2) return false;
  if (blank(config.jurisdiction_code) || blank(config.tax_id_label)) return false;
  if (!config.fiscal_charge_enabled) return true;
  if (blank(config.fiscal_charge_name) || !finite_not_negative(config.fiscal_charge_rate)) return false;
  const auto& min = config.fiscal_charge_minimum;
  const auto& max = config.fiscal_charge_maximum;
  if (min && !finite_not_negative(*min)) return false;
  if (max && (!finite_not_negative(*max) || (min && *max < *min))) return false;
  if (config.fiscal_charge_type != "fixed" && config.fiscal_charge_type != "percentage") return false;
  std::set<std::string_view> seen;
  for (const auto& method : config.fiscal_charge_payment_methods) {
    if (!is_fiscal_charge_method(method) || !seen.insert(method).second) return false;
  }
  return true;
}

bool is_iso_date_text(std::string_view text) {
  if (text.size() != 10) return false;
  for (std::size_t i = 0; i < 10; ++i) {
    bool dash = i == 4 || i == 7;
    if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return false;
  }
  int year = digits(text.substr(0, 4));
  int month = digits(text.substr(5, 2));
  int day = digits(text.substr(8, 2));
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int last = kDays[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
  return day <= last;
}

bool tax_rate_dates_valid(const StoredCheckoutTaxRate& rate) {
  if (rate.effective_from && !is_iso_date_text(*rate.effective_from)) return false;
  if (rate.effective_to && !is_iso_date_text(*rate.effective_to)) return false;
  return !(rate.effective_from && rate.effective_to && *rate.effective_from > *rate.effective_to);
}

bool tax_rate_is_valid(const StoredCheckoutTaxRate& rate) {
  if (blank(rate.id) || blank(rate.name) || !finite_not_negative(rate.rate)) return false;
  if (rate.type != "fixed" && rate.type != "percentage") return false;
  if (rate.applies_to != "all" && rate.applies_to != "product" && rate.applies_to != "category") return false;
  return tax_rate_dates_valid(rate);
}

bool tax_rate_in_force(const StoredCheckoutTaxRate& rate, std::string_view today) {
  if (!rate.active) return false;
  if (rate.effective_from && std::string_view(*rate.effective_from) > today) return false;
  return !(rate.effective_to && std::string_view(*rate.effective_to) < today);
}

bool tax_feature_flag_on(const std::optional<std::string>& value) {
  if (!value) return false;
  if (*value == "1") return true;
  constexpr std::string_view kTrue = "true";
  if (value->size() != kTrue.size()) return false;
  for (std::size_t i = 0; i < kTrue.size(); ++i) {
    const char c = (*value)[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != kTrue[i]) return false;
  }
  return true;
}

}  // namespace pos::checkout
