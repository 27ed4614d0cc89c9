// Stock counts and cost prices of products; registers the batch and variant
// commands beside them.
#include "catalog/catalog_commands.hpp"
#include "catalog/stock_command_groups.hpp"
#include "catalog/stock_store.hpp"

namespace pos::catalog {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

// What a cost set by hand is recorded as in the cost history.
constexpr std::string_view kManualCostSource = "manual";

Result<CommandAnswer> update_product_stock(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("barcode"));
  const auto new_stock = TRY(ctx.arg<std::int32_t>("newStock"));
  TRY(ctx.require_permission("inventory.adjust"));
  TRY(db_update_product_stock(ctx.db(), barcode, new_stock));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> increment_product_stock(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("barcode"));
  const auto delta = TRY(ctx.arg<std::int32_t>("delta"));
  TRY(ctx.require_permission("inventory.adjust"));
  return CommandAnswer(json::Value(TRY(db_increment_product_stock(ctx.db(), barcode, delta))));
}

Result<CommandAnswer> update_product_cost_price(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("barcode"));
  const auto cost_price = TRY(ctx.arg<double>("costPrice"));
  TRY(ctx.require_permission("products.cost"));
  TRY(db_update_product_cost_price(ctx.db(), barcode, cost_price, kManualCostSource));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_stock_commands(commands::CommandTable& table) {
  table.add("update_product_stock", update_product_stock);
  table.add("increment_product_stock", increment_product_stock);
  table.add("update_product_cost_price", update_product_cost_price);
  register_batch_commands(table);
  register_variant_commands(table);
}

}  // namespace pos::catalog
