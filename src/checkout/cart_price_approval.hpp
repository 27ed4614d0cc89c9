// The price decision of a cart sale: lines below the catalogue and the sale
// discount, decided by the cashier's permissions or by a remote approval that
// the owner granted beforehand, which is claimed here and settled after the
// sale. It stands in for the checkout's shared price decision until that one
// is wired in: same texts, same answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "checkout/sale_item.hpp"
#include "commands/command_context.hpp"

namespace pos::checkout {

// Answers the id of the approval claimed for this sale, or none when the
// cashier's own permissions cover the price changes. Refusals:
// "Permission denied: enable the required Checkout price/discount permission
// or Telegram approvals for this employee." (audited), "REMOTE_APPROVAL_REQUIRED",
// "REMOTE_APPROVAL_INVALID", "Failed to verify checkout prices: {}".
// `context` is the approval's context text (the device id for a cart).
Result<std::optional<std::string>> claim_cart_price_approval(commands::AppServices& app,
                                                             const commands::SessionUser& user,
                                                             const std::vector<SaleItem>& lines,
                                                             std::optional<double> discount,
                                                             const std::optional<std::string>& approval_request_id,
                                                             std::string_view context);

// Consumes a claimed approval once its sale committed, or reopens it.
void settle_cart_price_approval(commands::AppServices& app, const std::string& approval_id,
                                const commands::SessionUser& user, bool committed);

}  // namespace pos::checkout
