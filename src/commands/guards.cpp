#include "commands/guards.hpp"

#include <algorithm>
#include <string>

#include "accounts/roles.hpp"
#include "commands/permission_denied_audit.hpp"
#include "db/statement.hpp"

namespace pos::commands {
namespace {

constexpr std::string_view kSelectOverride = R"sql(
SELECT effective FROM user_permission_overrides WHERE user_id = ?1 AND permission = ?2
)sql";

constexpr std::string_view kSaleOfCashier = R"sql(
SELECT EXISTS(SELECT 1 FROM sales WHERE id = ?1 AND cashier_id = ?2)
)sql";

std::unexpected<Error> refuse(std::string text) { return fail(std::move(text), ErrorKind::PermissionDenied); }

bool baseline_holds(std::string_view role, std::string_view key) {
  const auto baseline = accounts::role_baseline_permissions(role);
  return baseline && std::find(baseline->begin(), baseline->end(), key) != baseline->end();
}

}  // namespace

Result<SessionUser> require_session(const SessionStore& session) {
  auto user = session.current();
  if (!user) return refuse(std::string(kAuthenticationRequired));
  if (!user->active) return refuse(std::string(kInactiveUser));
  return std::move(*user);
}

Result<bool> role_has_permission_on(db::Connection& connection, std::int64_t user_id, std::string_view role,
                                    std::string_view key) {
  if (role == accounts::kAdminRole) return true;
  auto row = db::query_optional_row(connection, kSelectOverride, {user_id, key}, db::read_int64);
  if (!row) return fail("Failed to read permission override: " + row.error().message, ErrorKind::Database);
  if (*row) return **row != 0;
  return baseline_holds(role, key);
}

Result<bool> role_has_permission(db::Database& db, std::int64_t user_id, std::string_view role,
                                 std::string_view key) {
  // Administrators cost no query, and no lock either.
  if (role == accounts::kAdminRole) return true;
  auto guard = db.conn();
  if (!guard) return fail("Failed to read permission override: " + guard.error().message, ErrorKind::Database);
  return role_has_permission_on(**guard, user_id, role, key);
}

Result<bool> sale_belongs_to_cashier(db::Database& db, std::int64_t sale_id, std::int64_t user_id) {
  auto guard = TRY(db.conn());
  auto exists = TRY(db::query_row(*guard, kSaleOfCashier, {sale_id, user_id}, db::read_int64));
  return exists != 0;
}

Result<SessionUser> require_permission(AppServices& app, std::string_view key) {
  auto user = TRY(require_session(*app.session));
  if (TRY(role_has_permission(*app.db, user.id, user.role, key))) return user;
  audit_permission_denied(*app.db, user, key, app.now());
  return refuse(std::string(kPermissionDeniedPrefix) + std::string(key));
}

Result<SessionUser> require_any_permission(AppServices& app, std::span<const std::string_view> keys) {
  auto user = TRY(require_session(*app.session));
  for (std::string_view key : keys) {
    if (TRY(role_has_permission(*app.db, user.id, user.role, key))) return user;
  }
  std::string joined;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) joined += " OR ";
    joined += keys[i];
  }
  audit_permission_denied(*app.db, user, joined, app.now());
  return refuse(std::string(kPermissionDenied));
}

Result<SessionUser> require_permission_or_phone_register(AppServices& app, std::string_view key) {
  const std::string_view keys[] = {key, kPhoneRegisterKey};
  return require_any_permission(app, keys);
}

Result<SessionUser> require_admin(AppServices& app) {
  auto user = TRY(require_session(*app.session));
  if (user.role == accounts::kAdminRole) return user;
  audit_permission_denied(*app.db, user, kAdminOnlyAuditText, app.now());
  return refuse(std::string(kAdministratorRequired));
}

Result<SalesScope> can_view_all_sales(AppServices& app) {
  auto user = TRY(require_permission(app, "sales"));
  const bool all = TRY(role_has_permission(*app.db, user.id, user.role, "sales.view_all"));
  SalesScope scope{std::move(user), std::nullopt};
  if (!all) scope.own_sales_only = scope.user.id;
  return scope;
}

Result<SessionUser> require_sale_access(AppServices& app, std::int64_t sale_id) {
  auto scope = TRY(can_view_all_sales(app));
  if (!scope.own_sales_only) return std::move(scope.user);
  if (TRY(sale_belongs_to_cashier(*app.db, sale_id, *scope.own_sales_only))) return std::move(scope.user);
  audit_permission_denied(*app.db, scope.user, "sales.view_all", app.now());
  return refuse(std::string(kSaleOutsideScope));
}

}  // namespace pos::commands
