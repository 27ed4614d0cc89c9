// The session and permission guards. A guarded command runs one of these after
// reading its arguments and before its operation, and answers a failure text
// unchanged. Every refusal is audited before it is answered; failures that are
// not refusals (no session, a database error) write nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.hpp"
#include "commands/command_context.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"

namespace pos::commands {

inline constexpr std::string_view kAuthenticationRequired = "Authentication required";
inline constexpr std::string_view kInactiveUser = "Inactive user cannot perform this action";
inline constexpr std::string_view kPermissionDeniedPrefix = "Permission denied: ";
inline constexpr std::string_view kPermissionDenied = "Permission denied";
inline constexpr std::string_view kAdministratorRequired = "Administrator access required";
inline constexpr std::string_view kSaleOutsideScope = "Permission denied: sale is outside your sales-history scope";
inline constexpr std::string_view kAdminOnlyAuditText = "<admin-only>";
inline constexpr std::string_view kPhoneRegisterKey = "phone_register";

// A copy of the signed-in user; "Authentication required" when nobody is
// signed in, "Inactive user cannot perform this action" for an inactive record.
Result<SessionUser> require_session(const SessionStore& session);

// The one decision under every guard: "admin" holds every key; otherwise the
// user's override row for the key decides when there is one; otherwise the
// role's baseline list. A database failure is "Failed to read permission
// override: " + its text. The first form takes the connection itself; the
// second runs on a connection the caller already holds.
Result<bool> role_has_permission(db::Database& db, std::int64_t user_id, std::string_view role, std::string_view key);
Result<bool> role_has_permission_on(db::Connection& connection, std::int64_t user_id, std::string_view role,
                                    std::string_view key);

// Whether sale `sale_id` was rung up by `user_id` (a missing sale: false).
Result<bool> sale_belongs_to_cashier(db::Database& db, std::int64_t sale_id, std::int64_t user_id);

Result<SessionUser> require_permission(AppServices& app, std::string_view key);
// Any one key suffices, tested in the given order; an empty list grants nothing.
Result<SessionUser> require_any_permission(AppServices& app, std::span<const std::string_view> keys);
Result<SessionUser> require_permission_or_phone_register(AppServices& app, std::string_view key);
// The role "admin" only; overrides are not consulted.
Result<SessionUser> require_admin(AppServices& app);
Result<SalesScope> can_view_all_sales(AppServices& app);
Result<SessionUser> require_sale_access(AppServices& app, std::int64_t sale_id);

}  // namespace pos::commands
