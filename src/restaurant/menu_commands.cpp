// Menu commands: modifier groups and their product links, recipes, and the
// recipe stock deduction that a sale's post-commit job asks for.
#include "restaurant/modifier_store.hpp"
#include "restaurant/recipe_deduction_store.hpp"
#include "restaurant/recipe_store.hpp"
#include "restaurant/restaurant_commands.hpp"

namespace pos::restaurant {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kInventoryManageKey = "inventory.manage";
constexpr std::string_view kCheckoutKey = "checkout";

// ---- Modifier groups ---------------------------------------------------------

Result<CommandAnswer> add_modifier_group(CommandContext& ctx) {
  const auto group = TRY(ctx.arg<json::Value>("group"));
  TRY(ctx.require_permission(kInventoryManageKey));
  return CommandAnswer(json::Value(TRY(db_add_modifier_group(ctx.db(), group, ctx.now()))));
}

Result<CommandAnswer> update_modifier_group(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("groupId"));
  const auto data = TRY(ctx.arg<json::Value>("data"));
  TRY(ctx.require_permission(kInventoryManageKey));
  TRY(db_update_modifier_group(ctx.db(), id, data));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> delete_modifier_group(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("groupId"));
  TRY(ctx.require_permission(kInventoryManageKey));
  TRY(db_delete_modifier_group(ctx.db(), id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_all_modifier_groups(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer::json_text(json::to_text(TRY(db_get_all_modifier_groups(ctx.db()))));
}

Result<CommandAnswer> get_product_modifier_groups(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("productBarcode"));
  TRY(ctx.require_session());
  return CommandAnswer::json_text(json::to_text(TRY(db_get_product_modifier_groups(ctx.db(), barcode))));
}

Result<CommandAnswer> set_product_modifier_groups(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("productBarcode"));
  const auto group_ids = TRY(ctx.arg<std::vector<std::int64_t>>("groupIds"));
  TRY(ctx.require_permission(kInventoryManageKey));
  TRY(db_set_product_modifier_groups(ctx.db(), barcode, group_ids));
  return CommandAnswer(json::Value());
}

// ---- Recipes -----------------------------------------------------------------

Result<CommandAnswer> add_recipe(CommandContext& ctx) {
  const auto recipe = TRY(ctx.arg<json::Value>("recipe"));
  TRY(ctx.require_permission(kInventoryManageKey));
  return CommandAnswer(json::Value(TRY(db_add_recipe(ctx.db(), recipe))));
}

Result<CommandAnswer> update_recipe(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("recipeId"));
  const auto recipe = TRY(ctx.arg<json::Value>("recipe"));
  TRY(ctx.require_permission(kInventoryManageKey));
  TRY(db_update_recipe(ctx.db(), id, recipe));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> delete_recipe(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("recipeId"));
  TRY(ctx.require_permission(kInventoryManageKey));
  TRY(db_delete_recipe(ctx.db(), id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_all_recipes(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer::json_text(json::to_text(TRY(db_get_all_recipes(ctx.db()))));
}

Result<CommandAnswer> get_recipe_by_barcode(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("barcode"));
  TRY(ctx.require_session());
  const auto recipe = TRY(db_get_recipe_by_barcode(ctx.db(), barcode));
  if (!recipe) return CommandAnswer(json::Value());
  return CommandAnswer::record(*recipe);
}

// ---- Stock deduction after a sale --------------------------------------------

// Changing stock is shop state: like the other post-commit job commands it
// needs a signed-in user allowed to check out.
Result<CommandAnswer> apply_post_commit_recipe_deduction_once(CommandContext& ctx) {
  const auto job_id = TRY(ctx.arg<std::int64_t>("jobId"));
  const auto sale_id = TRY(ctx.arg<std::int64_t>("saleId"));
  const auto barcode = TRY(ctx.arg<std::string>("barcode"));
  const auto deduction = TRY(ctx.arg<double>("deduction"));
  TRY(ctx.require_permission(kCheckoutKey));
  TRY(db_apply_post_commit_recipe_deduction_once(ctx.db(), job_id, sale_id, barcode, deduction));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_menu_commands(commands::CommandTable& table) {
  table.add("add_modifier_group", add_modifier_group);
  table.add("update_modifier_group", update_modifier_group);
  table.add("delete_modifier_group", delete_modifier_group);
  table.add("get_all_modifier_groups", get_all_modifier_groups);
  table.add("get_product_modifier_groups", get_product_modifier_groups);
  table.add("set_product_modifier_groups", set_product_modifier_groups);
  table.add("add_recipe", add_recipe);
  table.add("update_recipe", update_recipe);
  table.add("delete_recipe", delete_recipe);
  table.add("get_all_recipes", get_all_recipes);
  table.add("get_recipe_by_barcode", get_recipe_by_barcode);
  table.add("apply_post_commit_recipe_deduction_once", apply_post_commit_recipe_deduction_once);
}

}  // namespace pos::restaurant
