// Permission override commands and the views of effective keys and baselines.
#include "accounts/account_commands.hpp"
#include "accounts/permission_overrides_store.hpp"
#include "accounts/roles.hpp"
#include "accounts/users_store.hpp"
#include "json/json.hpp"

namespace pos::accounts {
namespace {

using commands::CommandContext;

constexpr std::string_view kOverrideKey = "accounts.set_permission_override";
constexpr std::string_view kViewOthersKey = "accounts.view_others";

Result<json::Value> set_permission_override(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto permission = TRY(ctx.arg<std::string>("permission"));
  const auto effective = TRY(ctx.arg<bool>("effective"));
  const auto actor = TRY(ctx.require_permission(kOverrideKey));
  auto target = load_user(ctx.db(), user_id);
  if (!target) return fail("Failed to load target user: " + target.error().message);
  if (!*target) return fail("Target user " + std::to_string(user_id) + " not found", ErrorKind::NotFound);
  TRY(db_set_permission_override(ctx.db(), user_id, permission, effective, actor.name, ctx.now()));
  return json::Value();
}

Result<json::Value> clear_permission_override(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto permission = TRY(ctx.arg<std::string>("permission"));
  const auto actor = TRY(ctx.require_permission(kOverrideKey));
  TRY(db_clear_permission_override(ctx.db(), user_id, permission, actor.name, ctx.now()));
  return json::Value();
}

Result<json::Value> get_effective_permissions(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto session = TRY(ctx.require_session());
  if (user_id != session.id) TRY(ctx.require_permission(kViewOthersKey));
  auto user = load_user(ctx.db(), user_id);
  if (!user) return fail("Failed to load user: " + user.error().message);
  if (!*user) return fail("User " + std::to_string(user_id) + " not found", ErrorKind::NotFound);
  json::Array keys;
  for (auto& key : TRY(effective_permissions(ctx.db(), user_id, (*user)->role))) keys.emplace_back(std::move(key));
  return json::Value(std::move(keys));
}

Result<commands::CommandAnswer> get_role_permission_baseline(CommandContext& ctx) {
  const auto role = TRY(ctx.arg<std::string>("role"));
  const auto session = TRY(ctx.require_session());
  if (session.role != kAdminRole) TRY(ctx.require_permission(kViewOthersKey));
  return commands::CommandAnswer::record(TRY(role_permission_defaults(role)));
}

}  // namespace

void register_permission_commands(commands::CommandTable& table) {
  table.add("set_permission_override", set_permission_override);
  table.add("clear_permission_override", clear_permission_override);
  table.add("get_effective_permissions", get_effective_permissions);
  table.add("get_role_permission_baseline", get_role_permission_baseline);
}

}  // namespace pos::accounts
