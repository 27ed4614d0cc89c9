#include "notifications/notification_rows.hpp"

#include <algorithm>
#include <cctype>

#include "db/db_error.hpp"

namespace pos::notifications {
namespace {

// The first column whose name matches without regard to ASCII case.
Result<int> column(const db::Row& row, std::string_view name) {
  for (int i = 0; i < row.column_count(); ++i) {
    const std::string_view have = row.column_name(i);
    if (have.size() == name.size() &&
        std::equal(have.begin(), have.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return i;
  }
  return std::unexpected(db::invalid_column_name_error(name));
}

}  // namespace

Result<OutboxMessage> read_outbox_message_row(const db::Row& row) {
  OutboxMessage m;
  m.id = TRY(row.get_int64(TRY(column(row, "id"))));
  m.channel_id = TRY(row.get_int64(TRY(column(row, "channel_id"))));
  m.event_type = TRY(row.get_text(TRY(column(row, "event_type"))));
  m.dedupe_key = TRY(row.get_text(TRY(column(row, "dedupe_key"))));
  m.body = TRY(row.get_text(TRY(column(row, "body"))));
  m.parse_mode = TRY(row.get_text(TRY(column(row, "parse_mode"))));
  m.disable_preview = TRY(row.get_int32(TRY(column(row, "disable_preview")))) != 0;
  m.status = TRY(row.get_text(TRY(column(row, "status"))));
  m.attempts = TRY(row.get_int32(TRY(column(row, "attempts"))));
  m.next_retry_at = TRY(row.get_optional_text(TRY(column(row, "next_retry_at"))));
  m.last_error = TRY(row.get_optional_text(TRY(column(row, "last_error"))));
  m.created_at = TRY(row.get_text(TRY(column(row, "created_at"))));
  m.sent_at = TRY(row.get_optional_text(TRY(column(row, "sent_at"))));
  return m;
}

Result<std::int64_t> read_channel_ids_row(const db::Row& row) { return row.get_int64(0); }

Result<SummaryChannel> read_summary_channel_row(const db::Row& row) {
  SummaryChannel s;
  s.id = TRY(row.get_int64(TRY(column(row, "id"))));
  const auto hour = TRY(row.get_optional_int64(TRY(column(row, "daily_summary_hour"))));
  if (hour) s.daily_summary_hour = static_cast<std::uint32_t>(static_cast<std::uint64_t>(*hour) & 0xFFFFFFFFu);
  return s;
}

Result<BotCreditRow> read_bot_credit_row(const db::Row& row) {
  return BotCreditRow{TRY(row.get_int64(0)), TRY(row.get_text(1)), TRY(row.get_int64(2)), TRY(row.get_int64(3))};
}

Result<BotCreditTransactionRow> read_bot_credit_transaction_row(const db::Row& row) {
  return BotCreditTransactionRow{TRY(row.get_text(0)), TRY(row.get_int64(1)), TRY(row.get_text(2)),
                                 TRY(row.get_text(3)),  TRY(row.get_text(4)),  TRY(row.get_text(5))};
}

}  // namespace pos::notifications
