// The price decision of a cart sale: lines below the catalogue and the sale
// discount, decided by the cashier's permissions or by a remote approval that
// the owner granted beforehand, claimed here and consumed inside the sale's
// own transaction.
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
// cashier's own permissions cover the price changes. Refusals: the audited
// price-change denial, "REMOTE_APPROVAL_REQUIRED", "REMOTE_APPROVAL_INVALID",
// "Failed to verify checkout prices: {}", "Failed to verify product costs: {}".
// `context` is the approval's context text (the device id for a cart).
Result<std::optional<std::string>> claim_cart_price_approval(commands::AppServices& app,
                                                             const commands::SessionUser& user,
                                                             const std::vector<SaleItem>& lines,
                                                             std::optional<double> discount,
                                                             const std::optional<std::string>& approval_request_id,
                                                             std::string_view context);

}  // namespace pos::checkout
