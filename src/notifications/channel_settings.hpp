// Small helpers of the channel commands and the pairing step: the per-bot
// device limit, the bot-wide default language, the deep link and the test
// for a pairing code in a chat message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "notifications/bot_labels.hpp"

namespace pos::notifications {

inline constexpr std::string_view kMaxDevicesSetting = "notif_max_devices_per_bot";
inline constexpr std::string_view kDefaultBotLanguageSetting = "notif_default_bot_language";
inline constexpr std::string_view kApiBaseUrlSetting = "telegram_api_base_url";
inline constexpr std::string_view kBotCursorSettingPrefix = "notif_bot_cursor:";

// The stored limit; no row or a text that is not "+"? digits within 32 bits: 5.
Result<std::uint32_t> get_max_devices_per_bot(const db::Database& db);
Result<void> set_max_devices_per_bot(const db::Database& db, std::uint32_t max);
std::uint32_t parse_max_devices(std::string_view text);

// BotLanguage and parse_bot_language: notifications/bot_labels.hpp.

// Letters, digits, "-" and "_" kept; every other byte as %XX (upper case).
std::string percent_encode(std::string_view text);
// "https://t.me/" + bot + "?start=" + percent_encode(pin).
std::string channel_deep_link(std::string_view bot_username, std::string_view pin);

// The message, trimmed of Unicode white space, is the code, "/start " + code,
// or "/start@" + bot + " " + code; byte-wise, constant time over equal lengths.
bool matches_pairing_code(std::string_view message, std::string_view code, std::string_view bot_username);

// The Bot API base address from the settings: the default when absent; a
// stored value that is not acceptable (see is_acceptable_api_base_url) is
// not used either.
std::string read_telegram_api_base_url(const db::Database& db);

}  // namespace pos::notifications
