#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

#include "commands/command_context.hpp"
#include "commands/blocking_task.hpp"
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

namespace {

// The call's one answer from a pool task. A task the pool drops unstarted
// is destroyed with its answer still owed, which then reads as cancelled.
class PooledAnswer {
 public:
  PooledAnswer(Responder responder, std::string prefix)
      : responder_(std::move(responder)), prefix_(std::move(prefix)) {}
  PooledAnswer(const PooledAnswer&) = delete;
  PooledAnswer& operator=(const PooledAnswer&) = delete;
  ~PooledAnswer() {
    if (!answered_) responder_(fail(prefix_ + std::string(kTaskCancelledText)));
  }

  void run(const std::function<Result<CommandAnswer>()>& body) {
    Result<std::string> text = [&]() -> Result<std::string> {
      try {
        auto answer = body();
        if (!answer) return std::unexpected(std::move(answer).error());
        return answer->text();
      } catch (const std::exception& error) {
        return fail(prefix_ + task_panicked_text(error.what()));
      } catch (...) {
        return fail(prefix_ + task_panicked_text({}));
      }
    }();
    answered_ = true;
    responder_(std::move(text));
  }

 private:
  Responder responder_;
  std::string prefix_;
  bool answered_ = false;
};

}  // namespace

Result<CommandAnswer> CommandContext::answer_from_pool(std::function<Result<CommandAnswer>()> body,
                                                       std::string_view failure_prefix) {
  return answer_from_pool(shared_blocking_pool(), std::move(body), failure_prefix);
}

Result<CommandAnswer> CommandContext::answer_from_pool(BlockingPool& pool, std::function<Result<CommandAnswer>()> body,
                                                       std::string_view failure_prefix) {
  if (!responder_) return run_blocking(pool, std::move(body), failure_prefix);
  answered_later_ = true;
  auto answer = std::make_shared<PooledAnswer>(std::exchange(responder_, {}), std::string(failure_prefix));
  pool.post([answer, body = std::move(body)]() mutable { answer->run(body); });
  return CommandAnswer::deferred();
}

}  // namespace pos::commands
