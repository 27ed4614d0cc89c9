#include "checkout/cart_price_approval.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "catalog/stock_store.hpp"
#include "commands/guards.hpp"
#include "commands/permission_denied_audit.hpp"
#include "db/value_helpers.hpp"

namespace pos::checkout {
namespace {

constexpr std::string_view kPriceChangeRefused =
    "Permission denied: enable the required Checkout price/discount permission or Telegram approvals for this "
    "employee.";

}  // namespace

Result<std::optional<std::string>> claim_cart_price_approval(commands::AppServices& app,
                                                             const commands::SessionUser& user,
                                                             const std::vector<SaleItem>& lines,
                                                             std::optional<double> discount,
                                                             const std::optional<std::string>& approval_request_id,
                                                             std::string_view /*context*/) {
  auto& db = *app.db;
  auto totals = catalog::get_catalog_unit_price_cents(db, lines);
  if (!totals) return fail(fmt::format("Failed to verify checkout prices: {}", totals.error().message));
  const std::int64_t override_cents = totals->price_reduction_cents;
  const std::int64_t discount_cents = std::max<std::int64_t>(0, db::amount_to_cents(discount.value_or(0.0)));
  const std::int64_t total_reduction = override_cents + discount_cents;

  auto holds = [&](std::string_view key) { return commands::role_has_permission(db, user.id, user.role, key); };
  const bool may_discount = TRY(holds("checkout.discount"));
  const bool may_override = TRY(holds("checkout.price_override"));
  const bool may_request = TRY(holds("remote_approvals.request"));
  const bool may_request_prices = may_request && TRY(holds("remote_approvals.price_changes"));
  const bool may_request_discounts = may_request && TRY(holds("remote_approvals.sale_discounts"));

  const bool overrides_allowed = may_override || override_cents <= 0;
  const bool discount_lacking = discount_cents > 0 && !may_discount;
  const bool lacking = !overrides_allowed || discount_lacking;
  const bool approval_route = may_request ? (overrides_allowed || may_request_prices) &&
                                                (!discount_lacking || may_request_discounts)
                                          : !lacking;
  // The below-cost policy is not consulted here yet: only reductions ask for an approval.
  const bool approval_required = lacking && approval_route && total_reduction > 0;
  const bool permitted = !(lacking && total_reduction != 0);

  if (total_reduction > 0 && !permitted && !approval_required) {
    commands::audit_permission_denied(db, user, "checkout.price_override OR checkout.discount", app.now());
    return fail(std::string(kPriceChangeRefused));
  }
  if (!approval_required) return std::optional<std::string>();
  if (!approval_request_id || db::trim_unicode(*approval_request_id).empty()) return fail("REMOTE_APPROVAL_REQUIRED");
  // No approval can be verified before the shared approval steps are wired
  // in, so none is ever taken as valid.
  return fail("REMOTE_APPROVAL_INVALID");
}

void settle_cart_price_approval(commands::AppServices&, const std::string&, const commands::SessionUser&, bool) {
  // Nothing is claimed yet (see above), so there is nothing to settle.
}

}  // namespace pos::checkout
