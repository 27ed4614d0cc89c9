// Owner PIN and recovery key commands. Storing either is open while no active
// administrator exists (a fresh installation) and needs "accounts.permissions"
// afterwards; the recovery commands of a forgotten PIN need no session.
#include "accounts/account_commands.hpp"
#include "accounts/owner_pin.hpp"
#include "accounts/pin_check.hpp"
#include "accounts/recovery_keys.hpp"
#include "accounts/users_store.hpp"
#include "json/json.hpp"

namespace pos::accounts {
namespace {

using commands::CommandContext;

constexpr std::string_view kPermissionsKey = "accounts.permissions";

// The actor of a store that is open during set-up: "system" then, else the
// signed-in user holding "accounts.permissions".
Result<std::string> setup_or_permitted_actor(CommandContext& ctx) {
  if (!TRY(has_active_admin(ctx.db()))) return std::string("system");
  return TRY(ctx.require_permission(kPermissionsKey)).name;
}

Result<json::Value> save_owner_pin(CommandContext& ctx) {
  const auto pin = TRY(ctx.arg<std::string>("pin"));
  const auto length = TRY(ctx.arg<std::uint64_t>("length"));
  const auto actor = TRY(setup_or_permitted_actor(ctx));
  TRY(db_save_owner_pin(ctx.db(), pin, length, actor, ctx.now()));
  return json::Value();
}

Result<json::Value> get_owner_pin(CommandContext& ctx) {
  TRY(ctx.require_permission(kPermissionsKey));
  auto owner = TRY(db_get_owner_pin(ctx.db()));
  if (!owner) return json::Value();
  return json::Value::array({json::Value(owner->first), json::Value(owner->second)});
}

Result<json::Value> hash_recovery_key(CommandContext& ctx) {
  const auto key = TRY(ctx.arg<std::string>("key"));
  return json::Value(TRY(hash_pin_argon2(key)));
}

Result<json::Value> verify_recovery_key(CommandContext& ctx) {
  const auto key = TRY(ctx.arg<std::string>("key"));
  const auto hash = TRY(ctx.arg<std::string>("hash"));
  // The stored key is checked only through the limited road.
  if (TRY(is_stored_credential(ctx.db(), hash))) {
    return fail("verify_recovery_key checks only a hash the caller holds; use verify_recovery_key_secure",
                ErrorKind::PermissionDenied);
  }
  return json::Value(TRY(verify_recovery_key_hash(key, hash)));
}

Result<json::Value> verify_recovery_key_secure(CommandContext& ctx) {
  const auto key = TRY(ctx.arg<std::string>("key"));
  return json::Value(TRY(check_recovery_key(ctx.db(), key, ctx.now())));
}

Result<json::Value> get_recovery_key(CommandContext& ctx) {
  TRY(ctx.require_permission(kPermissionsKey));
  auto stored = TRY(get_recovery_key_setting(ctx.db()));
  if (!stored) return json::Value();
  return json::Value(std::move(*stored));
}

Result<json::Value> save_recovery_key(CommandContext& ctx) {
  const auto key = TRY(ctx.arg<std::string>("key"));
  const auto actor = TRY(setup_or_permitted_actor(ctx));
  TRY(db_save_recovery_key(ctx.db(), key, actor, ctx.now()));
  return json::Value();
}

Result<json::Value> reset_user_pin_with_recovery(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto recovery_key = TRY(ctx.arg<std::string>("recoveryKey"));
  const auto new_pin = TRY(ctx.arg<std::string>("newPin"));
  const auto account = TRY(reset_pin_with_recovery(ctx.db(), user_id, recovery_key, new_pin, ctx.now()));
  ctx.session().set(TRY(session_user_from_account(account)));
  return json::Value();
}

Result<json::Value> get_recovery_key_plaintext(CommandContext&) { return fail("recovery_key_plaintext_disabled"); }

Result<json::Value> save_recovery_key_plaintext(CommandContext& ctx) {
  TRY(ctx.arg<std::string>("key"));
  return fail("recovery_key_plaintext_disabled");
}

}  // namespace

void register_owner_and_recovery_commands(commands::CommandTable& table) {
  table.add("save_owner_pin", save_owner_pin);
  table.add("get_owner_pin", get_owner_pin);
  table.add("hash_recovery_key", hash_recovery_key);
  table.add("verify_recovery_key", verify_recovery_key);
  table.add("verify_recovery_key_secure", verify_recovery_key_secure);
  table.add("get_recovery_key", get_recovery_key);
  table.add("save_recovery_key", save_recovery_key);
  table.add("reset_user_pin_with_recovery", reset_user_pin_with_recovery);
  table.add("get_recovery_key_plaintext", get_recovery_key_plaintext);
  table.add("save_recovery_key_plaintext", save_recovery_key_plaintext);
}

}  // namespace pos::accounts
