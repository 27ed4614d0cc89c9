// Customers' credit accounts: opening, changing and closing them, their
// ledgers, and posting movements, an adjustment under the owner's approval
// where the shop's policy asks for one.
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "accounts/audit_log_store.hpp"
#include "commands/guards.hpp"
#include "customers/customer_commands.hpp"
#include "customers/store_credit_posting.hpp"
#include "customers/store_credit_store.hpp"
#include "db/statement.hpp"
#include "db/row_reading.hpp"
#include "db/value_helpers.hpp"
#include "history/remote_approvals.hpp"

namespace pos::customers {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;
using commands::SessionUser;

constexpr std::string_view kCreditKey = "checkout.credit_payment";
constexpr std::string_view kApprovalType = "credit_adjustment";

// |cents|, the lowest 64-bit value taken as the highest.
std::int64_t magnitude(std::int64_t cents) {
  if (cents == std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::max();
  return cents < 0 ? -cents : cents;
}

Result<bool> credit_adjustment_policy_applies(db::Database& db, const SessionUser& user, std::int64_t amount_cents) {
  struct Policy {
    bool enabled = false;
    std::int64_t min_amount_cents = 0;
  };
  std::optional<Policy> policy;
  {
    auto guard = TRY(db.conn());
    policy = TRY(db::query_optional_row(
        *guard, "SELECT enabled, min_amount_cents FROM remote_approval_policies WHERE action = 'credit_adjustment'", {},
        [](const db::Row& row) -> Result<Policy> { return Policy{TRY(row.get_bool(0)), TRY(row.get_int64(1))}; }));
  }
  if (!policy) return fail("Approval policy was not found");
  if (user.role == "admin") return false;
  if (!TRY(commands::role_has_permission(db, user.id, user.role, "remote_approvals.request"))) return false;
  if (!TRY(commands::role_has_permission(db, user.id, user.role, "remote_approvals.credit_adjustments"))) return false;
  return policy->enabled && (policy->min_amount_cents <= 0 || amount_cents >= policy->min_amount_cents);
}

// The approval this user holds for `context`, now "executing"; none when the
// shop's policy asks for none.
Result<std::optional<std::string>> claim_credit_adjustment(CommandContext& ctx, const SessionUser& user,
                                                           const std::optional<std::string>& approval_id,
                                                           std::int64_t amount_cents, std::string context) {
  if (!TRY(credit_adjustment_policy_applies(ctx.db(), user, amount_cents))) return std::optional<std::string>();
  const history::ApprovalClaim claim{user.id, std::string(kApprovalType), amount_cents, amount_cents,
                                     std::move(context)};
  TRY(history::find_usable_approval(ctx.db(), approval_id, claim, ctx.now()));
  TRY(history::mark_approval_executing(ctx.db(), *approval_id, ctx.now()));
  return approval_id;
}

// The approval is consumed in the write's own transaction: a movement or a
// closing never commits with its approval still open.
CreditBeforeCommit consume_with_write(CommandContext& ctx, const std::optional<std::string>& claimed,
                                      const SessionUser& user, CreditBeforeCommit also = {}) {
  return [&ctx, claimed, user, also = std::move(also)](db::Connection& connection) -> Result<void> {
    if (also) TRY(also(connection));
    if (claimed) TRY(history::consume_remote_approval_on(connection, *claimed, user.name, ctx.now()));
    return {};
  };
}

Result<CommandAnswer> create_credit(CommandContext& ctx) {
  NewCreditAccount account;
  account.customer_id = TRY(ctx.arg<std::string>("customerId"));
  account.customer_name = TRY(ctx.arg<std::string>("customerName"));
  account.customer_phone = TRY(ctx.arg<std::string>("customerPhone"));
  account.credit_limit = TRY(ctx.arg<double>("creditLimit"));
  account.notes = TRY(ctx.arg<std::string>("notes"));
  TRY(ctx.require_permission(kCreditKey));
  return CommandAnswer(json::Value(TRY(db_create_credit(ctx.db(), account))));
}

Result<CommandAnswer> update_credit(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto credit_limit = TRY(ctx.arg<double>("creditLimit"));
  const auto status = TRY(ctx.arg<std::string>("status"));
  const auto notes = TRY(ctx.arg<std::string>("notes"));
  TRY(ctx.require_permission(kCreditKey));
  TRY(db_update_credit(ctx.db(), id, credit_limit, status, notes, ctx.now()));
  return CommandAnswer(json::Value());
}

// An account is closed rather than erased: its ledger stays, as do the sales
// and phone deals that point at it.
Result<CommandAnswer> delete_credit(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto approval_id = TRY(ctx.arg<std::optional<std::string>>("approvalRequestId"));
  const auto user = TRY(ctx.require_permission(kCreditKey));

  const auto balance = TRY(db_select_credit_balance_cents(ctx.db(), id));
  std::optional<std::string> claimed;
  if (balance != 0)
    claimed = TRY(claim_credit_adjustment(ctx, user, approval_id, magnitude(balance),
                                          fmt::format("delete:{}:{}", id, balance)));
  const auto audit = [&](db::Connection& connection) -> Result<void> {
    TRY(accounts::insert_audit_log_entry(
        connection,
        {.action = "credit.closed",
         .user = user.name,
         .details = fmt::format("Closed credit account {} with balance {}", id, db::cents_to_amount(balance)),
         .entity_type = "customer_credit",
         .entity_id = std::to_string(id),
         .old_value = std::nullopt,
         .new_value = "closed",
         .severity = "medium"},
        ctx.now()));
    return {};
  };
  auto closed = db_close_credit(ctx.db(), id, balance, ctx.now(), consume_with_write(ctx, claimed, user, audit));
  if (!closed) {
    // One approval serves one attempt.
    if (claimed) history::cancel_executing_approval(ctx.db(), *claimed, ctx.now());
    return std::unexpected(closed.error());
  }
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_all_credits(CommandContext& ctx) {
  TRY(ctx.require_permission(kCreditKey));
  return CommandAnswer::record(TRY(db_get_all_credits(ctx.db())));
}

Result<CommandAnswer> get_credit_by_customer(CommandContext& ctx) {
  const auto customer_id = TRY(ctx.arg<std::string>("customerId"));
  TRY(ctx.require_permission(kCreditKey));
  return CommandAnswer::record(TRY(db_get_credit_by_customer(ctx.db(), customer_id)));
}

Result<CommandAnswer> get_credit_transactions(CommandContext& ctx) {
  const auto credit_id = TRY(ctx.arg<std::int64_t>("creditId"));
  TRY(ctx.require_permission(kCreditKey));
  return CommandAnswer::record(TRY(db_get_credit_transactions(ctx.db(), credit_id)));
}

bool is_credit_transaction_type(std::string_view type) {
  return type == "adjustment" || type == "payment" || type == "charge" || type == "refund";
}

// Both posting commands post under the account's rules; they differ in the
// word that opens an adjustment's approval payload.
Result<CommandAnswer> post_credit_transaction(CommandContext& ctx, std::string_view payload_word) {
  CreditPosting posting;
  posting.credit_id = TRY(ctx.arg<std::int64_t>("creditId"));
  const auto amount = TRY(ctx.arg<double>("amount"));
  posting.type = TRY(ctx.arg<std::string>("txType"));
  posting.reference = TRY(ctx.arg<std::string>("reference"));
  posting.sale_id = TRY(ctx.arg<std::optional<std::int64_t>>("saleId"));
  posting.notes = TRY(ctx.arg<std::string>("notes"));
  const auto approval_id = TRY(ctx.arg<std::optional<std::string>>("approvalRequestId"));
  const auto user = TRY(ctx.require_permission(kCreditKey));

  if (!is_credit_transaction_type(posting.type)) return fail("Unsupported credit transaction type");
  if (!std::isfinite(amount) || amount == 0.0) return fail("Credit transaction amount must be a non-zero finite number");
  posting.amount_cents = db::amount_to_cents(amount);
  if (posting.amount_cents == 0) return fail("Credit transaction amount is too small");
  posting.recorded_by = user.name;
  posting.now = ctx.now();

  std::optional<std::string> claimed;
  if (posting.type == "adjustment") {
    const auto cents = magnitude(posting.amount_cents);
    claimed = TRY(claim_credit_adjustment(ctx, user, approval_id, cents,
                                          fmt::format("{}:{}:{}:{}", payload_word, posting.credit_id, cents,
                                                      posting.type)));
  }
  auto id = db_apply_credit_transaction(ctx.db(), posting, consume_with_write(ctx, claimed, user));
  if (!id) {
    if (claimed) history::cancel_executing_approval(ctx.db(), *claimed, ctx.now());
    return std::unexpected(id.error());
  }
  return CommandAnswer(json::Value(*id));
}

}  // namespace

void register_store_credit_commands(commands::CommandTable& table) {
  table.add("create_credit", create_credit);
  table.add("update_credit", update_credit);
  table.add("delete_credit", delete_credit);
  table.add("get_all_credits", get_all_credits);
  table.add("get_credit_by_customer", get_credit_by_customer);
  table.add("get_credit_transactions", get_credit_transactions);
  table.add("add_credit_transaction", [](CommandContext& ctx) { return post_credit_transaction(ctx, "add"); });
  table.add("apply_credit_transaction", [](CommandContext& ctx) { return post_credit_transaction(ctx, "apply"); });
}

}  // namespace pos::customers
