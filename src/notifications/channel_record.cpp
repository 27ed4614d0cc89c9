#include "notifications/channel_record.hpp"

#include "base/crypto_text.hpp"
#include "db/utf8.hpp"
#include "db/value_helpers.hpp"

namespace pos::notifications {
namespace {

// A column read by name; a column the query did not select is a failed read.
template <class T, class Getter>
Result<T> by_name(const db::Row& row, std::string_view name, Getter getter) {
  const int index = TRY(row.column_index(name));
  return (row.*getter)(index);
}

Result<std::optional<std::string>> opt_text(const db::Row& row, std::string_view name) {
  return by_name<std::optional<std::string>>(row, name, &db::Row::get_optional_text);
}
Result<std::optional<std::int64_t>> opt_int(const db::Row& row, std::string_view name) {
  return by_name<std::optional<std::int64_t>>(row, name, &db::Row::get_optional_int64);
}

}  // namespace

ChannelStatus channel_status_from_stored(std::string_view text) {
  if (text == "pending_verification") return ChannelStatus::PendingVerification;
  if (text == "active") return ChannelStatus::Active;
  if (text == "errored") return ChannelStatus::Errored;
  return ChannelStatus::Disabled;
}

std::string_view channel_status_text(ChannelStatus status) { return json::EnumCodec<ChannelStatus>::text_of(status); }

BotPermissions channel_effective_permissions(const NotificationChannel& channel) {
  if (channel.permissions) return *channel.permissions;
  if (channel.permissions_unreadable) return BotPermissions::all(false);
  return role_default_permissions(channel.role);
}

BotPermissions chat_effective_permissions(const std::optional<NotificationChannel>& channel) {
  return channel ? channel_effective_permissions(*channel) : BotPermissions::all(false);
}

Result<NotificationChannel> read_channel_row(const db::Row& row) {
  NotificationChannel c;
  TRY(by_name<std::string>(row, "kind", &db::Row::get_text));
  c.status = channel_status_from_stored(TRY(by_name<std::string>(row, "status", &db::Row::get_text)));
  auto role = opt_text(row, "role");
  c.role = bot_role_from_stored(role ? *role : std::nullopt);
  auto permissions = opt_text(row, "permissions");
  if (permissions && *permissions) {
    c.permissions = read_stored_bot_permissions(**permissions, c.role);
    c.permissions_unreadable = !c.permissions;
  } else if (!permissions) {
    c.permissions_unreadable = true;
  }
  c.id = TRY(by_name<std::int64_t>(row, "id", &db::Row::get_int64));
  c.label = TRY(by_name<std::string>(row, "label", &db::Row::get_text));
  c.chat_id = TRY(opt_text(row, "chat_id"));
  c.bot_username = TRY(opt_text(row, "bot_username"));
  c.verification_pin = TRY(opt_text(row, "verification_pin"));
  c.last_update_id = TRY(opt_int(row, "last_update_id")).value_or(0);
  c.created_at = TRY(by_name<std::string>(row, "created_at", &db::Row::get_text));
  c.verified_at = TRY(opt_text(row, "verified_at"));
  c.last_error = TRY(opt_text(row, "last_error"));
  c.failure_count = TRY(by_name<std::optional<std::int32_t>>(row, "failure_count", &db::Row::get_optional_int32)).value_or(0);
  auto tolerant_int = [&](std::string_view name) {
    auto v = opt_int(row, name);
    return v ? *v : std::nullopt;
  };
  auto tolerant_text = [&](std::string_view name) {
    auto v = opt_text(row, name);
    return v ? *v : std::nullopt;
  };
  c.snoozed_until = tolerant_int("snoozed_until");
  c.last_message_sent_at = tolerant_int("last_message_sent_at");
  c.last_error_at = tolerant_int("last_error_at");
  c.last_error_message = tolerant_text("last_error_message");
  c.language = tolerant_text("language");
  return c;
}

std::string normalize_channel_label(std::string_view label) {
  const std::string_view trimmed = db::trim_unicode(label);
  std::string out;
  std::size_t chars = 0;
  std::size_t i = 0;
  while (i < trimmed.size() && chars < 80) {
    const auto decoded = db::decode_utf8_char(trimmed, i);
    const std::size_t len = decoded.length == 0 ? 1 : decoded.length;
    const char32_t cp = decoded.code_point;
    const bool control = cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F);
    if (!control) {
      out.append(trimmed.substr(i, len));
      ++chars;
    }
    i += len;
  }
  return out;
}

std::string generate_verification_pin() {
  std::array<std::uint8_t, 8> bytes{};
  random_bytes(bytes);
  std::string pin;
  pin.reserve(8);
  for (std::uint8_t b : bytes) pin.push_back(kPinAlphabet[b & 0x1F]);  // 32 symbols: uniform
  return pin;
}

std::vector<NotificationChannel> channels_awaiting_verification(const std::vector<NotificationChannel>& channels) {
  std::vector<NotificationChannel> waiting;
  for (const auto& c : channels)
    if (c.status == ChannelStatus::PendingVerification) waiting.push_back(c);
  return waiting;
}

bool has_pairing_conflict(const std::vector<NotificationChannel>& channels, std::int64_t channel_id,
                          std::string_view bot_username, std::string_view chat_id) {
  for (const auto& c : channels) {
    if (c.id != channel_id && c.status == ChannelStatus::Active && c.bot_username && *c.bot_username == bot_username &&
        c.chat_id && *c.chat_id == chat_id)
      return true;
  }
  return false;
}

}  // namespace pos::notifications
