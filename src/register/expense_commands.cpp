// The expense commands: add, edit (by row id, or by public id under an
// expected version), delete and list the shop's expenses. The three writes
// with an amount check it, turn it into whole cents and, where the shop's
// "expense" policy asks for it, claim the owner's approval first.
#include <cmath>

#include <fmt/format.h>

#include "db/value_helpers.hpp"
#include "history/remote_approvals.hpp"
#include "json/json.hpp"
#include "register/expense_approval.hpp"
#include "register/expense_store.hpp"
#include "register/register_commands.hpp"

namespace pos::register_shifts {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;
using MaybeApproval = std::optional<ApprovalToConsume>;

// The fields every write with an amount reads, in the order the commands list them.
Result<ExpenseFields> read_fields(CommandContext& ctx) {
  ExpenseFields f;
  f.date = TRY(ctx.arg<std::string>("date"));
  f.category = TRY(ctx.arg<std::string>("category"));
  f.description = TRY(ctx.arg<std::string>("description"));
  f.amount = TRY(ctx.arg<double>("amount"));
  f.payment_method = TRY(ctx.arg<std::string>("paymentMethod"));
  f.recurring = TRY(ctx.arg<bool>("recurring"));
  f.recurring_period = TRY(ctx.arg<std::optional<std::string>>("recurringPeriod"));
  f.notes = TRY(ctx.arg<std::optional<std::string>>("notes"));
  return f;
}

Result<void> require_positive(double amount) {
  if (!std::isfinite(amount) || amount <= 0.0) return fail("Expense amount must be positive");
  return {};
}

// The amount as whole cents; the store is then given cents / 100 so that
// both amount columns agree (12.345 is kept as 12.35 and 1235 cents).
Result<std::int64_t> whole_cents(ExpenseFields& fields) {
  const std::int64_t cents = db::amount_to_cents(fields.amount);
  if (cents < 1) return fail("Expense amount is too small");
  fields.amount = static_cast<double>(cents) / 100.0;
  return cents;
}

// Claims the approval the payload needs (if any), writes, and puts a claimed
// approval out of use when the write failed; a successful write consumed it
// in its own transaction.
template <class Write>
Result<CommandAnswer> write_under_approval(CommandContext& ctx, const commands::SessionUser& user,
                                           const std::optional<std::string>& approval_id, std::int64_t cents,
                                           const std::string& payload, Write&& write) {
  const auto claimed = TRY(claim_expense_approval(ctx.db(), user, approval_id, cents, payload, ctx.now()));
  MaybeApproval consume;
  if (claimed) consume = ApprovalToConsume{*claimed, user.name, ctx.now()};
  auto written = write(consume);
  if (!written) {
    if (claimed) history::cancel_executing_approval(ctx.db(), *claimed, ctx.now());
    return std::unexpected(written.error());
  }
  return CommandAnswer(std::move(*written));
}

Result<CommandAnswer> add_expense_command(CommandContext& ctx) {
  const auto expense_id = TRY(ctx.arg<std::string>("expenseId"));
  auto fields = TRY(read_fields(ctx));
  // Read so that a mistyped value is refused, but the signed-in user is the
  // one who adds the expense.
  (void)TRY(ctx.arg<std::optional<std::string>>("createdBy"));
  const auto approval_id = TRY(ctx.arg<std::optional<std::string>>("approvalRequestId"));
  const auto user = TRY(ctx.require_permission("expenses.add"));
  TRY(require_positive(fields.amount));
  const auto cents = TRY(whole_cents(fields));
  return write_under_approval(ctx, user, approval_id, cents, fmt::format("new:{}", cents),
                              [&](const MaybeApproval& consume) -> Result<json::Value> {
                                return json::Value(
                                    TRY(add_expense(ctx.db(), expense_id, fields, user.name, consume)));
                              });
}

Result<CommandAnswer> update_expense_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  auto fields = TRY(read_fields(ctx));
  const auto approval_id = TRY(ctx.arg<std::optional<std::string>>("approvalRequestId"));
  const auto user = TRY(ctx.require_permission("expenses.edit"));
  TRY(require_positive(fields.amount));
  const auto current = TRY(expense_amount_cents(ctx.db(), id));
  const auto cents = TRY(whole_cents(fields));
  return write_under_approval(ctx, user, approval_id, cents, fmt::format("id:{}:{}:{}", id, current, cents),
                              [&](const MaybeApproval& consume) -> Result<json::Value> {
                                TRY(update_expense(ctx.db(), id, fields, consume));
                                return json::Value();
                              });
}

Result<CommandAnswer> update_expense_by_public_id_command(CommandContext& ctx) {
  const auto expense_id = TRY(ctx.arg<std::string>("expenseId"));
  auto fields = TRY(read_fields(ctx));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto approval_id = TRY(ctx.arg<std::optional<std::string>>("approvalRequestId"));
  const auto user = TRY(ctx.require_permission("expenses.edit"));
  TRY(require_positive(fields.amount));
  const auto current = TRY(expense_amount_cents_by_public_id(ctx.db(), expense_id));
  const auto cents = TRY(whole_cents(fields));
  return write_under_approval(
      ctx, user, approval_id, cents, fmt::format("public:{}:{}:{}:{}", expense_id, current, cents, expected_version),
      [&](const MaybeApproval& consume) -> Result<json::Value> {
        TRY(update_expense_by_public_id(ctx.db(), expense_id, fields, expected_version, consume));
        return json::Value();
      });
}

Result<CommandAnswer> delete_expense_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission("expenses.delete"));
  TRY(delete_expense(ctx.db(), id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> delete_expense_by_public_id_command(CommandContext& ctx) {
  const auto expense_id = TRY(ctx.arg<std::string>("expenseId"));
  TRY(ctx.require_permission("expenses.delete"));
  TRY(delete_expense_by_public_id(ctx.db(), expense_id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_all_expenses_command(CommandContext& ctx) {
  TRY(ctx.require_permission("expenses"));
  return CommandAnswer::json_text(json::to_text(TRY(get_all_expenses(ctx.db(), ctx.now()))));
}

Result<CommandAnswer> get_expenses_by_date_range_command(CommandContext& ctx) {
  const auto start = TRY(ctx.arg<std::string>("start"));
  const auto end = TRY(ctx.arg<std::string>("end"));
  TRY(ctx.require_permission("expenses"));
  return CommandAnswer::json_text(json::to_text(TRY(get_expenses_by_date_range(ctx.db(), start, end, ctx.now()))));
}

}  // namespace

void register_expense_commands(commands::CommandTable& table) {
  table.add("add_expense", add_expense_command);
  table.add("update_expense", update_expense_command);
  table.add("update_expense_by_public_id", update_expense_by_public_id_command);
  table.add("delete_expense", delete_expense_command);
  table.add("delete_expense_by_public_id", delete_expense_by_public_id_command);
  table.add("get_all_expenses", get_all_expenses_command);
  table.add("get_expenses_by_date_range", get_expenses_by_date_range_command);
}

}  // namespace pos::register_shifts
