// Per-user grants and denials of single permission keys (table
// `user_permission_overrides`), ahead of the role's baseline.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/records.hpp"
#include "accounts/roles.hpp"
#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::accounts {

// None when the pair has no row; any non-zero `effective` grants.
Result<std::optional<bool>> load_permission_override(db::Database& db, std::int64_t user_id, std::string_view key);
// A user's overrides in ascending key order.
Result<std::vector<PermissionOverride>> load_user_permission_overrides(db::Database& db, std::int64_t user_id);

// Upserts the pair and writes "permission.override_set" in one transaction.
Result<void> db_set_permission_override(db::Database& db, std::int64_t user_id, std::string_view key, bool effective,
                                        std::string_view actor, std::chrono::system_clock::time_point now);
// Removes the pair; writes "permission.override_cleared" only when a row went.
// Answers the rows removed (0 or 1).
Result<std::int64_t> db_clear_permission_override(db::Database& db, std::int64_t user_id, std::string_view key,
                                                  std::string_view actor, std::chrono::system_clock::time_point now);

// The keys the account holds: the whole catalogue for "admin" (no overrides
// read), otherwise the baseline with the overrides applied; ascending, each
// once. A failed read: "Failed to read permission overrides: " + its text.
Result<std::vector<std::string>> effective_permissions(db::Database& db, std::int64_t user_id, std::string_view role);

// The answer of the baseline query, or "Unknown role '{}'. Known roles: [...]".
Result<RolePermissionDefaults> role_permission_defaults(std::string_view role);

}  // namespace pos::accounts
