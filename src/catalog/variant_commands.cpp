// Product variants and their sales ranking.
#include "catalog/stock_command_groups.hpp"
#include "catalog/variant_performance_store.hpp"
#include "catalog/variant_store.hpp"

namespace pos::catalog {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> get_product_variants(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("productBarcode"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_get_product_variants(ctx.db(), barcode)));
}

Result<CommandAnswer> get_all_product_variants(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_get_all_product_variants(ctx.db())));
}

Result<CommandAnswer> find_variant_by_barcode(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("barcode"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_find_variant_by_barcode(ctx.db(), barcode)));
}

Result<CommandAnswer> upsert_product_variant(CommandContext& ctx) {
  const auto variant = TRY(ctx.arg<ProductVariant>("variant"));
  TRY(ctx.require_permission("products.edit"));
  return CommandAnswer::record(TRY(db_upsert_product_variant(ctx.db(), variant)));
}

Result<CommandAnswer> delete_product_variant(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission("products.edit"));
  TRY(db_delete_product_variant(ctx.db(), id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> decrement_variant_stock(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("variantId"));
  const auto qty = TRY(ctx.arg<std::int32_t>("qty"));
  TRY(ctx.require_permission("inventory.adjust"));
  TRY(db_decrement_variant_stock(ctx.db(), id, qty));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_variant_performance(CommandContext& ctx) {
  const auto start = TRY(ctx.arg<std::optional<std::string>>("startDate"));
  const auto end = TRY(ctx.arg<std::optional<std::string>>("endDate"));
  const auto limit = TRY(ctx.arg<std::int64_t>("limit"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_get_variant_performance(ctx.db(), start, end, limit)));
}

}  // namespace

void register_variant_commands(commands::CommandTable& table) {
  table.add("get_product_variants", get_product_variants);
  table.add("get_all_product_variants", get_all_product_variants);
  table.add("find_variant_by_barcode", find_variant_by_barcode);
  table.add("upsert_product_variant", upsert_product_variant);
  table.add("delete_product_variant", delete_product_variant);
  table.add("decrement_variant_stock", decrement_variant_stock);
  table.add("get_variant_performance", get_variant_performance);
}

}  // namespace pos::catalog
