// A customer's running totals, pricing tier and checkout signal.
#include "customers/customer_record_commands.hpp"
#include "customers/customer_store.hpp"

namespace pos::customers {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> update_customer_stats(CommandContext& ctx) {
  const auto customer_id = TRY(ctx.arg<std::string>("customerId"));
  const auto spent = TRY(ctx.arg<double>("spent"));
  const auto orders = TRY(ctx.arg<std::int64_t>("orders"));
  TRY(ctx.require_permission("customers.edit"));
  TRY(db_update_customer_stats(ctx.db(), customer_id, spent, orders, ctx.now()));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> set_customer_tier(CommandContext& ctx) {
  const auto customer_id = TRY(ctx.arg<std::string>("customerId"));
  const auto tier = TRY(ctx.arg<std::string>("tier"));
  TRY(ctx.require_permission("customers.edit"));
  TRY(db_set_customer_tier(ctx.db(), customer_id, tier, ctx.now()));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> set_customer_checkout_signal(CommandContext& ctx) {
  const auto customer_id = TRY(ctx.arg<std::string>("customerId"));
  const auto signal = TRY(ctx.arg<std::string>("signal"));
  const auto note = TRY(ctx.arg<std::string>("note"));
  TRY(ctx.require_permission("customers.edit"));
  TRY(db_set_customer_checkout_signal(ctx.db(), customer_id, signal, note, ctx.now()));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_customer_state_commands(commands::CommandTable& table) {
  table.add("update_customer_stats", update_customer_stats);
  table.add("set_customer_tier", set_customer_tier);
  table.add("set_customer_checkout_signal", set_customer_checkout_signal);
}

}  // namespace pos::customers
