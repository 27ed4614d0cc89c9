// The audit row of a refused command. Every guard writes one before it
// answers its refusal; the write is best effort and never changes the answer.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_context.hpp"
#include "db/database.hpp"

namespace pos::commands {

// "audit-deny-{unix ms}-{random u32}".
std::string permission_denied_entry_id(std::chrono::system_clock::time_point now);

// {"actor_user_id":<id or null>,"permission":"<text>"}.
std::string permission_denied_details(const std::optional<SessionUser>& user, std::string_view permission);

// Writes one "permission.denied" row (severity "medium", entity "permission")
// for `user` (none: "(unauthenticated)") and the refused permission text.
// Takes the connection itself, so the caller must not hold it. A failed write
// is logged as a warning under "app_lib" and otherwise ignored.
void audit_permission_denied(db::Database& db, const std::optional<SessionUser>& user, std::string_view permission,
                             std::chrono::system_clock::time_point now);

}  // namespace pos::commands
