#include "checkout/cart_price_approval.hpp"

#include "checkout/price_change.hpp"
#include "commands/permission_denied_audit.hpp"
#include "history/remote_approvals.hpp"

namespace pos::checkout {

Result<std::optional<std::string>> claim_cart_price_approval(commands::AppServices& app,
                                                             const commands::SessionUser& user,
                                                             const std::vector<SaleItem>& lines,
                                                             std::optional<double> discount,
                                                             const std::optional<std::string>& approval_request_id,
                                                             std::string_view context) {
  auto& db = *app.db;
  const auto decision = TRY(price_change_needs_approval(db, user, lines, discount.value_or(0.0)));
  if (decision.total_reduction_cents > 0 && !decision.permitted && !decision.approval_required) {
    commands::audit_permission_denied(db, user, "checkout.price_override OR checkout.discount", app.now());
    return fail(std::string(kPriceChangeDenied));
  }
  if (!decision.approval_required) return std::optional<std::string>();
  const bool below_cost = decision.request_type == "below_cost";
  const history::ApprovalClaim claim{user.id, decision.request_type,
                                     below_cost ? decision.below_cost_cents : decision.total_reduction_cents,
                                     below_cost ? decision.cost_total_cents : decision.catalogue_total_cents,
                                     std::string(context)};
  TRY(history::find_usable_approval(db, approval_request_id, claim, app.now()));
  TRY(history::mark_approval_executing(db, *approval_request_id, app.now()));
  return approval_request_id;
}

}  // namespace pos::checkout
