#include "notifications/service_slot.hpp"

namespace pos::notifications {
namespace {

std::mutex& slot_mutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<NotificationService>& slot() {
  static std::shared_ptr<NotificationService> s;
  return s;
}

}  // namespace

void WakeSignal::notify() {
  {
    std::lock_guard lock(mutex_);
    pending_ = true;
  }
  cv_.notify_one();
}

bool WakeSignal::wait_for(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  const bool woken = cv_.wait_for(lock, timeout, [&] { return pending_; });
  pending_ = false;
  return woken;
}

void install_notification_service(std::shared_ptr<NotificationService> service) {
  std::lock_guard lock(slot_mutex());
  if (!slot()) slot() = std::move(service);
}

Result<std::shared_ptr<NotificationService>> notification_service_handle() {
  std::lock_guard lock(slot_mutex());
  if (!slot()) return fail(std::string(kServiceNotReady));
  return slot();
}

void reset_notification_service_for_tests(std::shared_ptr<NotificationService> service) {
  std::lock_guard lock(slot_mutex());
  slot() = std::move(service);
}

}  // namespace pos::notifications
