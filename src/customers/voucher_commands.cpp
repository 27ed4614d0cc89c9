// Prepaid voucher commands: import and void need product editing; the counts
// and lists need a signed-in user.
#include "customers/customer_commands.hpp"
#include "customers/voucher_store.hpp"
#include "json/json.hpp"

namespace pos::customers {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> voucher_import_command(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<VoucherImportInput>("input"));
  const auto user = TRY(ctx.require_permission("products.edit"));
  return CommandAnswer(json::Value(TRY(voucher_import(ctx.db(), input, user.id))));
}

Result<CommandAnswer> voucher_stats_command(CommandContext& ctx) {
  const auto product_id = TRY(ctx.arg<std::int64_t>("productId"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(voucher_stats(ctx.db(), product_id)));
}

Result<CommandAnswer> voucher_void_command(CommandContext& ctx) {
  const auto code_id = TRY(ctx.arg<std::int64_t>("voucherId"));
  const auto reason = TRY(ctx.arg<std::optional<std::string>>("reason"));
  TRY(ctx.require_permission("products.edit"));
  TRY(voucher_void(ctx.db(), code_id, reason));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> voucher_list_for_product_command(CommandContext& ctx) {
  const auto product_id = TRY(ctx.arg<std::int64_t>("productId"));
  const auto status_filter = TRY(ctx.arg<std::optional<std::string>>("statusFilter"));
  const auto limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit"));
  TRY(ctx.require_session());
  return CommandAnswer::json_text(
      json::to_text(TRY(voucher_list_for_product(ctx.db(), product_id, status_filter, limit.value_or(500)))));
}

Result<CommandAnswer> voucher_get_for_sale_command(CommandContext& ctx) {
  const auto sale_id = TRY(ctx.arg<std::int64_t>("saleId"));
  TRY(ctx.require_session());
  return CommandAnswer::json_text(json::to_text(TRY(voucher_get_for_sale(ctx.db(), sale_id))));
}

}  // namespace

void register_voucher_commands(commands::CommandTable& table) {
  table.add("voucher_import", voucher_import_command);
  table.add("voucher_stats", voucher_stats_command);
  table.add("voucher_void", voucher_void_command);
  table.add("voucher_list_for_product", voucher_list_for_product_command);
  table.add("voucher_get_for_sale", voucher_get_for_sale_command);
}

}  // namespace pos::customers
