// Registering, updating and deleting serialised items.
#include "electronics/electronics_commands.hpp"
#include "electronics/electronics_item_create.hpp"
#include "electronics/electronics_item_delete.hpp"
#include "electronics/electronics_item_update.hpp"
#include "json/json.hpp"

namespace pos::electronics {
namespace {

using commands::CommandContext;

constexpr std::string_view kPermission = "electronics_register";

Result<commands::CommandAnswer> create_item(CommandContext& ctx) {
  const auto device = TRY(ctx.arg<json::Value>("device"));
  const auto product = TRY(ctx.arg<std::optional<json::Value>>("product"));
  const auto key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(ctx.require_permission(kPermission));
  return commands::CommandAnswer(
      TRY(db_electronics_register_create(ctx.db(), device, product, key, user.id, user.name)));
}

Result<commands::CommandAnswer> update_item(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto patch = TRY(ctx.arg<json::Value>("patch"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto user = TRY(ctx.require_permission(kPermission));
  return commands::CommandAnswer(
      TRY(db_electronics_register_update(ctx.db(), id, patch, expected_version, user.id, user.name)));
}

Result<commands::CommandAnswer> delete_item(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto hard = TRY(ctx.arg<bool>("hard"));
  const auto reason = TRY(ctx.arg<std::optional<std::string>>("reason"));
  const auto user = TRY(ctx.require_permission(kPermission));
  return commands::CommandAnswer(
      TRY(db_electronics_register_delete(ctx.db(), id, expected_version, hard, reason, user.id, user.name)));
}

}  // namespace

void register_item_commands(commands::CommandTable& table) {
  table.add("electronics_register_create", create_item);
  table.add("electronics_register_update", update_item);
  table.add("electronics_register_delete", delete_item);
}

}  // namespace pos::electronics
