// Cash put into or taken out of a shift's drawer, and the list of a shift's
// movements. A cash-out may need the owner's approval: the shop's "cash_out"
// policy decides, for employees who hold both "remote_approvals.request" and
// "remote_approvals.cash_out"; administrators never need one.
#include <cmath>

#include <fmt/format.h>

#include "commands/guards.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "history/remote_approvals.hpp"
#include "register/cash_movement_commands.hpp"
#include "register/cash_movement_store.hpp"

namespace pos::register_shifts {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

struct CashOutPolicy {
  bool enabled = false;
  std::int64_t min_amount_cents = 0;
};

Result<CashOutPolicy> load_cash_out_policy(db::Database& db) {
  auto guard = TRY(db.conn());
  const auto policy = TRY(db::query_optional_row(
      *guard, "SELECT enabled, min_amount_cents FROM remote_approval_policies WHERE action = 'cash_out'", {},
      [](const db::Row& row) -> Result<CashOutPolicy> {
        return CashOutPolicy{TRY(row.get_bool(0)), TRY(row.get_int64(1))};
      }));
  if (!policy) return fail("Approval policy was not found");
  return *policy;
}

Result<bool> cash_out_policy_applies(db::Database& db, const commands::SessionUser& user, std::int64_t amount_cents) {
  // The policy row is looked up first, so a missing row fails for an
  // administrator too.
  const auto policy = TRY(load_cash_out_policy(db));
  if (user.role == "admin") return false;
  if (!TRY(commands::role_has_permission(db, user.id, user.role, "remote_approvals.request"))) return false;
  if (!TRY(commands::role_has_permission(db, user.id, user.role, "remote_approvals.cash_out"))) return false;
  return policy.enabled && (policy.min_amount_cents <= 0 || amount_cents >= policy.min_amount_cents);
}

// The text an approval of a cash-out is granted for: "<shift id>:<cents>".
std::string cash_out_payload(std::string_view shift_id, std::int64_t amount_cents) {
  return fmt::format("{}:{}", shift_id, amount_cents);
}

// None when no approval is needed; otherwise the approved request, checked
// against the user, the amount and the payload, now marked 'executing'.
Result<std::optional<std::string>> claim_cash_out_approval(db::Database& db, const commands::SessionUser& user,
                                                           const std::optional<std::string>& approval_id,
                                                           std::string_view shift_id, std::int64_t amount_cents,
                                                           std::chrono::system_clock::time_point now) {
  if (!TRY(cash_out_policy_applies(db, user, amount_cents))) return std::optional<std::string>();
  const history::ApprovalClaim claim{user.id, "cash_out", amount_cents, amount_cents,
                                     cash_out_payload(shift_id, amount_cents)};
  TRY(history::find_usable_approval(db, approval_id, claim, now));
  TRY(history::mark_approval_executing(db, *approval_id, now));
  return approval_id;
}

Result<CommandAnswer> add_cash_movement(CommandContext& ctx) {
  const auto movement_id = TRY(ctx.arg<std::string>("movementId"));
  const auto shift_id = TRY(ctx.arg<std::string>("shiftId"));
  const auto type = TRY(ctx.arg<std::string>("movementType"));
  const auto amount = TRY(ctx.arg<double>("amount"));
  const auto reason = TRY(ctx.arg<std::string>("reason"));
  const auto timestamp = TRY(ctx.arg<std::string>("timestamp"));
  TRY(ctx.arg<std::optional<std::string>>("user"));
  const auto approval_id = TRY(ctx.arg<std::optional<std::string>>("approvalRequestId"));
  const auto user = TRY(ctx.require_permission("cash_drawer.cash_in_out"));

  if (type != "cash_in" && type != "cash_out") return fail("Unsupported cash movement type");
  if (!std::isfinite(amount) || amount <= 0) return fail("Cash movement amount must be positive");
  const auto cents = db::amount_to_cents(amount);
  if (cents <= 0) return fail("Cash movement amount is too small");

  std::optional<std::string> claimed;
  if (type == "cash_out")
    claimed = TRY(claim_cash_out_approval(ctx.db(), user, approval_id, shift_id, cents, ctx.now()));
  // The approval is consumed inside the movement's transaction: the cash
  // never leaves the drawer on the books with its approval still open.
  BeforeMovementCommit consume;
  if (claimed)
    consume = [&](db::Connection& connection) {
      return history::consume_remote_approval_on(connection, *claimed, user.name, ctx.now());
    };
  const auto id = db_add_cash_movement(ctx.db(), {movement_id, shift_id, type, cents, reason, timestamp, user.name},
                                       consume);
  if (!id) {
    // One approval serves one attempt.
    if (claimed) history::cancel_executing_approval(ctx.db(), *claimed, ctx.now());
    return std::unexpected(id.error());
  }
  return CommandAnswer(json::Value(*id));
}

Result<CommandAnswer> get_shift_movements(CommandContext& ctx) {
  const auto shift_id = TRY(ctx.arg<std::string>("shiftId"));
  TRY(ctx.require_permission("cash_drawer"));
  return CommandAnswer::record(TRY(db_get_shift_movements(ctx.db(), shift_id)));
}

}  // namespace

void register_cash_movement_commands(commands::CommandTable& table) {
  table.add("add_cash_movement", add_cash_movement);
  table.add("get_shift_movements", get_shift_movements);
}

}  // namespace pos::register_shifts
