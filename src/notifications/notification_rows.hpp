// Row readers of the notification tables: queued outbox messages (read by
// column name), the channels of the daily summary, and the two customer
// credit lists of the bot (read by position).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "base/result.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"

namespace pos::notifications {

struct OutboxMessage {
  std::int64_t id = 0;
  std::int64_t channel_id = 0;
  std::string event_type;
  std::string dedupe_key;
  std::string body;
  std::string parse_mode;
  bool disable_preview = false;
  std::string status;
  std::int32_t attempts = 0;
  std::optional<std::string> next_retry_at;
  std::optional<std::string> last_error;
  std::string created_at;
  std::optional<std::string> sent_at;

  friend bool operator==(const OutboxMessage&, const OutboxMessage&) = default;
};
POS_RECORD(OutboxMessage, "OutboxMessage",
           field("id", &OutboxMessage::id, required),
           field("channel_id", &OutboxMessage::channel_id, required),
           field("event_type", &OutboxMessage::event_type, required),
           field("dedupe_key", &OutboxMessage::dedupe_key, required),
           field("body", &OutboxMessage::body, required),
           field("parse_mode", &OutboxMessage::parse_mode, required),
           field("disable_preview", &OutboxMessage::disable_preview, required),
           field("status", &OutboxMessage::status, required),
           field("attempts", &OutboxMessage::attempts, required),
           field("next_retry_at", &OutboxMessage::next_retry_at, optional),
           field("last_error", &OutboxMessage::last_error, optional),
           field("created_at", &OutboxMessage::created_at, required),
           field("sent_at", &OutboxMessage::sent_at, optional));

// The columns of the two outbox queries, in their order.
inline constexpr std::string_view kOutboxColumns =
    "id, channel_id, event_type, dedupe_key, body, parse_mode, disable_preview, status, attempts, next_retry_at, "
    "last_error, created_at, sent_at";

// By column name (ASCII case ignored); disable_preview non-zero is true.
Result<OutboxMessage> read_outbox_message_row(const db::Row& row);

// "SELECT id FROM notification_channels": position 0.
Result<std::int64_t> read_channel_ids_row(const db::Row& row);

// "id" and "daily_summary_hour" by name; the hour's low 32 bits, unsigned.
struct SummaryChannel {
  std::int64_t id = 0;
  std::optional<std::uint32_t> daily_summary_hour;
  friend bool operator==(const SummaryChannel&, const SummaryChannel&) = default;
};
Result<SummaryChannel> read_summary_channel_row(const db::Row& row);

// The credit overview: id, customer, balance cents, limit cents.
struct BotCreditRow {
  std::int64_t id = 0;
  std::string customer_name;
  std::int64_t balance_cents = 0;
  std::int64_t limit_cents = 0;
  friend bool operator==(const BotCreditRow&, const BotCreditRow&) = default;
};
Result<BotCreditRow> read_bot_credit_row(const db::Row& row);

// One movement of a credit: kind, amount cents, reference, notes, time, recorder.
struct BotCreditTransactionRow {
  std::string type;
  std::int64_t amount_cents = 0;
  std::string reference;
  std::string notes;
  std::string created_at;
  std::string recorded_by;
  friend bool operator==(const BotCreditTransactionRow&, const BotCreditTransactionRow&) = default;
};
Result<BotCreditTransactionRow> read_bot_credit_transaction_row(const db::Row& row);

}  // namespace pos::notifications
