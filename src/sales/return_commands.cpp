// The returns commands: recording, editing, moving and deleting returns, and
// their lists. A refund recorded by an employee whose role needs the owner's
// consent passes a remote approval first. Every change is announced to the
// scanner and terminal clients with the whole returns list.
#include <algorithm>
#include <functional>

#include "commands/guards.hpp"
#include "db/db_error.hpp"
#include "db/value_helpers.hpp"
#include "history/remote_approvals.hpp"
#include "sales/return_store.hpp"
#include "sales/return_transitions.hpp"
#include "sales/sales_commands.hpp"
#include "sales/ws_messages.hpp"

namespace pos::sales {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kOnlyApprovedReturn =
    "Permission denied: returns.edit. This employee can only accept or reject their approved return.";

// Owners and managers refund on their own authority; everybody else needs
// an approval for any refund above nothing.
bool role_needs_approval(std::string_view role, std::int64_t amount_cents) {
  return role != "admin" && role != "manager" && amount_cents > 0;
}

Result<bool> holds(CommandContext& ctx, const commands::SessionUser& user, std::string_view key) {
  return commands::role_has_permission(ctx.db(), user.id, user.role, key);
}

Result<CommandAnswer> add_return(CommandContext& ctx) {
  const auto ret = TRY(ctx.arg<ProductReturn>("ret"));
  const auto approval_id = TRY(ctx.arg<std::optional<std::string>>("approvalRequestId"));
  const auto user = TRY(ctx.require_permission("returns.add"));

  const std::int64_t amount_cents = ret.refund_amount ? db::amount_to_cents(std::max(*ret.refund_amount, 0.0)) : 0;
  const bool needs_approval = TRY(holds(ctx, user, "remote_approvals.request")) &&
                              TRY(holds(ctx, user, "remote_approvals.returns")) &&
                              role_needs_approval(user.role, amount_cents);
  if (needs_approval) {
    const history::ApprovalClaim claim{user.id, "sale_refund", amount_cents, amount_cents,
                                       refund_approval_context(ret)};
    TRY(history::find_usable_approval(ctx.db(), approval_id, claim, ctx.now()));
    TRY(history::mark_approval_executing(ctx.db(), *approval_id, ctx.now()));
  }
  // The approval is consumed in the insert's transaction: a return is never
  // stored with its approval still open, nor an approval used up without one.
  std::function<Result<void>(db::Connection&)> consume;
  if (needs_approval)
    consume = [&](db::Connection& c) {
      return history::consume_remote_approval_on(c, *approval_id, user.name, ctx.now());
    };
  const auto id = db_add_return(ctx.db(), ret, consume);
  if (!id) {
    if (needs_approval) history::reopen_approval_after_failure(ctx.db(), *approval_id, ctx.now());
    return std::unexpected(id.error());
  }
  broadcast_returns_updated(ctx.services());
  return CommandAnswer(json::Value(*id));
}

Result<CommandAnswer> update_return(CommandContext& ctx) {
  const auto ret = TRY(ctx.arg<ProductReturn>("ret"));
  TRY(ctx.require_permission("returns.edit"));
  TRY(db_update_return(ctx.db(), ret));
  broadcast_returns_updated(ctx.services());
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> update_return_status(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto text = TRY(ctx.arg<std::string>("status"));
  const auto user = TRY(ctx.require_session());
  const auto status = parse_exact_return_status(text);
  if (!status) return std::unexpected(db::invalid_parameter_error("Unknown return status '" + text + "'"));

  const bool may_edit = TRY(holds(ctx, user, "returns.edit"));
  bool allowed = may_edit;
  if (*status == ReturnStatus::Completed || *status == ReturnStatus::Rejected) {
    // An employee who recorded the return under the owner's approval may
    // accept or reject it, but never reopen it.
    bool approved = false;
    if (TRY(holds(ctx, user, "remote_approvals.request")) && TRY(holds(ctx, user, "remote_approvals.returns")))
      approved = TRY(history::refund_has_consumed_approval(ctx.db(), user.id, id));
    allowed = may_edit || approved;
  }
  if (!allowed) return fail(std::string(kOnlyApprovedReturn), ErrorKind::PermissionDenied);

  TRY(db_update_return_status(ctx.db(), id, *status, ctx.now()));
  broadcast_returns_updated(ctx.services());
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> delete_return(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission("returns.delete"));
  TRY(db_delete_return(ctx.db(), id));
  broadcast_returns_updated(ctx.services());
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_all_returns(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer::json_text(json::to_text(TRY(db_get_all_returns(ctx.db()))));
}

Result<CommandAnswer> get_returns_by_reason(CommandContext& ctx) {
  const auto start = TRY(ctx.arg<std::optional<std::string>>("startDate"));
  const auto end = TRY(ctx.arg<std::optional<std::string>>("endDate"));
  TRY(ctx.require_session());
  return CommandAnswer(TRY(db_get_returns_by_reason(ctx.db(), start, end)));
}

}  // namespace

void register_return_commands(commands::CommandTable& table) {
  table.add("add_return", add_return);
  table.add("update_return", update_return);
  table.add("update_return_status", update_return_status);
  table.add("delete_return", delete_return);
  table.add("get_all_returns", get_all_returns);
  table.add("get_returns_by_reason", get_returns_by_reason);
}

}  // namespace pos::sales
