#include "app/settings_permissions.hpp"
#include "app/shell_commands.hpp"
#include "db/settings.hpp"

namespace pos::app {
namespace {

// The guard of reading `key`: a session alone for session-readable keys, else
// the key's permission (none for the open keys).
Result<void> guard_read(commands::CommandContext& ctx, std::string_view key) {
  if (setting_readable_with_session(key)) {
    TRY(ctx.require_session());
    return {};
  }
  if (auto permission = settings_permission_for_key(key)) TRY(ctx.require_permission(*permission));
  return {};
}

Result<json::Value> get_setting(commands::CommandContext& ctx) {
  const auto key = TRY(ctx.arg<std::string>("key"));
  TRY(guard_read(ctx, key));
  auto value = TRY(db::read_setting(ctx.db(), key));
  if (!value) return json::Value();
  if (setting_is_secret(key)) return json::Value(mask_secret(*value));
  return json::Value(std::move(*value));
}

Result<json::Value> set_setting(commands::CommandContext& ctx) {
  const auto key = TRY(ctx.arg<std::string>("key"));
  const auto value = TRY(ctx.arg<std::string>("value"));
  if (auto refusal = setting_write_refusal(key)) return fail(*refusal, ErrorKind::PermissionDenied);
  if (auto permission = settings_permission_for_key(key)) TRY(ctx.require_permission(*permission));
  if (auto refusal = setting_value_refusal(key, value)) return fail(*refusal, ErrorKind::InvalidInput);
  if (setting_is_secret(key)) {
    // The page only ever saw the masked form: sending that (or a blank
    // field) back keeps the stored secret.
    auto stored = TRY(db::read_setting(ctx.db(), key));
    if (value.empty() || (stored && value == mask_secret(*stored))) return json::Value();
  }
  TRY(db::write_setting(ctx.db(), key, value));
  return json::Value();
}

}  // namespace

void register_settings_commands(commands::CommandTable& table) {
  table.add("get_setting", get_setting);
  table.add("set_setting", set_setting);
}

void register_config_commands(commands::CommandTable& table, std::shared_ptr<SharedConfig> config) {
  table.add("get_config", [config](commands::CommandContext&) -> Result<commands::CommandAnswer> {
    return commands::CommandAnswer::record(config->get());
  });
  table.add("save_config", [config](commands::CommandContext& ctx) -> Result<json::Value> {
    const auto next = TRY(ctx.arg<Config>("newConfig"));
    TRY(ctx.require_permission("settings.general"));
    TRY(config->save(next));
    return json::Value();
  });
}

}  // namespace pos::app
