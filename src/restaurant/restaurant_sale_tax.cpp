#include "restaurant/restaurant_sale_tax.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "checkout/cents.hpp"
#include "checkout/tax_config.hpp"
#include "checkout/tax_rules.hpp"
#include "checkout/tax_stages.hpp"
#include "db/db_error.hpp"
#include "db/settings.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::restaurant {
namespace {

using checkout::SaleTaxLineSnapshot;
using checkout::SaleTaxSnapshot;
using checkout::StoredCheckoutTaxConfig;
using checkout::TaxItemContext;
using checkout::TaxSchedule;

constexpr double kRateTolerance = 0.000001;

std::unexpected<Error> reject(std::string_view message) { return db::sql_invalid_input_error_copy(message); }

bool rates_agree(double a, double b) { return std::fabs(a - b) <= kRateTolerance; }

struct TaxEngine {
  bool on = false;
  std::optional<StoredCheckoutTaxConfig> config;
};

Result<TaxEngine> read_tax_engine(db::Connection& c) {
  const bool switch_on = checkout::tax_feature_flag_on(TRY(db::read_setting_on(c, "feature_tax_enabled")));
  TaxEngine engine;
  if (const auto text = TRY(db::read_setting_on(c, "pos_tax_config"))) {
    if (auto config = checkout::parse_checkout_tax_config(*text)) engine.config = std::move(*config);
    else if (switch_on) return reject("Stored restaurant tax configuration is malformed");
  }
  engine.on = switch_on && engine.config && engine.config->enabled;
  return engine;
}

Result<TaxSchedule> read_usable_schedule(db::Connection& c, std::string_view today) {
  const auto text = TRY(db::read_setting_on(c, "pos_tax_rates"));
  if (!text) return reject("Tax is enabled but no tax-rate configuration exists");
  auto schedule = checkout::parse_tax_rate_schedule(*text);
  if (!schedule) return reject("Stored tax rates are invalid");
  std::set<std::string> ids;
  bool usable = !schedule->empty();
  bool any_in_force = false;
  for (const auto& rate : *schedule) {
    usable = usable && checkout::tax_rate_is_valid(rate) && ids.insert(rate.id).second;
    any_in_force = any_in_force || checkout::tax_rate_in_force(rate, today);
  }
  if (!usable || !any_in_force) return reject("Tax is enabled but its restaurant tax-rate schedule is missing or invalid");
  return std::move(*schedule);
}

Result<TaxItemContext> read_sold_line(const db::Row& row) {
  TaxItemContext item;
  item.barcode = TRY(row.get_text(0));
  item.category = TRY(row.get_text(1));
  item.explicit_rate_id = TRY(row.get_optional_int64(2));
  item.quantity = TRY(row.get_int64(3));
  item.line_amount_cents = TRY(row.get_int64(4));
  return item;
}

// The lines being settled as the tax rules see them: the table's unpaid sales,
// or the one sale.
Result<std::vector<TaxItemContext>> read_sold_lines(db::Connection& c, const RestaurantSaleRequest& request) {
  static constexpr std::string_view kColumns =
      "SELECT si.barcode, COALESCE(p.category, si.category, ''), p.tax_rate_id, si.quantity, si.subtotal_cents "
      "FROM sale_items si LEFT JOIN products p ON p.id = si.product_id ";
  if (request.table_number) {
    static const std::string sql =
        std::string(kColumns) +
        "WHERE si.sale_id IN (SELECT id FROM sales WHERE payment_status = 'unpaid' AND table_number = ?1) "
        "ORDER BY si.sale_id, si.id";
    return db::query_rows(c, sql, {*request.table_number}, read_sold_line);
  }
  static const std::string sql = std::string(kColumns) + "WHERE si.sale_id = ?1 ORDER BY si.id";
  return db::query_rows(c, sql, {request.sale_id}, read_sold_line);
}

bool header_reconciles(const SaleTaxSnapshot& s, const StoredCheckoutTaxConfig& config, std::int64_t tax_cents) {
  std::int64_t total = 0;
  std::int64_t charged = 0;
  return s.enabled && !db::trim_unicode(s.jurisdiction_code).empty() &&
         (db::trim_unicode(config.jurisdiction_code).empty() || config.jurisdiction_code == s.jurisdiction_code) &&
         s.tax_id_number == config.tax_id_number && s.tax_id_label == config.tax_id_label &&
         !__builtin_add_overflow(s.included_tax_cents, s.added_tax_cents, &total) && total == s.total_tax_cents &&
         !__builtin_add_overflow(s.added_tax_cents, s.fiscal_charge_cents, &charged) && charged == tax_cents;
}

bool lines_reconcile(const SaleTaxSnapshot& s) {
  const auto included = checkout::line_tax_sum(s.lines, [](const auto& l) { return l.kind == "tax" && l.inclusive; });
  const auto added = checkout::sum_tax_line_amounts(s.lines);
  const auto fiscal = checkout::line_tax_sum(s.lines, [](const auto& l) { return l.kind == "fiscal_charge"; });
  return included == s.included_tax_cents && added == s.added_tax_cents && fiscal == s.fiscal_charge_cents;
}

bool line_is_well_formed(const SaleTaxLineSnapshot& line) {
  return !db::trim_unicode(line.name).empty() && std::isfinite(line.rate) && line.rate >= 0.0 &&
         line.taxable_amount_cents >= 0 && line.tax_amount_cents >= 0 &&
         (line.kind == "tax" || line.kind == "fiscal_charge");
}

Result<void> check_lines_against_rates(const SaleTaxSnapshot& s, const TaxSchedule& schedule, std::string_view today) {
  for (const auto& line : s.lines) {
    if (line.kind != "tax") continue;
    const checkout::StoredCheckoutTaxRate* rate = nullptr;
    for (const auto& candidate : schedule) {
      if (candidate.id == line.tax_rate_id && checkout::tax_rate_in_force(candidate, today)) {
        rate = &candidate;
        break;
      }
    }
    if (rate == nullptr) return reject("Tax rate '" + line.tax_rate_id + "' is inactive or no longer configured");
    if (rate->name != line.name || rate->inclusive != line.inclusive || !rates_agree(rate->rate, line.rate) ||
        !checkout::line_tax_matches(line, *rate))
      return reject("Restaurant tax snapshot does not match configured rate '" + rate->name + "'");
  }
  return {};
}

// The split tenders as sent, for the fiscal charge: none without a list.
std::optional<std::vector<checkout::FiscalChargeTender>> fiscal_tenders(const checkout::SaleRequest& payment) {
  if (!payment.split_payments) return std::nullopt;
  std::vector<checkout::FiscalChargeTender> tenders;
  for (const auto& split : *payment.split_payments) tenders.push_back({split.method, db::amount_to_cents(split.amount)});
  return tenders;
}

Result<void> check_fiscal_charge(const SaleTaxSnapshot& s, const StoredCheckoutTaxConfig& config,
                                 const checkout::SaleRequest& payment) {
  const auto goods = checkout::saturating_add(
      checkout::saturating_add(s.subtotal_before_tax_cents, s.included_tax_cents), s.added_tax_cents);
  const auto [base, charge] = checkout::compute_fiscal_charge(config, payment.payment_method, fiscal_tenders(payment), goods);
  if (charge != s.fiscal_charge_cents)
    return reject("Required restaurant fiscal charge is missing or does not match its configured calculation");
  if (s.fiscal_charge_cents <= 0) return {};
  const SaleTaxLineSnapshot* fiscal = nullptr;
  for (const auto& line : s.lines) {
    if (line.kind == "fiscal_charge") {
      fiscal = &line;
      break;
    }
  }
  if (fiscal == nullptr) return reject("Restaurant fiscal charge line is missing");
  if (fiscal->name != config.fiscal_charge_name || !rates_agree(fiscal->rate, config.fiscal_charge_rate) ||
      fiscal->taxable_amount_cents != base)
    return reject("Restaurant fiscal charge does not match its enabled payment rule");
  return {};
}

Result<void> check_snapshot(db::Connection& c, const RestaurantSaleRequest& request, const StoredCheckoutTaxConfig& config,
                            std::string_view today) {
  const auto& payment = request.payment;
  if (!checkout::tax_config_is_complete(config)) return reject("Enabled restaurant tax configuration is incomplete or invalid");
  if (!payment.tax_snapshot) return reject("An immutable tax snapshot is required while tax is enabled");
  const auto& snapshot = *payment.tax_snapshot;
  const auto schedule = TRY(read_usable_schedule(c, today));
  const auto items = TRY(read_sold_lines(c, request));
  const bool all_rules = config.default_tax_enabled;
  if (!checkout::explicit_references_hold(schedule, items, today))
    return reject("A restaurant product references a missing, inactive, or out-of-date tax rule");
  if (!checkout::every_item_covered(schedule, items, all_rules, today))
    return reject("Every restaurant product requires an applicable tax rule or explicit 0% exemption");
  if (!header_reconciles(snapshot, config, checkout::cents_or_zero(payment.tax_amount)))
    return reject("Restaurant tax snapshot does not reconcile with checkout totals");
  if (!lines_reconcile(snapshot)) return reject("Restaurant tax lines do not reconcile with their summary");
  for (const auto& line : snapshot.lines)
    if (!line_is_well_formed(line)) return reject("Restaurant tax snapshot contains an invalid line");
  TRY(check_lines_against_rates(snapshot, schedule, today));
  const auto applicable = checkout::applicable_tax_rule_ids(schedule, items, all_rules, today);
  if (auto failure = checkout::check_percentage_tax_bases(schedule, items, applicable, all_rules, today,
                                                           checkout::cents_or_zero(payment.discount_amount),
                                                           config.compound_taxes, snapshot, "Restaurant"))
    return reject(*failure);
  if (!checkout::tax_line_set_holds(schedule, items, applicable, all_rules, today, snapshot))
    return reject(
        "Restaurant tax snapshot does not contain exactly one line for each applicable product rule and fiscal charge");
  return check_fiscal_charge(snapshot, config, payment);
}

}  // namespace

Result<void> check_restaurant_sale_tax(db::Connection& connection, const RestaurantSaleRequest& request,
                                       std::string_view today) {
  const auto engine = TRY(read_tax_engine(connection));
  if (!engine.on) {
    if (checkout::cents_or_zero(request.payment.tax_amount) != 0 || request.payment.tax_snapshot)
      return reject("Tax cannot be applied while the tax feature or tax engine is disabled");
    return {};
  }
  return check_snapshot(connection, request, *engine.config, today);
}

}  // namespace pos::restaurant
