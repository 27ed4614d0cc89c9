// Staff account commands: the reads of the sign-in and account screens, and
// creating (the first administrator included), changing and deleting accounts.
#include <mutex>

#include "accounts/account_commands.hpp"
#include "accounts/audit_log_store.hpp"
#include "accounts/roles.hpp"
#include "accounts/users_store.hpp"
#include "base/log.hpp"
#include "json/json.hpp"

namespace pos::accounts {
namespace {

using commands::CommandContext;

// The administrator test and the creation run under one lock, so two set-up
// calls arriving together cannot both create a "first" administrator.
std::mutex& add_user_mutex() {
  static std::mutex mutex;
  return mutex;
}

Result<void> finish_bootstrap(CommandContext& ctx, std::int64_t id) {
  auto loaded = load_user(ctx.db(), id);
  if (!loaded) return fail("Failed to load user: " + loaded.error().message);
  if (!*loaded) return fail("User not found", ErrorKind::NotFound);
  const User& account = **loaded;
  if (!account.active) return fail("Inactive user cannot log in", ErrorKind::PermissionDenied);
  ctx.session().set(TRY(session_user_from_account(account)));

  const auto details = json::json_value_to_text(
      json::Value::object({{"first_admin_name", account.name}, {"first_admin_user_id", id}}));
  auto written = db_add_audit_entry(ctx.db(), audit_entry_id("audit-bootstrap-", ctx.now(), RandomPart::Hex8),
                                    AuditRow{.action = "system.bootstrap_complete",
                                             .user = account.name,
                                             .details = details,
                                             .entity_type = "system",
                                             .entity_id = std::to_string(id),
                                             .severity = "high"},
                                    ctx.now());
  if (!written) {
    log::target("app_lib")->warn("Failed to write system.bootstrap_complete audit row: {}", written.error().message);
  }
  return {};
}

// Granting or taking away the administrator role is an administrator's act:
// an account holding only "accounts.edit" or "accounts.add" must not be able
// to raise itself or anybody else to "admin".
Result<void> require_admin_for_admin_change(CommandContext& ctx, const commands::SessionUser& actor,
                                            bool touches_admin) {
  if (touches_admin && actor.role != kAdminRole) TRY(ctx.require_admin());
  return {};
}

// The session follows the account it names: a deactivated or deleted account
// is signed out at once, any other change is copied into the session.
void refresh_session_of(CommandContext& ctx, std::int64_t id) {
  auto current = ctx.session().current();
  if (!current || current->id != id) return;
  auto loaded = load_user(ctx.db(), id);
  if (loaded && *loaded && (*loaded)->active) {
    if (auto user = session_user_from_account(**loaded)) {
      ctx.session().set(std::move(*user));
      return;
    }
  }
  if (loaded) ctx.session().clear();
}

Result<commands::CommandAnswer> get_user(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  auto user = TRY(load_user(ctx.db(), id));
  if (!user) return commands::CommandAnswer(json::Value());
  return commands::CommandAnswer::json_text(user_answer_text(*user));
}

Result<commands::CommandAnswer> get_all_users(CommandContext& ctx) {
  return commands::CommandAnswer::json_text(user_list_answer_text(TRY(load_all_users(ctx.db()))));
}

Result<json::Value> add_user(CommandContext& ctx) {
  const auto user = TRY(ctx.arg<User>("user"));
  std::unique_lock lock(add_user_mutex());
  const bool has_admin = TRY(has_active_admin(ctx.db()));
  std::string actor;
  if (has_admin) {
    const auto session = TRY(ctx.require_permission("accounts.add"));
    TRY(require_admin_for_admin_change(ctx, session, user.role == kAdminRole));
    actor = session.name;
  } else {
    if (user.role != kAdminRole || !user.active) {
      return fail("Bootstrap mode requires creating an active admin account first", ErrorKind::PermissionDenied);
    }
    actor = user.name;
  }
  const auto id = TRY(db_add_user(ctx.db(), user, actor, ctx.now()));
  lock.unlock();
  if (!has_admin) TRY(finish_bootstrap(ctx, id));
  return json::Value(id);
}

Result<json::Value> update_user(CommandContext& ctx) {
  const auto user = TRY(ctx.arg<User>("user"));
  const auto actor = TRY(ctx.require_permission("accounts.edit"));
  if (user.id) {
    if (auto stored = TRY(load_user(ctx.db(), *user.id))) {
      const bool touches_admin = (stored->role == kAdminRole) != (user.role == kAdminRole);
      TRY(require_admin_for_admin_change(ctx, actor, touches_admin));
    }
  }
  TRY(update_user_record(ctx.db(), user, actor.name, ctx.now()));
  refresh_session_of(ctx, *user.id);
  return json::Value();
}

Result<json::Value> delete_user(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto actor = TRY(ctx.require_permission("accounts.delete"));
  if (auto stored = TRY(load_user(ctx.db(), id))) {
    TRY(require_admin_for_admin_change(ctx, actor, stored->role == kAdminRole));
  }
  TRY(delete_user_record(ctx.db(), id, actor.name, ctx.now()));
  refresh_session_of(ctx, id);
  return json::Value();
}

}  // namespace

void register_user_commands(commands::CommandTable& table) {
  table.add("get_user", get_user);
  table.add("get_all_users", get_all_users);
  table.add("add_user", add_user);
  table.add("update_user", update_user);
  table.add("delete_user", delete_user);
}

}  // namespace pos::accounts
