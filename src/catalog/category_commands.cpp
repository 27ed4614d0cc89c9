// The category list's commands and the per-category sales analytics.
#include "catalog/catalog_commands.hpp"
#include "catalog/category_analytics_store.hpp"
#include "catalog/category_store.hpp"

namespace pos::catalog {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kEditKey = "products.edit";

Result<CommandAnswer> add_category(CommandContext& ctx) {
  const auto category = TRY(ctx.arg<Category>("category"));
  TRY(ctx.require_permission(kEditKey));
  return CommandAnswer(json::Value(TRY(db_add_category(ctx.db(), category))));
}

Result<CommandAnswer> update_category(CommandContext& ctx) {
  const auto category = TRY(ctx.arg<Category>("category"));
  TRY(ctx.require_permission(kEditKey));
  TRY(db_update_category(ctx.db(), category));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> delete_category(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission(kEditKey));
  TRY(db_delete_category(ctx.db(), id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_all_categories(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_get_all_categories(ctx.db())));
}

Result<CommandAnswer> get_category_analytics(CommandContext& ctx) {
  const auto days = TRY(ctx.arg<std::int32_t>("days"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_get_category_analytics(ctx.db(), days)));
}

}  // namespace

void register_category_commands(commands::CommandTable& table) {
  table.add("add_category", add_category);
  table.add("update_category", update_category);
  table.add("delete_category", delete_category);
  table.add("get_all_categories", get_all_categories);
  table.add("get_category_analytics", get_category_analytics);
}

}  // namespace pos::catalog
