#include "accounts/account_commands.hpp"

#include <memory>
#include <mutex>

namespace pos::accounts {
namespace {

std::mutex& sink_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<AlertSink>& sink_slot() {
  static std::shared_ptr<AlertSink> slot;
  return slot;
}

}  // namespace

void register_account_commands(commands::CommandTable& table) {
  register_user_commands(table);
  register_pin_commands(table);
  register_permission_commands(table);
  register_audit_commands(table);
  register_owner_and_recovery_commands(table);
}

Result<commands::SessionUser> session_user_from_account(const User& user) {
  if (!user.id) return fail("User account is missing an id");
  return commands::SessionUser{*user.id, user.name, user.role, user.active};
}

void set_failed_login_alert_sink(AlertSink sink) {
  std::lock_guard lock(sink_mutex());
  sink_slot() = sink ? std::make_shared<AlertSink>(std::move(sink)) : nullptr;
}

AlertSink failed_login_alert_sink() {
  std::shared_ptr<AlertSink> sink;
  {
    std::lock_guard lock(sink_mutex());
    sink = sink_slot();
  }
  return [sink](const FailedLoginAlert& alert) {
    if (sink) (*sink)(alert);
  };
}

}  // namespace pos::accounts
