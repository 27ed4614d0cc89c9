// Other stores' stock by barcode: get, set, a page.
#include <optional>
#include <string>

#include "commands/command_table.hpp"
#include "phone/shop/multi_store_stock_store.hpp"
#include "phone/shop/phone_shop_command_args.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> multi_store_stock_get(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("barcode"));
  TRY(ctx.require_permission("phone_register"));
  return CommandAnswer(TRY(db_phone_shop_multi_store_stock_get(ctx.db(), barcode)));
}

Result<CommandAnswer> multi_store_stock_set(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("barcode"));
  const auto entries = TRY(ctx.arg<json::Value>("entries"));
  const auto expected_version = TRY(ctx.arg<std::optional<std::int64_t>>("expectedVersion"));
  const auto user = TRY(ctx.require_permission("phone_register"));
  return CommandAnswer(TRY(db_phone_shop_multi_store_stock_set(ctx.db(), shop_user(user), shop_clock(ctx), barcode,
                                                               entries, expected_version)));
}

Result<CommandAnswer> multi_store_stock_list_page(CommandContext& ctx) {
  const auto page = TRY(read_page_request(ctx));
  TRY(ctx.require_permission("phone_register"));
  return CommandAnswer(TRY(db_phone_shop_multi_store_stock_list_page(ctx.db(), page)));
}

}  // namespace

void register_multi_store_stock_commands(commands::CommandTable& table) {
  table.add("phone_shop_multi_store_stock_get", multi_store_stock_get);
  table.add("phone_shop_multi_store_stock_set", multi_store_stock_set);
  table.add("phone_shop_multi_store_stock_list_page", multi_store_stock_list_page);
}

}  // namespace pos::phone
