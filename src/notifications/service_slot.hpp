// The notification service record and its process-wide slot: filled once by
// the service start, never emptied; readers test it and never wait.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

#include "base/result.hpp"
#include "db/database.hpp"
#include "notifications/sealing.hpp"
#include "notifications/telegram_client.hpp"

namespace pos::notifications {

inline constexpr std::string_view kServiceNotReady = "Notifications service not ready yet — try again in a moment";

// Keeps one pending wake-up when nobody waits; several collapse into one.
class WakeSignal {
 public:
  void notify();
  // Waits until a wake-up is pending or `timeout` passes; consumes it.
  bool wait_for(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool pending_ = false;
};

struct NotificationService {
  db::Database* db = nullptr;
  TelegramClient telegram;
  std::shared_ptr<WakeSignal> wake = std::make_shared<WakeSignal>();
  SealingKey token_key;
};

// Fills the slot (the first call wins; later calls are ignored).
void install_notification_service(std::shared_ptr<NotificationService> service);
// The service, or kServiceNotReady.
Result<std::shared_ptr<NotificationService>> notification_service_handle();
// Tests replace or clear the slot.
void reset_notification_service_for_tests(std::shared_ptr<NotificationService> service);

}  // namespace pos::notifications
