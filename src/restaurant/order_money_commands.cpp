// Voids, comps, payments, reversals and refunds of restaurant orders. Each
// command reads its arguments, runs its guard, and runs one operation under
// the database lock with the signed-in user as the actor.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "accounts/sign_in.hpp"
#include "accounts/users_store.hpp"
#include "commands/command_context.hpp"
#include "commands/guards.hpp"
#include "restaurant/order_comp_void_store.hpp"
#include "restaurant/payment_ledger_store.hpp"
#include "restaurant/restaurant_commands.hpp"

namespace pos::restaurant {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kCompKey = "restaurant.comp";

ActingUser actor_of(const commands::SessionUser& user) { return ActingUser{user.id, user.name, user.role}; }

bool is_refusal(const Error& error) {
  return error.kind == ErrorKind::PermissionDenied || error.kind == ErrorKind::InvalidInput ||
         error.kind == ErrorKind::NotFound;
}

// The manager who approves a comp must be an active account holding the comp
// key. Naming someone other than the signed-in user needs that person's PIN,
// checked with the sign-in's lock-out: a wrong PIN counts, a locked account is
// refused. Every refusal reads the same, so the answer tells nothing about
// which part failed; none writes an audit row.
Result<void> check_comp_approver(CommandContext& ctx, const commands::SessionUser& user, std::int64_t manager_id,
                                 const std::optional<std::string>& manager_pin) {
  const auto denied = [] {
    return std::unexpected(Error(std::string(commands::kPermissionDeniedPrefix) + std::string(kCompKey),
                                 ErrorKind::PermissionDenied));
  };
  const auto manager = TRY(accounts::load_user(ctx.db(), manager_id));
  if (!manager || !manager->active) return denied();
  if (!TRY(commands::role_has_permission(ctx.db(), manager_id, manager->role, kCompKey))) return denied();
  if (manager_id == user.id) return {};
  if (!manager_pin) return denied();
  auto right = accounts::check_account_pin(ctx.db(), manager_id, *manager_pin, ctx.now());
  if (!right) {
    if (is_refusal(right.error())) return denied();
    return std::unexpected(right.error());
  }
  if (!*right) return denied();
  return {};
}

Result<CommandAnswer> comp_item_command(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  const auto item_id = TRY(ctx.arg<std::int64_t>("itemId"));
  const auto reason = TRY(ctx.arg<std::string>("reason"));
  const auto manager_id = TRY(ctx.arg<std::int64_t>("managerUserId"));
  const auto manager_pin = TRY(ctx.arg<std::optional<std::string>>("managerPin"));
  const auto user = TRY(ctx.require_permission(kCompKey));
  TRY(check_comp_approver(ctx, user, manager_id, manager_pin));
  const auto done = TRY(db_restaurant_comp_order_item(ctx.db(), actor_of(user), order_id, item_id, reason, manager_id));
  return CommandAnswer::record(done.item);
}

Result<CommandAnswer> void_item_command(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  const auto item_id = TRY(ctx.arg<std::int64_t>("itemId"));
  const auto reason = TRY(ctx.arg<std::string>("reason"));
  const auto user = TRY(ctx.require_permission("restaurant.void"));
  const auto done = TRY(db_restaurant_void_order_item(ctx.db(), actor_of(user), order_id, item_id, reason));
  return CommandAnswer::record(done.item);
}

Result<CommandAnswer> apply_payment_command(CommandContext& ctx) {
  ApplyPaymentInput input;
  input.order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  input.method = TRY(ctx.arg<std::string>("method"));
  input.amount_cents = TRY(ctx.arg<std::int64_t>("amountCents"));
  input.tip_cents = TRY(ctx.arg<std::optional<std::int64_t>>("tipCents"));
  input.change_cents = TRY(ctx.arg<std::optional<std::int64_t>>("changeCents"));
  input.gift_card_id = TRY(ctx.arg<std::optional<std::int64_t>>("giftCardId"));
  input.credit_customer_id = TRY(ctx.arg<std::optional<std::string>>("creditCustomerId"));
  input.split_payment_id = TRY(ctx.arg<std::optional<std::int64_t>>("splitPaymentId"));
  input.notes = TRY(ctx.arg<std::optional<std::string>>("notes"));
  const auto user = TRY(ctx.require_permission("restaurant.settle"));
  return CommandAnswer::record(TRY(db_restaurant_apply_payment(ctx.db(), actor_of(user), input)));
}

Result<CommandAnswer> reverse_payment_command(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  const auto payment_id = TRY(ctx.arg<std::int64_t>("paymentId"));
  const auto reason = TRY(ctx.arg<std::optional<std::string>>("reason"));
  const auto user = TRY(ctx.require_permission("restaurant.refund"));
  return CommandAnswer::record(
      TRY(db_restaurant_reverse_payment(ctx.db(), actor_of(user), order_id, payment_id, reason)));
}

Result<CommandAnswer> refund_order_command(CommandContext& ctx) {
  RefundOrderInput input;
  input.order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  input.refund_lines = TRY(ctx.arg<std::vector<RefundLine>>("refundLines"));
  input.reason = TRY(ctx.arg<std::string>("reason"));
  const auto user = TRY(ctx.require_permission("restaurant.refund"));
  return CommandAnswer::json_text(json::to_text(TRY(db_restaurant_refund_order(ctx.db(), actor_of(user), input))));
}

Result<CommandAnswer> list_payments_command(CommandContext& ctx) {
  const auto order_id = TRY(ctx.arg<std::int64_t>("orderId"));
  TRY(ctx.require_session());
  return CommandAnswer::json_text(json::to_text(TRY(db_restaurant_list_payments(ctx.db(), order_id))));
}

}  // namespace

void register_order_money_commands(commands::CommandTable& table) {
  table.add("restaurant_comp_order_item", comp_item_command);
  table.add("restaurant_void_order_item", void_item_command);
  table.add("restaurant_apply_payment", apply_payment_command);
  table.add("restaurant_reverse_payment", reverse_payment_command);
  table.add("restaurant_refund_order", refund_order_command);
  table.add("restaurant_list_payments", list_payments_command);
}

}  // namespace pos::restaurant
