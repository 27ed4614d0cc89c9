// Whether a checkout's price overrides and discount may go ahead: by the
// user's own keys, by an owner's remote approval, or not at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "checkout/sale_item.hpp"
#include "commands/command_context.hpp"

namespace pos::checkout {

// The refusal of a price change that neither the cashier's permissions nor a
// remote approval cover; it is audited.
inline constexpr std::string_view kPriceChangeDenied =
    "Permission denied: enable the required Checkout price/discount permission or Telegram approvals for this "
    "employee.";

struct PriceChangeDecision {
  std::string request_type;  // "below_cost" or "large_discount"
  std::int64_t total_reduction_cents = 0;
  std::int64_t catalogue_total_cents = 0;
  std::int64_t override_reduction_cents = 0;
  std::int64_t discount_cents = 0;
  std::int64_t below_cost_cents = 0;
  std::int64_t cost_total_cents = 0;
  bool approval_required = false;
  bool permitted = false;
};

// The key a payment method needs: "credit" in it -> checkout.credit_payment,
// else "gift" -> checkout.gift_card_payment, else none.
std::optional<std::string> payment_method_permission(const std::optional<std::string>& method);

// Whether the shop's below-cost policy holds this sale for an owner approval.
Result<bool> below_cost_policy_applies(db::Database& db, const commands::SessionUser& user,
                                       std::int64_t below_cost_cents, std::int64_t cost_total_cents);

Result<PriceChangeDecision> price_change_needs_approval(db::Database& db, const commands::SessionUser& user,
                                                        const std::vector<SaleItem>& lines, double discount);

}  // namespace pos::checkout
