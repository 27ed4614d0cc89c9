#include "checkout/checkout_commands.hpp"

#include "checkout/cart_commands.hpp"

#include "checkout/checkout_with_payment.hpp"
#include "checkout/lifecycle_commands.hpp"
#include "checkout/post_commit_commands.hpp"
#include "checkout/sale_transaction.hpp"
#include "commands/command_context.hpp"

namespace pos::checkout {
namespace {

using commands::CommandContext;

// The plain road: the lines and the device, nothing else. The cashier is the
// signed-in user.
Result<json::Value> create_sale(CommandContext& ctx) {
  auto device_id = TRY(ctx.arg<std::string>("deviceId"));
  auto items = TRY(ctx.arg<std::vector<SaleItem>>("items"));
  const auto user = TRY(ctx.require_permission("checkout"));
  const auto sale_id = TRY(record_simple_sale(ctx.db(), std::move(device_id), std::move(items), user.id));
  return json::Value(sale_id);
}

}  // namespace

void register_checkout_commands(commands::CommandTable& table) {
  table.add("create_sale", create_sale);
  table.add("create_sale_with_payment", create_sale_with_payment);
  register_post_commit_commands(table);
  register_lifecycle_commands(table);
  register_cart_commands(table);
}

}  // namespace pos::checkout
