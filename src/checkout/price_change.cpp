#include "checkout/price_change.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "catalog/stock_store.hpp"
#include "commands/guards.hpp"
#include "db/value_helpers.hpp"
#include "history/remote_approvals.hpp"

namespace pos::checkout {

std::optional<std::string> payment_method_permission(const std::optional<std::string>& method) {
  if (!method) return std::nullopt;
  std::string text(db::trim_unicode(*method));
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  if (text.find("credit") != std::string::npos) return "checkout.credit_payment";
  if (text.find("gift") != std::string::npos) return "checkout.gift_card_payment";
  return std::nullopt;
}

Result<bool> below_cost_policy_applies(db::Database& db, const commands::SessionUser& user,
                                       std::int64_t below_cost_cents, std::int64_t cost_total_cents) {
  const auto policy = TRY(history::load_below_cost_policy(db));
  if (user.role == "admin") return false;
  if (!TRY(commands::role_has_permission(db, user.id, user.role, "remote_approvals.request"))) return false;
  if (!TRY(commands::role_has_permission(db, user.id, user.role, "remote_approvals.below_cost"))) return false;
  if (!policy.enabled) return false;
  if (policy.min_amount_cents <= 0 && policy.min_percent <= 0) return true;
  if (policy.min_amount_cents > 0 && below_cost_cents >= policy.min_amount_cents) return true;
  return policy.min_percent > 0 && cost_total_cents > 0 &&
         static_cast<double>(below_cost_cents) * 100.0 / static_cast<double>(cost_total_cents) >= policy.min_percent;
}

Result<PriceChangeDecision> price_change_needs_approval(db::Database& db, const commands::SessionUser& user,
                                                        const std::vector<SaleItem>& lines, double discount) {
  PriceChangeDecision d;
  const auto catalogue = catalog::get_catalog_unit_price_cents(db, lines);
  if (!catalogue) return fail("Failed to verify checkout prices: " + catalogue.error().message);
  d.catalogue_total_cents = catalogue->catalog_total_cents;
  d.override_reduction_cents = catalogue->price_reduction_cents;
  d.discount_cents = std::max<std::int64_t>(db::amount_to_cents(discount), 0);
  const auto costs = catalog::get_product_cost_cents(db, lines, d.discount_cents);
  if (!costs) return fail("Failed to verify product costs: " + costs.error().message);
  d.cost_total_cents = costs->cost_total_cents;
  d.below_cost_cents = costs->below_cost_cents;
  d.total_reduction_cents = d.override_reduction_cents + d.discount_cents;

  const auto holds = [&](std::string_view key) { return commands::role_has_permission(db, user.id, user.role, key); };
  const bool discount_key = TRY(holds("checkout.discount"));
  const bool override_key = TRY(holds("checkout.price_override"));
  const bool request_key = TRY(holds("remote_approvals.request"));
  bool price_changes_key = false;
  bool sale_discounts_key = false;
  if (request_key) {
    price_changes_key = TRY(holds("remote_approvals.price_changes"));
    sale_discounts_key = TRY(holds("remote_approvals.sale_discounts"));
  }
  const bool overrides_allowed = override_key || d.override_reduction_cents <= 0;
  const bool discount_lacking = d.discount_cents > 0 && !discount_key;
  const bool lacking = !overrides_allowed || discount_lacking;
  const bool approval_route = request_key ? (overrides_allowed || price_changes_key) &&
                                                (!discount_lacking || sale_discounts_key)
                                          : !lacking;
  const bool below_cost = TRY(below_cost_policy_applies(db, user, d.below_cost_cents, d.cost_total_cents));
  d.approval_required = lacking ? approval_route && (d.total_reduction_cents > 0 || below_cost) : below_cost;
  d.permitted = (lacking && d.total_reduction_cents != 0) ? false : !below_cost;
  d.request_type = below_cost ? "below_cost" : "large_discount";
  return d;
}

}  // namespace pos::checkout
