#include "notifications/channel_settings.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "base/crypto_text.hpp"
#include "db/settings.hpp"
#include "db/value_helpers.hpp"
#include "notifications/telegram_client.hpp"

namespace pos::notifications {

std::uint32_t parse_max_devices(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
    return 5;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return 5;
  return value;
}

Result<std::uint32_t> get_max_devices_per_bot(const db::Database& db) {
  auto stored = TRY(db::read_setting(db, kMaxDevicesSetting));
  return stored ? parse_max_devices(*stored) : 5u;
}

Result<void> set_max_devices_per_bot(const db::Database& db, std::uint32_t max) {
  return db::write_setting(db, kMaxDevicesSetting, std::to_string(max));
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string channel_deep_link(std::string_view bot_username, std::string_view pin) {
  return "https://t.me/" + std::string(bot_username) + "?start=" + percent_encode(pin);
}

bool matches_pairing_code(std::string_view message, std::string_view code, std::string_view bot_username) {
  const std::string_view trimmed = db::trim_unicode(message);
  const std::string with_start = "/start " + std::string(code);
  const std::string with_bot = "/start@" + std::string(bot_username) + " " + std::string(code);
  // Every form is compared, whatever the earlier ones gave, so the time taken
  // tells nothing about which form or how much of it matched.
  bool matched = false;
  for (std::string_view form : {code, std::string_view(with_start), std::string_view(with_bot)}) {
    const bool same = trimmed.size() == form.size() && constant_time_equal(trimmed, form);
    matched = matched || same;
  }
  return matched;
}

std::string read_telegram_api_base_url(const db::Database& db) {
  auto stored = db::read_setting(db, kApiBaseUrlSetting);
  if (stored && *stored) {
    const std::string_view url = db::trim_unicode(**stored);
    if (is_acceptable_api_base_url(url)) return std::string(url);
  }
  return std::string(kDefaultTelegramApiBase);
}

}  // namespace pos::notifications
