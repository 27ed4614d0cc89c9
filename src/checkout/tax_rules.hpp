// Which stored tax rules apply to the lines of a sale, and the rules a
// snapshot's set of lines, its taxable bases and its fiscal charge must meet.
// Pure functions: the sale transaction and the restaurant sale call them.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "checkout/tax_config.hpp"
#include "checkout/tax_snapshot.hpp"

namespace pos::checkout {

using TaxSchedule = std::vector<StoredCheckoutTaxRate>;

// One sold line as the rules see it.
struct TaxItemContext {
  std::optional<std::int64_t> explicit_rate_id;  // the product's `tax_rate_id`
  std::string barcode;
  std::string category;
  std::int64_t quantity = 0;
  std::int64_t line_amount_cents = 0;
};

// A split tender as the request sent it: method untouched, amount in cents.
struct FiscalChargeTender {
  std::string method;
  std::int64_t amount_cents = 0;
};

// The rule in force whose id is the item's explicit rule id, if any.
const StoredCheckoutTaxRate* explicit_rule_of(const TaxSchedule& schedule, const TaxItemContext& item,
                                              std::string_view today);

bool tax_rule_applies_to_item(const StoredCheckoutTaxRate& rule, const TaxSchedule& schedule,
                              const TaxItemContext& item, bool default_tax_enabled, std::string_view today);

std::set<std::string> applicable_tax_rule_ids(const TaxSchedule& schedule, const std::vector<TaxItemContext>& items,
                                              bool default_tax_enabled, std::string_view today);

// Every explicit rule id names a rule in force.
bool explicit_references_hold(const TaxSchedule& schedule, const std::vector<TaxItemContext>& items,
                              std::string_view today);
// Every item has a rule that applies to it (a 0% rule serves as an exemption).
bool every_item_covered(const TaxSchedule& schedule, const std::vector<TaxItemContext>& items,
                        bool default_tax_enabled, std::string_view today);

// One "tax" line per applicable rule (several only for an inclusive fixed
// rule), fixed rules totalling their per-unit amount, and one fiscal line
// exactly when there is a fiscal charge.
bool tax_line_set_holds(const TaxSchedule& schedule, const std::vector<TaxItemContext>& items,
                        const std::set<std::string>& applicable, bool default_tax_enabled, std::string_view today,
                        const SaleTaxSnapshot& snapshot);

// The taxable bases of the percentage lines against the sold lines; the
// failure text opens with `label` ("Checkout", "Restaurant").
std::optional<std::string> check_percentage_tax_bases(const TaxSchedule& schedule,
                                                      const std::vector<TaxItemContext>& items,
                                                      const std::set<std::string>& applicable,
                                                      bool default_tax_enabled, std::string_view today,
                                                      std::int64_t discount_cents, bool compound_taxes,
                                                      const SaleTaxSnapshot& snapshot, std::string_view label);

// (base, charge) in cents of the levy the configuration puts on this sale.
// Methods are compared exactly as sent.
std::pair<std::int64_t, std::int64_t> compute_fiscal_charge(
    const StoredCheckoutTaxConfig& config, const std::optional<std::string>& payment_method,
    const std::optional<std::vector<FiscalChargeTender>>& split_tenders, std::int64_t base_cents);

}  // namespace pos::checkout
