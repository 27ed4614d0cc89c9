#include <mutex>

#include "commands/command_context.hpp"
#include "commands/guards.hpp"

namespace pos::commands {

std::optional<SessionUser> SessionStore::current() const {
  std::shared_lock lock(mutex_);
  return user_;
}

void SessionStore::set(SessionUser user) {
  std::unique_lock lock(mutex_);
  user_ = std::move(user);
}

void SessionStore::clear() {
  std::unique_lock lock(mutex_);
  user_.reset();
}

Result<SessionUser> CommandContext::require_session() { return commands::require_session(*services_->session); }

Result<SessionUser> CommandContext::require_permission(std::string_view key) {
  return commands::require_permission(*services_, key);
}

Result<SessionUser> CommandContext::require_any_permission(std::initializer_list<std::string_view> keys) {
  return commands::require_any_permission(*services_, std::span<const std::string_view>(keys.begin(), keys.size()));
}

Result<SessionUser> CommandContext::require_permission_or_phone_register(std::string_view key) {
  return commands::require_permission_or_phone_register(*services_, key);
}

Result<SessionUser> CommandContext::require_admin() { return commands::require_admin(*services_); }

Result<SalesScope> CommandContext::can_view_all_sales() { return commands::can_view_all_sales(*services_); }

Result<SessionUser> CommandContext::require_sale_access(std::int64_t sale_id) {
  return commands::require_sale_access(*services_, sale_id);
}

}  // namespace pos::commands
