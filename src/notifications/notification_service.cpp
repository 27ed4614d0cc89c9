#include "notifications/notification_service.hpp"

#include "base/crypto_text.hpp"
#include "base/log.hpp"
#include "notifications/channel_settings.hpp"
#include "notifications/channel_store.hpp"

namespace pos::notifications {
namespace {

auto logger() { return log::target("app_lib::notifications"); }

}  // namespace

Result<void> ensure_default_rule(db::Database&, std::int64_t) { return {}; }

std::shared_ptr<NotificationService> init_notifications(db::Database& db, const std::filesystem::path& data_dir) {
  auto service = std::make_shared<NotificationService>(NotificationService{
      &db, TelegramClient(make_service_http_client(), read_telegram_api_base_url(db)), std::make_shared<WakeSignal>(),
      SealingKey{}});
  if (auto key = token_cipher(db, data_dir)) {
    service->token_key = std::move(*key);
  } else {
    logger()->error(
        "notifications: CRITICAL - token cipher init failed ({}); using ephemeral key (tokens will not survive "
        "restart)",
        key.error().message);
    (void)mark_channels_key_lost(db);
    random_bytes(service->token_key.key);
  }
  return service;
}

std::jthread start_notification_service(db::Database& db, std::filesystem::path data_dir, EmitEvent emit,
                                        PollTiming timing) {
  return std::jthread([&db, data_dir = std::move(data_dir), emit = std::move(emit), timing](std::stop_token stop) {
    auto service = init_notifications(db, data_dir);
    install_notification_service(service);
    logger()->info("notifications: service initialised (worker + scheduler started)");
    const BotContext ctx{db, service->telegram, emit, {}};
    poll_telegram_updates(stop, ctx, service->token_key, timing);
  });
}

}  // namespace pos::notifications
