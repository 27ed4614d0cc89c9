// Stock levels and restock lists, the expiry risk board, and storage zones
// with product placement.
#include "json/json.hpp"
#include "stock/expiry_board_store.hpp"
#include "stock/restock_store.hpp"
#include "stock/stock_commands.hpp"
#include "stock/stock_level_store.hpp"
#include "stock/storage_zone_store.hpp"

namespace pos::stock {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kManageZones = "inventory.manage";

Result<CommandAnswer> get_low_stock_products(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer::json_text(json::to_text(TRY(db_get_low_stock_products(ctx.db()))));
}

// Dead stock tells what the shop's money is tied up in: inventory data.
Result<CommandAnswer> list_dead_stock(CommandContext& ctx) {
  const auto days = TRY(ctx.arg<std::int64_t>("daysThreshold"));
  TRY(ctx.require_permission("inventory"));
  return CommandAnswer(TRY(db_list_dead_stock(ctx.db(), days, ctx.now())));
}

Result<CommandAnswer> get_restock_recommendations(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer::json_text(json::to_text(TRY(db_get_restock_recommendations(ctx.db(), ctx.now()))));
}

Result<CommandAnswer> get_expiry_risk_board(CommandContext& ctx) {
  ExpiryBoardQuery query;
  query.horizon_days = TRY(ctx.arg<std::optional<std::int64_t>>("horizonDays")).value_or(30);
  query.zone_id = TRY(ctx.arg<std::optional<std::string>>("zoneId"));
  query.search = TRY(ctx.arg<std::optional<std::string>>("search"));
  query.bucket = TRY(ctx.arg<std::optional<std::string>>("bucket"));
  query.limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit")).value_or(60);
  query.offset = TRY(ctx.arg<std::optional<std::int64_t>>("offset")).value_or(0);
  TRY(ctx.require_session());
  return CommandAnswer(TRY(db_get_expiry_risk_board(ctx.db(), query, ctx.now())));
}

Result<CommandAnswer> list_storage_zones(CommandContext& ctx) {
  const auto include_archived = TRY(ctx.arg<std::optional<bool>>("includeArchived")).value_or(false);
  TRY(ctx.require_session());
  return CommandAnswer(TRY(db_list_storage_zones(ctx.db(), include_archived)));
}

Result<CommandAnswer> upsert_storage_zone(CommandContext& ctx) {
  const auto zone = TRY(ctx.arg<json::Value>("zone"));
  TRY(ctx.require_permission(kManageZones));
  return CommandAnswer(json::Value(TRY(db_upsert_storage_zone(ctx.db(), zone, ctx.now()))));
}

Result<CommandAnswer> archive_storage_zone(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::string>("id"));
  TRY(ctx.require_permission(kManageZones));
  TRY(db_archive_storage_zone(ctx.db(), id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> assign_products_to_zone(CommandContext& ctx) {
  const auto barcodes = TRY(ctx.arg<std::vector<std::string>>("barcodes"));
  const auto zone_id = TRY(ctx.arg<std::optional<std::string>>("zoneId"));
  TRY(ctx.require_permission(kManageZones));
  return CommandAnswer(json::Value(TRY(db_assign_products_to_zone(ctx.db(), barcodes, zone_id))));
}

Result<CommandAnswer> get_product_storage_page(CommandContext& ctx) {
  ProductStorageQuery query;
  query.search = TRY(ctx.arg<std::optional<std::string>>("search"));
  query.only_unassigned = TRY(ctx.arg<std::optional<bool>>("onlyUnassigned")).value_or(false);
  query.zone_id = TRY(ctx.arg<std::optional<std::string>>("zoneId"));
  query.limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit")).value_or(60);
  query.offset = TRY(ctx.arg<std::optional<std::int64_t>>("offset")).value_or(0);
  TRY(ctx.require_session());
  return CommandAnswer(TRY(db_get_product_storage_page(ctx.db(), query)));
}

}  // namespace

void register_stock_level_commands(commands::CommandTable& table) {
  table.add("get_low_stock_products", get_low_stock_products);
  table.add("list_dead_stock", list_dead_stock);
  table.add("get_restock_recommendations", get_restock_recommendations);
  table.add("get_expiry_risk_board", get_expiry_risk_board);
  table.add("list_storage_zones", list_storage_zones);
  table.add("upsert_storage_zone", upsert_storage_zone);
  table.add("archive_storage_zone", archive_storage_zone);
  table.add("assign_products_to_zone", assign_products_to_zone);
  table.add("get_product_storage_page", get_product_storage_page);
}

}  // namespace pos::stock
