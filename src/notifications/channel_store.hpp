// Every operation on `notification_channels`. Each takes the connection once
// for its own statement(s); validation runs before the lock is taken.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "notifications/channel_record.hpp"
#include "notifications/sealing.hpp"

namespace pos::notifications {

inline constexpr std::string_view kChannelNotFound = "Channel not found";

struct CreatedChannel {
  std::int64_t id = 0;
  std::string pin;
};

// A role, when given, is stored with its default permissions (a further
// device of a known bot starts as cashier); none leaves the column defaults.
Result<CreatedChannel> create_channel(const db::Database& db, const SealingKey& key, std::string_view label,
                                      const std::optional<std::string>& bot_username, std::string_view token,
                                      std::optional<BotRole> role = std::nullopt);
Result<std::optional<NotificationChannel>> get_channel(const db::Database& db, std::int64_t id);

struct ChannelWithToken {
  NotificationChannel channel;
  std::string token;
};
Result<std::optional<ChannelWithToken>> get_channel_with_token(const db::Database& db, const SealingKey& key,
                                                               std::int64_t id);
Result<std::vector<NotificationChannel>> list_channels(const db::Database& db);
Result<std::int64_t> count_bot_channels(const db::Database& db, std::string_view bot_username);

Result<void> rename_channel(const db::Database& db, std::int64_t id, std::string_view label);
Result<void> set_channel_language(const db::Database& db, std::int64_t id, const std::optional<std::string>& language);
Result<void> set_channel_enabled(const db::Database& db, std::int64_t id, bool enabled);
Result<void> set_channel_permissions(const db::Database& db, std::int64_t id,
                                     const std::optional<BotPermissions>& permissions);
Result<BotPermissions> set_channel_role(const db::Database& db, std::int64_t id, BotRole role);
Result<std::string> reset_channel_verification(const db::Database& db, std::int64_t id);
Result<void> activate_channel(const db::Database& db, std::int64_t id, std::string_view chat_id);
Result<void> delete_channel(const db::Database& db, std::int64_t id);
Result<void> set_channel_snooze(const db::Database& db, std::int64_t id, std::optional<std::int64_t> until);

// Delivery bookkeeping of the outbox: failures of these are dropped.
void record_channel_failure(const db::Database& db, std::int64_t id, std::string_view error, std::int64_t now_unix);
void record_channel_success(const db::Database& db, std::int64_t id, std::int64_t now_unix);

// The service start's answer to a lost token key: active and pending channels
// become errored with the "Encryption key lost" text and 99 failures.
Result<void> mark_channels_key_lost(const db::Database& db);

// The invite side table: when a channel's current invitation was shared
// (created or re-shared). The pending clean-up counts a channel's age from it.
Result<void> ensure_channel_invites_table(db::Connection& connection);
Result<void> note_invite_shared(const db::Database& db, std::int64_t channel_id);
// Pending channels whose invitation (else creation) is older than one day.
// Channels that were once paired (verified_at set) are never stale.
Result<std::vector<std::int64_t>> stale_pending_channel_ids(const db::Database& db);
// Deletes those channels; answers how many went.
Result<std::int64_t> delete_stale_pending_channels(const db::Database& db);

}  // namespace pos::notifications
