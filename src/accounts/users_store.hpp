// The staff accounts (table `users`): reads, and the three audited changes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "accounts/records.hpp"
#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"

namespace pos::accounts {

inline constexpr std::string_view kLastAdminDemoted =
    "Cannot deactivate or demote the last active administrator";
inline constexpr std::string_view kLastAdminDeleted = "Cannot delete the last active administrator";

// A row of "SELECT id, name, role, pin, pin_length, active, created_at".
Result<User> read_user_row(const db::Row& row);

Result<std::optional<User>> load_user(db::Database& db, std::int64_t id);
Result<std::optional<User>> load_user_on(db::Connection& connection, std::int64_t id);
// Every account, ordered by name (byte order).
Result<std::vector<User>> load_all_users(db::Database& db);

// Whether an account with `active` true and role exactly "admin" exists;
// a failure reads "Failed to inspect user accounts: " + the database text.
Result<bool> has_active_admin(db::Database& db);

// Creates the account and its "user.created" row in one transaction; answers
// the new id. The `pin` goes through prepare_pin_for_storage first.
Result<std::int64_t> db_add_user(db::Database& db, const User& user, std::string_view actor,
                                 std::chrono::system_clock::time_point now);

// Rewrites the account `user.id` and writes "user.role_change" (when the role
// text changes) and "user.updated", in one transaction. An absent or blank
// `pin` keeps the stored PIN and its length. The last active administrator
// can be neither deactivated nor given another role.
Result<void> update_user_record(db::Database& db, const User& user, std::string_view actor,
                                std::chrono::system_clock::time_point now);

// Deletes the account, its lock-out row and its cashier references, and
// writes "user.deleted", in one transaction. Refused for an account with a
// pharmacist profile and for the last active administrator.
Result<void> delete_user_record(db::Database& db, std::int64_t id, std::string_view actor,
                                std::chrono::system_clock::time_point now);

// Whether `hash` is a credential the core keeps (an account's stored PIN or
// the recovery key hash): such values are never checked for a caller who
// merely names them, since that would be a guessing road without a limit.
Result<bool> is_stored_credential(db::Database& db, std::string_view hash);

}  // namespace pos::accounts
