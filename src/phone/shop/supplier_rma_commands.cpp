// Supplier returns: a page, create-or-update, delete. The returns' own key
// or the phone register passes.
#include <optional>
#include <string>

#include "commands/command_table.hpp"
#include "phone/shop/phone_shop_command_args.hpp"
#include "phone/shop/supplier_rma_store.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kKey = "phone_shop.rma";

Result<CommandAnswer> supplier_rma_list_page(CommandContext& ctx) {
  const auto page = TRY(read_page_request(ctx));
  TRY(ctx.require_permission_or_phone_register(kKey));
  return CommandAnswer(TRY(db_phone_shop_supplier_rma_list_page(ctx.db(), page)));
}

Result<CommandAnswer> supplier_rma_upsert(CommandContext& ctx) {
  const auto record = TRY(ctx.arg<json::Value>("record"));
  const auto expected_version = TRY(ctx.arg<std::optional<std::int64_t>>("expectedVersion"));
  const auto user = TRY(ctx.require_permission_or_phone_register(kKey));
  return CommandAnswer(
      TRY(db_phone_shop_supplier_rma_upsert(ctx.db(), shop_user(user), shop_clock(ctx), record, expected_version)));
}

Result<CommandAnswer> supplier_rma_delete(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::string>("id"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto user = TRY(ctx.require_permission_or_phone_register(kKey));
  TRY(db_phone_shop_supplier_rma_delete(ctx.db(), shop_user(user), shop_clock(ctx), id, expected_version));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_supplier_rma_commands(commands::CommandTable& table) {
  table.add("phone_shop_supplier_rma_list_page", supplier_rma_list_page);
  table.add("phone_shop_supplier_rma_upsert", supplier_rma_upsert);
  table.add("phone_shop_supplier_rma_delete", supplier_rma_delete);
}

}  // namespace pos::phone
