// Product batches: list, create or change, take from, delete.
#include "catalog/batch_store.hpp"
#include "catalog/stock_command_groups.hpp"

namespace pos::catalog {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> list_product_batches(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::optional<std::string>>("productBarcode"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_list_product_batches(ctx.db(), barcode)));
}

Result<CommandAnswer> upsert_product_batch(CommandContext& ctx) {
  const auto batch = TRY(ctx.arg<ProductBatch>("batch"));
  TRY(ctx.require_permission("inventory.adjust"));
  return CommandAnswer(json::Value(TRY(db_upsert_product_batch(ctx.db(), batch, ctx.now()))));
}

Result<CommandAnswer> decrement_batch_quantity(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("productBarcode"));
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto qty = TRY(ctx.arg<double>("qty"));
  // A stock change like any other, not a reading.
  TRY(ctx.require_permission("inventory.adjust"));
  TRY(db_decrement_batch_quantity(ctx.db(), barcode, id, qty));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> delete_product_batch(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission("inventory.adjust"));
  TRY(db_delete_product_batch(ctx.db(), id));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_batch_commands(commands::CommandTable& table) {
  table.add("list_product_batches", list_product_batches);
  table.add("upsert_product_batch", upsert_product_batch);
  table.add("decrement_batch_quantity", decrement_batch_quantity);
  table.add("delete_product_batch", delete_product_batch);
}

}  // namespace pos::catalog
