// PIN commands: hashing and checking, sign-in with lock-outs, the pinless
// sign-in and sign-out. None needs a session: they are what makes one.
#include "accounts/account_commands.hpp"
#include "accounts/pin_check.hpp"
#include "accounts/pin_lockouts.hpp"
#include "accounts/sign_in.hpp"
#include "accounts/users_store.hpp"
#include "json/json.hpp"

namespace pos::accounts {
namespace {

using commands::CommandContext;

inline constexpr std::string_view kStoredCredentialRefused =
    "verify_pin_backend checks only a hash the caller holds; use check_pin_match for an account PIN";

Result<json::Value> hash_pin(CommandContext& ctx) {
  const auto pin = TRY(ctx.arg<std::string>("pin"));
  return json::Value(TRY(hash_pin_argon2(pin)));
}

Result<json::Value> verify_pin_backend(CommandContext& ctx) {
  const auto pin = TRY(ctx.arg<std::string>("pin"));
  const auto hash = TRY(ctx.arg<std::string>("hash"));
  if (TRY(is_stored_credential(ctx.db(), hash))) {
    return fail(std::string(kStoredCredentialRefused), ErrorKind::PermissionDenied);
  }
  std::string context;
  {
    auto guard = TRY(ctx.db().conn());
    context = legacy_pin_context(*guard);
  }
  return json::Value(TRY(verify_supplied_pin_hash(pin, hash, context)));
}

Result<json::Value> check_pin_match(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto pin = TRY(ctx.arg<std::string>("pin"));
  return json::Value(TRY(check_account_pin(ctx.db(), user_id, pin, ctx.now(), failed_login_alert_sink())));
}

Result<commands::CommandAnswer> verify_pin_secure(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto pin = TRY(ctx.arg<std::string>("pin"));
  // Required by the bridge's contract; the stored hash is what is checked.
  TRY(ctx.arg<std::string>("hash"));
  auto outcome = TRY(sign_in_with_pin(ctx.db(), user_id, pin, ctx.now(), failed_login_alert_sink()));
  if (outcome.user) ctx.session().set(TRY(session_user_from_account(*outcome.user)));
  return commands::CommandAnswer::record(outcome.status);
}

Result<commands::CommandAnswer> get_pin_lockout_status(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  auto state = get_pin_lockout(ctx.db(), user_id, ctx.now());
  if (!state) return fail("Failed to load PIN lockout state: " + state.error().message);
  return commands::CommandAnswer::record(pin_status_of(*state));
}

Result<json::Value> activate_pinless_session(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto account = TRY(pinless_sign_in_account(ctx.db(), user_id));
  ctx.session().set(TRY(session_user_from_account(account)));
  return json::Value();
}

Result<json::Value> clear_user_session(CommandContext& ctx) {
  ctx.session().clear();
  return json::Value();
}

}  // namespace

void register_pin_commands(commands::CommandTable& table) {
  table.add("hash_pin", hash_pin);
  table.add("verify_pin_backend", verify_pin_backend);
  table.add("check_pin_match", check_pin_match);
  table.add("verify_pin_secure", verify_pin_secure);
  table.add("get_pin_lockout_status", get_pin_lockout_status);
  table.add("activate_pinless_session", activate_pinless_session);
  table.add("clear_user_session", clear_user_session);
}

}  // namespace pos::accounts
