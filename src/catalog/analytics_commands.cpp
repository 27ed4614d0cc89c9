// The analytics screens of the catalogue: what each product earns and ties up
// (economics), and how each product sold with the health of its stock.
#include "catalog/catalog_commands.hpp"
#include "catalog/product_analytics_store.hpp"
#include "catalog/product_economics_store.hpp"
#include "json/json.hpp"

namespace pos::catalog {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

// Cost prices, margins and profits are the shop's financial figures: only
// those who may see cost prices get the page.
Result<CommandAnswer> list_product_economics(CommandContext& ctx) {
  ProductEconomicsQuery query;
  query.days = TRY(ctx.arg<std::int32_t>("days"));
  auto view = TRY(ctx.arg<std::optional<std::string>>("view"));
  auto sort_field = TRY(ctx.arg<std::optional<std::string>>("sortField"));
  auto sort_dir = TRY(ctx.arg<std::optional<std::string>>("sortDir"));
  auto page = TRY(ctx.arg<std::optional<std::int64_t>>("page"));
  auto page_size = TRY(ctx.arg<std::optional<std::int64_t>>("pageSize"));
  auto search = TRY(ctx.arg<std::optional<std::string>>("search"));
  auto category = TRY(ctx.arg<std::optional<std::string>>("category"));
  TRY(ctx.require_permission("products.cost"));

  if (view) query.view = std::move(*view);
  if (sort_field) query.sort_field = std::move(*sort_field);
  if (sort_dir) query.sort_dir = std::move(*sort_dir);
  if (page) query.page = *page;
  if (page_size) query.page_size = *page_size;
  if (search) query.search = std::move(*search);
  if (category) query.category = std::move(*category);
  return CommandAnswer(TRY(db_list_product_economics(ctx.db(), query)));
}

Result<CommandAnswer> get_product_analytics(CommandContext& ctx) {
  const auto days = TRY(ctx.arg<std::int32_t>("days"));
  TRY(ctx.require_session());
  return CommandAnswer::json_text(json::to_text(TRY(db_get_product_analytics(ctx.db(), days))));
}

}  // namespace

void register_analytics_commands(commands::CommandTable& table) {
  table.add("list_product_economics", list_product_economics);
  table.add("get_product_analytics", get_product_analytics);
}

}  // namespace pos::catalog
