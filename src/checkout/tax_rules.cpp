#include "checkout/tax_rules.hpp"
#include "checkout/cents.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "db/value_helpers.hpp"

namespace pos::checkout {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

const StoredCheckoutTaxRate* first_rule_with_id(const TaxSchedule& schedule, std::string_view id) {
  for (const auto& rule : schedule)
    if (rule.id == id) return &rule;
  return nullptr;
}

bool is_tax_line_of(const SaleTaxLineSnapshot& line, std::string_view rule_id) {
  return line.kind == "tax" && line.tax_rate_id == rule_id;
}

bool contains(const std::vector<std::string>& list, std::string_view text) {
  return std::ranges::find(list, text) != list.end();
}

}  // namespace

const StoredCheckoutTaxRate* explicit_rule_of(const TaxSchedule& schedule, const TaxItemContext& item,
                                              std::string_view today) {
  if (!item.explicit_rate_id) return nullptr;
  std::string id = std::to_string(*item.explicit_rate_id);
  for (const auto& rule : schedule)
    if (rule.id == id && tax_rate_in_force(rule, today)) return &rule;
  return nullptr;
}

bool tax_rule_applies_to_item(const StoredCheckoutTaxRate& rule, const TaxSchedule& schedule,
                              const TaxItemContext& item, bool default_tax_enabled, std::string_view today) {
  if (const auto* named = explicit_rule_of(schedule, item, today)) return rule.id == named->id;
  if (!tax_rate_in_force(rule, today)) return false;
  if (rule.applies_to == "all") return default_tax_enabled;
  if (rule.applies_to == "product") return contains(rule.product_barcodes, item.barcode);
  if (rule.applies_to == "category") return contains(rule.categories, item.category);
  return false;
}

std::set<std::string> applicable_tax_rule_ids(const TaxSchedule& schedule, const std::vector<TaxItemContext>& items,
                                              bool default_tax_enabled, std::string_view today) {
  std::set<std::string> ids;
  for (const auto& item : items)
    for (const auto& rule : schedule)
      if (tax_rule_applies_to_item(rule, schedule, item, default_tax_enabled, today)) ids.insert(rule.id);
  return ids;
}

bool explicit_references_hold(const TaxSchedule& schedule, const std::vector<TaxItemContext>& items,
                              std::string_view today) {
  return std::ranges::all_of(items, [&](const TaxItemContext& item) {
    return !item.explicit_rate_id || explicit_rule_of(schedule, item, today) != nullptr;
  });
}

bool every_item_covered(const TaxSchedule& schedule, const std::vector<TaxItemContext>& items,
                        bool default_tax_enabled, std::string_view today) {
  return std::ranges::all_of(items, [&](const TaxItemContext& item) {
    return std::ranges::any_of(schedule, [&](const StoredCheckoutTaxRate& rule) {
      return tax_rule_applies_to_item(rule, schedule, item, default_tax_enabled, today);
    });
  });
}

bool tax_line_set_holds(const TaxSchedule& schedule, const std::vector<TaxItemContext>& items,
                        const std::set<std::string>& applicable, bool default_tax_enabled, std::string_view today,
                        const SaleTaxSnapshot& snapshot) {
  if (db::tax_line_rate_ids(snapshot.lines) != applicable) return false;
  // Goods amount with its included tax: what the lines' bases may add up to.
  std::int64_t gross = saturating_add(snapshot.subtotal_before_tax_cents, snapshot.included_tax_cents);

  for (const auto& id : applicable) {
    const auto* rule = first_rule_with_id(schedule, id);
    if (rule == nullptr) return false;
    bool inclusive_fixed = rule->type == "fixed" && rule->inclusive;
    std::int64_t lines = 0;
    std::int64_t tax = 0;
    std::int64_t taxable = 0;
    for (const auto& line : snapshot.lines) {
      if (!is_tax_line_of(line, id)) continue;
      ++lines;
      if (inclusive_fixed && line.tax_amount_cents < 1) return false;
      if (__builtin_add_overflow(tax, line.tax_amount_cents, &tax)) return false;
      if (__builtin_add_overflow(taxable, line.taxable_amount_cents, &taxable)) return false;
    }
    if (lines > 1 && (!inclusive_fixed || taxable > gross)) return false;

    if (rule->type == "fixed") {
      std::int64_t units = 0;
      for (const auto& item : items)
        if (item.quantity > 0 && tax_rule_applies_to_item(*rule, schedule, item, default_tax_enabled, today))
          units = saturating_add(units, item.quantity);
      std::int64_t expected = 0;
      if (__builtin_mul_overflow(units, db::amount_to_cents(rule->rate), &expected)) return false;
      if (!rule->inclusive && tax != expected) return false;
      if (rule->inclusive && (tax > expected || (expected != 0 && gross != 0 && tax < 1))) return false;
    }
  }

  std::int64_t fiscal_lines = std::ranges::count_if(
      snapshot.lines, [](const SaleTaxLineSnapshot& line) { return line.kind == "fiscal_charge"; });
  return fiscal_lines == (snapshot.fiscal_charge_cents != 0 ? 1 : 0);
}

std::optional<std::string> check_percentage_tax_bases(const TaxSchedule& schedule,
                                                      const std::vector<TaxItemContext>& items,
                                                      const std::set<std::string>& applicable,
                                                      bool default_tax_enabled, std::string_view today,
                                                      std::int64_t discount_cents, bool compound_taxes,
                                                      const SaleTaxSnapshot& snapshot, std::string_view label) {
  std::vector<const StoredCheckoutTaxRate*> rules;
  for (const auto& rule : schedule)
    if (applicable.contains(rule.id) && first_rule_with_id(schedule, rule.id) == &rule) rules.push_back(&rule);
  auto first_line = [&](std::string_view id) -> const SaleTaxLineSnapshot* {
    for (const auto& line : snapshot.lines)
      if (is_tax_line_of(line, id)) return &line;
    return nullptr;
  };
  auto some_line_with_base = [&](std::string_view id, std::int64_t base) {
    return std::ranges::any_of(snapshot.lines, [&](const SaleTaxLineSnapshot& line) {
      return is_tax_line_of(line, id) && line.taxable_amount_cents == base;
    });
  };

  bool scoped = std::ranges::any_of(rules, [](const auto* rule) { return rule->applies_to != "all"; });
  if (scoped) {
    for (const auto* rule : rules) {
      if (rule->applies_to == "all" || rule->type != "percentage") continue;
      std::int64_t sold = 0;
      for (const auto& item : items)
        if (item.line_amount_cents > 0 &&
            tax_rule_applies_to_item(*rule, schedule, item, default_tax_enabled, today))
          sold = saturating_add(sold, item.line_amount_cents);
      std::int64_t lower =
          std::max<std::int64_t>(saturating_add(saturating_add(sold, -discount_cents), -snapshot.included_tax_cents), 0);
      std::int64_t upper =
          saturating_add(sold, compound_taxes && !rule->inclusive ? snapshot.added_tax_cents : 0);
      const auto* line = first_line(rule->id);
      if (line == nullptr || line->taxable_amount_cents < lower || line->taxable_amount_cents > upper)
        return fmt::format("{} tax base is outside the authoritative sold-line bounds for '{}'", label, rule->name);
    }
    return std::nullopt;
  }

  std::int64_t gross = saturating_add(snapshot.subtotal_before_tax_cents, snapshot.included_tax_cents);
  std::int64_t fixed_included = 0;
  for (const auto& line : snapshot.lines) {
    if (line.kind != "tax") continue;
    const auto* rule = first_rule_with_id(schedule, line.tax_rate_id);
    if (rule != nullptr && rule->type == "fixed" && rule->inclusive)
      fixed_included = saturating_add(fixed_included, line.tax_amount_cents);
  }
  double percent = 0.0;
  for (const auto* rule : rules)
    if (rule->inclusive && rule->type == "percentage") percent += rule->rate;
  double net = static_cast<double>(std::max<std::int64_t>(saturating_add(gross, -fixed_included), 0));
  std::int64_t inclusive_base = db::round_half_away_saturating(net / (1.0 + percent / 100.0));
  for (const auto* rule : rules)
    if (rule->inclusive && rule->type == "percentage" && !some_line_with_base(rule->id, inclusive_base))
      return fmt::format("{} inclusive tax base does not match the authoritative invoice for '{}'", label,
                         rule->name);

  std::ranges::stable_sort(rules, {}, [](const auto* rule) { return rule->priority; });
  std::int64_t running = snapshot.subtotal_before_tax_cents;
  for (const auto* rule : rules) {
    if (rule->type == "percentage" && !some_line_with_base(rule->id, running))
      return fmt::format("{} exclusive tax base does not match the authoritative invoice for '{}'", label,
                         rule->name);
    if (compound_taxes)
      for (const auto& line : snapshot.lines)
        if (is_tax_line_of(line, rule->id)) running = saturating_add(running, line.tax_amount_cents);
  }
  return std::nullopt;
}

std::pair<std::int64_t, std::int64_t> compute_fiscal_charge(
    const StoredCheckoutTaxConfig& config, const std::optional<std::string>& payment_method,
    const std::optional<std::vector<FiscalChargeTender>>& split_tenders, std::int64_t base_cents) {
  if (base_cents < 1 || !config.fiscal_charge_enabled) return {0, 0};
  const auto& methods = config.fiscal_charge_payment_methods;
  auto charged = [&](const std::string& method) { return methods.empty() || contains(methods, method); };
  std::int64_t base = base_cents;
  if (split_tenders) {
    if (split_tenders->empty()) return {0, 0};
    std::int64_t sum = 0;
    for (const auto& tender : *split_tenders)
      if (charged(tender.method)) sum = saturating_add(sum, tender.amount_cents);
    if (sum < 0) return {0, 0};
    base = std::min(sum, base);
    if (base == 0) return {0, 0};
  } else if (!payment_method || !charged(*payment_method)) {
    return {0, 0};
  }
  double charge = config.fiscal_charge_type == "fixed"
                      ? config.fiscal_charge_rate
                      : static_cast<double>(base) / 100.0 * config.fiscal_charge_rate / 100.0;
  if (config.fiscal_charge_minimum && std::isfinite(*config.fiscal_charge_minimum))
    charge = std::max(charge, *config.fiscal_charge_minimum);
  if (config.fiscal_charge_maximum && std::isfinite(*config.fiscal_charge_maximum))
    charge = std::min(charge, *config.fiscal_charge_maximum);
  return {base, db::amount_to_cents(charge)};
}

}  // namespace pos::checkout
