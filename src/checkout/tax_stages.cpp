#include "checkout/tax_stages.hpp"
#include "checkout/cents.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "checkout/sale_tax_line_store.hpp"
#include "checkout/tax_snapshot_store.hpp"
#include "db/db_error.hpp"
#include "db/settings.hpp"
#include "db/value_helpers.hpp"

namespace pos::checkout {
namespace {

std::unexpected<Error> refuse(std::string_view message) {
  return std::unexpected(db::invalid_parameter_error(message));
}



struct EngineState {
  bool on = false;
  std::optional<StoredCheckoutTaxConfig> config;
};

Result<EngineState> read_engine_state(db::Connection& connection) {
  auto feature = TRY(db::read_setting_on(connection, "feature_tax_enabled"));
  const bool feature_on = tax_feature_flag_on(feature);
  EngineState state;
  if (auto text = TRY(db::read_setting_on(connection, "pos_tax_config"))) {
    auto config = parse_checkout_tax_config(*text);
    if (config) state.config = std::move(*config);
    else if (feature_on) return refuse("Stored tax configuration is malformed");
  }
  state.on = feature_on && state.config && state.config->enabled;
  return state;
}

Result<TaxSchedule> read_schedule(db::Connection& connection, std::string_view today) {
  auto text = TRY(db::read_setting_on(connection, "pos_tax_rates"));
  if (!text) return refuse("Tax is enabled but no tax-rate configuration exists");
  auto schedule = parse_tax_rate_schedule(*text);
  if (!schedule) return refuse("Stored tax rates are invalid");
  std::set<std::string_view> ids;
  bool usable = !schedule->empty();
  bool any_in_force = false;
  for (const auto& rate : *schedule) {
    usable = usable && tax_rate_is_valid(rate) && ids.insert(rate.id).second;
    any_in_force = any_in_force || tax_rate_in_force(rate, today);
  }
  if (!usable || !any_in_force) return refuse("Tax is enabled but its tax-rate schedule is missing or invalid");
  return std::move(*schedule);
}

Result<void> check_header(const SaleTaxSnapshot& snapshot, const StoredCheckoutTaxConfig& config) {
  bool header_ok = snapshot.enabled && !db::trim_unicode(snapshot.jurisdiction_code).empty() &&
                   (db::trim_unicode(config.jurisdiction_code).empty() ||
                    config.jurisdiction_code == snapshot.jurisdiction_code) &&
                   snapshot.tax_id_number == config.tax_id_number && snapshot.tax_id_label == config.tax_id_label;
  if (!header_ok) return refuse("Tax snapshot is disabled or has no jurisdiction");

  std::int64_t total = 0;
  bool totals_ok = snapshot.subtotal_before_tax_cents >= 0 && snapshot.included_tax_cents >= 0 &&
                   snapshot.added_tax_cents >= 0 && snapshot.fiscal_charge_cents >= 0 &&
                   snapshot.total_tax_cents >= 0 &&
                   !__builtin_add_overflow(snapshot.included_tax_cents, snapshot.added_tax_cents, &total) &&
                   total == snapshot.total_tax_cents;
  if (!totals_ok) return refuse("Tax snapshot totals are invalid");

  auto included = line_tax_sum(snapshot.lines, [](const auto& l) { return l.kind == "tax" && l.inclusive; });
  auto added = sum_tax_line_amounts(snapshot.lines);
  auto fiscal = line_tax_sum(snapshot.lines, [](const auto& l) { return l.kind == "fiscal_charge"; });
  if (included != snapshot.included_tax_cents || added != snapshot.added_tax_cents ||
      fiscal != snapshot.fiscal_charge_cents)
    return refuse("Tax snapshot lines do not reconcile with its summary");
  return {};
}

Result<void> check_lines(const SaleTaxSnapshot& snapshot, const TaxSchedule& schedule, std::string_view today) {
  for (const auto& line : snapshot.lines) {
    if (db::trim_unicode(line.name).empty() || !std::isfinite(line.rate) || line.rate < 0.0 ||
        line.taxable_amount_cents < 0 || line.tax_amount_cents < 0 ||
        (line.kind != "tax" && line.kind != "fiscal_charge"))
      return refuse("Tax snapshot contains an invalid line");
  }
  for (const auto& line : snapshot.lines) {
    if (line.kind != "tax") continue;
    const StoredCheckoutTaxRate* rate = nullptr;
    for (const auto& candidate : schedule) {
      if (candidate.id == line.tax_rate_id && tax_rate_in_force(candidate, today)) {
        rate = &candidate;
        break;
      }
    }
    if (rate == nullptr) return refuse("Tax rate '" + line.tax_rate_id + "' is inactive or no longer configured");
    if (rate->name != line.name || rate->inclusive != line.inclusive || std::fabs(rate->rate - line.rate) > 0.000001 ||
        (rate->type != "percentage" && rate->type != "fixed"))
      return refuse("Tax snapshot does not match configured rate '" + rate->name + "'");
    if (!line_tax_matches(line, *rate))
      return refuse("Tax amount does not match configured calculation for '" + rate->name + "'");
  }
  return {};
}

Result<void> check_coverage_and_charge(const SaleRequest& request, const SaleTaxSnapshot& snapshot,
                                       const StoredCheckoutTaxConfig& config, const TaxSchedule& schedule,
                                       const std::vector<TaxItemContext>& items, std::string_view today,
                                       const std::optional<std::vector<FiscalChargeTender>>& split_tenders) {
  bool all_rules = config.default_tax_enabled;
  auto applicable = applicable_tax_rule_ids(schedule, items, all_rules, today);
  if (auto failure = check_percentage_tax_bases(schedule, items, applicable, all_rules, today,
                                                cents_or_zero(request.discount_amount), config.compound_taxes,
                                                snapshot, "Checkout"))
    return refuse(*failure);

  auto tax_lines = std::ranges::count_if(snapshot.lines, [](const auto& l) { return l.kind == "tax"; });
  if (static_cast<std::size_t>(tax_lines) < applicable.size() ||
      !tax_line_set_holds(schedule, items, applicable, all_rules, today, snapshot))
    return refuse(
        "Tax snapshot does not contain exactly one line for each applicable product rule and fiscal charge");

  // The snapshot's totals are not negative here, so only the sum can overflow.
  std::int64_t base = 0;
  if (__builtin_add_overflow(snapshot.subtotal_before_tax_cents, snapshot.included_tax_cents, &base) ||
      __builtin_add_overflow(base, snapshot.added_tax_cents, &base))
    base = std::numeric_limits<std::int64_t>::max();
  auto [charged_base, charge] = compute_fiscal_charge(config, request.payment_method, split_tenders, base);
  if (snapshot.fiscal_charge_cents != charge)
    return refuse("Required fiscal charge is missing or does not match its configured calculation");
  if (snapshot.fiscal_charge_cents != 0) {
    const SaleTaxLineSnapshot* fiscal = nullptr;
    for (const auto& line : snapshot.lines) {
      if (line.kind == "fiscal_charge") {
        fiscal = &line;
        break;
      }
    }
    if (fiscal == nullptr) return refuse("Fiscal charge line is missing");
    if (fiscal->name != config.fiscal_charge_name ||
        !(std::fabs(fiscal->rate - config.fiscal_charge_rate) <= 0.000001) ||
        fiscal->taxable_amount_cents != charged_base)
      return refuse("Fiscal charge does not match the enabled payment-specific configuration");
  }

  // added + fiscal cannot overflow: both reconciled with non-negative sums of lines checked above.
  std::int64_t expected_tax = 0;
  if (__builtin_add_overflow(snapshot.added_tax_cents, snapshot.fiscal_charge_cents, &expected_tax) ||
      cents_or_zero(request.tax_amount) != expected_tax)
    return refuse("Submitted checkout tax does not match the immutable tax snapshot");
  return {};
}

}  // namespace

bool line_tax_matches(const SaleTaxLineSnapshot& line, const StoredCheckoutTaxRate& rate) {
  if (rate.type == "percentage") {
    double taxable_units = static_cast<double>(line.taxable_amount_cents) / 100.0;
    return line.tax_amount_cents == db::amount_to_cents(rate.rate * taxable_units / 100.0);
  }
  if (line.inclusive && line.tax_amount_cents > line.taxable_amount_cents) return false;
  std::int64_t per_unit = db::amount_to_cents(rate.rate);
  std::int64_t expected = per_unit == 0 ? 0 : line.tax_amount_cents - line.tax_amount_cents % per_unit;
  if (line.tax_amount_cents == expected) return true;
  // An inclusive per-unit tax on a line cheaper than the tax itself takes the
  // whole line.
  return line.inclusive && line.tax_amount_cents < per_unit && line.tax_amount_cents == line.taxable_amount_cents;
}

Result<bool> check_sale_tax(db::Connection& connection, const SaleRequest& request, std::string_view today,
                            const std::optional<std::vector<FiscalChargeTender>>& split_tenders) {
  auto engine = TRY(read_engine_state(connection));
  if (!engine.on) {
    if (request.tax_snapshot || cents_or_zero(request.tax_amount) != 0)
      return refuse("Tax cannot be applied while the tax feature or tax engine is disabled");
    return false;
  }
  const auto& config = *engine.config;
  if (!tax_config_is_complete(config)) return refuse("Enabled tax configuration is incomplete or invalid");
  auto schedule = TRY(read_schedule(connection, today));

  auto tax_lines = TRY(lookup_sale_tax_lines(connection, request.items));
  std::vector<TaxItemContext> items;
  items.reserve(tax_lines.size());
  for (std::size_t i = 0; i < tax_lines.size(); ++i) {
    items.push_back({tax_lines[i].tax_rate_id, tax_lines[i].barcode, tax_lines[i].category, tax_lines[i].quantity,
                     db::amount_to_cents(request.items[i].subtotal)});
  }
  if (!explicit_references_hold(schedule, items, today))
    return refuse("A sold product references a missing, inactive, or out-of-date tax rule");
  if (!every_item_covered(schedule, items, config.default_tax_enabled, today))
    return refuse("Every sold product requires an applicable tax rule or explicit 0% exemption");

  if (!request.tax_snapshot) return refuse("An immutable tax snapshot is required while tax is enabled");
  const auto& snapshot = *request.tax_snapshot;
  TRY(check_header(snapshot, config));
  TRY(check_lines(snapshot, schedule, today));
  TRY(check_coverage_and_charge(request, snapshot, config, schedule, items, today, split_tenders));
  return true;
}

Result<void> check_snapshot_against_subtotal(const SaleRequest& request, std::int64_t discount_cents,
                                             std::int64_t subtotal_cents) {
  if (!request.tax_snapshot) return {};
  const auto& snapshot = *request.tax_snapshot;
  std::int64_t gap = 0;
  bool overflow = __builtin_add_overflow(discount_cents, snapshot.subtotal_before_tax_cents, &gap) ||
                  __builtin_add_overflow(gap, snapshot.included_tax_cents, &gap) ||
                  __builtin_sub_overflow(gap, subtotal_cents, &gap);
  if (overflow || gap > 1 || gap < -1)
    return refuse("Tax snapshot HT plus included tax does not match the discounted sale subtotal");
  return {};
}

Result<void> write_tax_snapshot(db::Connection& connection, const SaleTaxSnapshot& snapshot, std::int64_t sale_id) {
  return insert_sale_tax_summary(connection, sale_id, snapshot);
}

}  // namespace pos::checkout
