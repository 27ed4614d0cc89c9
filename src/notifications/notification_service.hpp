// The start of the notification service: once per process it builds the
// Bot API client, obtains the key that opens the stored bot tokens, fills
// the service slot, and runs the bot poll loop for the life of the process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string_view>
#include <thread>

#include "base/result.hpp"
#include "db/database.hpp"
#include "notifications/poll_loop.hpp"
#include "notifications/service_slot.hpp"

namespace pos::notifications {

using EmitEvent = std::function<void(std::string_view name, std::string_view payload_json)>;

// Seeds a freshly paired channel's notification rules. This build has no
// rules to seed yet: it succeeds and writes nothing.
Result<void> ensure_default_rule(db::Database& db, std::int64_t channel_id);

// Builds the service record: the client from the stored base address and the
// token key. When the key cannot be obtained, every active or pending
// channel is marked as having lost its key and a random key serves this run.
std::shared_ptr<NotificationService> init_notifications(db::Database& db, const std::filesystem::path& data_dir);

// The task of the set-up step: the start above, the slot filled, then the
// poll loop until the thread is asked to stop.
std::jthread start_notification_service(db::Database& db, std::filesystem::path data_dir, EmitEvent emit,
                                        PollTiming timing = {});

}  // namespace pos::notifications
