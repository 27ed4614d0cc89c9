// Loyalty commands: bonuses, rewards and their redemption, expiry, the
// ledger page and figures, and attaching a customer to a recorded sale.
#include "customers/customer_commands.hpp"
#include "customers/customer_sale_effects.hpp"
#include "customers/loyalty_bonus_store.hpp"
#include "customers/loyalty_expiry_store.hpp"
#include "customers/loyalty_report_store.hpp"
#include "customers/loyalty_reward_store.hpp"
#include "json/json.hpp"

namespace pos::customers {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

LoyaltyActor actor_of(const commands::SessionUser& user) { return LoyaltyActor{user.id, user.name}; }

Result<CommandAnswer> loyalty_add_bonus(CommandContext& ctx) {
  const auto customer_id = TRY(ctx.arg<std::string>("customerId"));
  const auto points = TRY(ctx.arg<std::int64_t>("points"));
  const auto reference = TRY(ctx.arg<std::string>("reference"));
  const auto key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(ctx.require_permission("loyalty.adjust"));
  return CommandAnswer::record(
      TRY(db_loyalty_add_bonus(ctx.db(), customer_id, points, reference, key, actor_of(user), ctx.now())));
}

Result<CommandAnswer> loyalty_expire_points(CommandContext& ctx) {
  const auto key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(ctx.require_permission("loyalty.manage"));
  return CommandAnswer::record(TRY(db_loyalty_expire_points(ctx.db(), key, actor_of(user), ctx.now())));
}

Result<CommandAnswer> loyalty_list_rewards(CommandContext& ctx) {
  TRY(ctx.require_permission("loyalty"));
  return CommandAnswer::record(TRY(db_loyalty_list_rewards(ctx.db())));
}

Result<CommandAnswer> loyalty_create_reward(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<LoyaltyRewardInput>("input"));
  const auto key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(ctx.require_permission("loyalty.manage"));
  return CommandAnswer::record(TRY(db_loyalty_create_reward(ctx.db(), input, key, user.name, ctx.now())));
}

Result<CommandAnswer> loyalty_update_reward(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::string>("id"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto input = TRY(ctx.arg<LoyaltyRewardInput>("input"));
  const auto user = TRY(ctx.require_permission("loyalty.manage"));
  return CommandAnswer::record(
      TRY(db_loyalty_update_reward(ctx.db(), id, expected_version, input, user.name, ctx.now())));
}

Result<CommandAnswer> loyalty_delete_reward(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::string>("id"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto user = TRY(ctx.require_permission("loyalty.manage"));
  TRY(db_loyalty_delete_reward(ctx.db(), id, expected_version, user.name, ctx.now()));
  return CommandAnswer(json::Value(1));
}

Result<CommandAnswer> loyalty_redeem_reward(CommandContext& ctx) {
  const auto customer_id = TRY(ctx.arg<std::string>("customerId"));
  const auto reward_id = TRY(ctx.arg<std::string>("rewardId"));
  const auto key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(ctx.require_permission("loyalty.adjust"));
  return CommandAnswer::record(
      TRY(db_loyalty_redeem_reward(ctx.db(), customer_id, reward_id, key, actor_of(user), ctx.now())));
}

Result<CommandAnswer> loyalty_transaction_page(CommandContext& ctx) {
  LoyaltyPageQuery query;
  query.customer_id = TRY(ctx.arg<std::optional<std::string>>("customerId"));
  query.search = TRY(ctx.arg<std::optional<std::string>>("search"));
  query.limit = TRY(ctx.arg<std::int64_t>("limit"));
  query.before_created_at = TRY(ctx.arg<std::optional<std::string>>("beforeCreatedAt"));
  query.before_id = TRY(ctx.arg<std::optional<std::string>>("beforeId"));
  TRY(ctx.require_permission("loyalty"));
  return CommandAnswer::record(TRY(db_loyalty_transaction_page(ctx.db(), query)));
}

Result<CommandAnswer> loyalty_analytics_summary(CommandContext& ctx) {
  TRY(ctx.require_permission("loyalty"));
  return CommandAnswer::record(TRY(db_loyalty_analytics_summary(ctx.db(), ctx.now())));
}

Result<CommandAnswer> attach_customer_effects_to_sale(CommandContext& ctx) {
  const auto sale_id = TRY(ctx.arg<std::int64_t>("saleId"));
  const auto customer_id = TRY(ctx.arg<std::string>("customerId"));
  const auto user = TRY(ctx.require_permission("checkout"));
  return CommandAnswer(json::Value(
      TRY(db_attach_customer_effects_to_sale(ctx.db(), sale_id, customer_id, user.id, user.name, ctx.now()))));
}

}  // namespace

void register_loyalty_commands(commands::CommandTable& table) {
  table.add("loyalty_add_bonus", loyalty_add_bonus);
  table.add("loyalty_expire_points", loyalty_expire_points);
  table.add("loyalty_list_rewards", loyalty_list_rewards);
  table.add("loyalty_create_reward", loyalty_create_reward);
  table.add("loyalty_update_reward", loyalty_update_reward);
  table.add("loyalty_delete_reward", loyalty_delete_reward);
  table.add("loyalty_redeem_reward", loyalty_redeem_reward);
  table.add("loyalty_transaction_page", loyalty_transaction_page);
  table.add("loyalty_analytics_summary", loyalty_analytics_summary);
  table.add("attach_customer_effects_to_sale", attach_customer_effects_to_sale);
}

}  // namespace pos::customers
