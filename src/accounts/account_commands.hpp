// The commands of staff accounts, PINs, permissions, the audit log, the owner
// PIN and recovery keys: each reads its arguments, guards, calls its store and
// answers.
#pragma once

#include "accounts/records.hpp"
#include "accounts/sign_in.hpp"
#include "base/result.hpp"
#include "commands/command_context.hpp"
#include "commands/command_table.hpp"

namespace pos::accounts {

void register_account_commands(commands::CommandTable& table);

// The session record of an account; "User account is missing an id" without one.
Result<commands::SessionUser> session_user_from_account(const User& user);

// Where sign-in hands its failed-login alerts (the notification service sets
// it when it starts; until then alerts are dropped).
void set_failed_login_alert_sink(AlertSink sink);

// Parts of register_account_commands, one per file.
void register_user_commands(commands::CommandTable& table);
void register_pin_commands(commands::CommandTable& table);
void register_permission_commands(commands::CommandTable& table);
void register_audit_commands(commands::CommandTable& table);
void register_owner_and_recovery_commands(commands::CommandTable& table);

// The alert sink in force (never empty).
AlertSink failed_login_alert_sink();

}  // namespace pos::accounts
