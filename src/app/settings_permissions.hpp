// Who may read and write which entry of the settings table. Pure tables; the
// commands in settings_commands.cpp apply them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pos::app {

// The permission needed to write `key` (and to read it unless it is
// session-readable), by exact key, then by prefix ("backup_", "feature_",
// "receipt_"), else "settings.general". None for the three open keys
// ("appLanguage", "role_permissions", "recovery_key_lockout").
std::optional<std::string_view> settings_permission_for_key(std::string_view key);

// Keys any signed-in active user may read.
bool setting_readable_with_session(std::string_view key);

// Keys set_setting never writes: the MCP switch (its own control), the
// lock-out records ("audit_clear_*", "recovery_key_lockout") and the access
// lists ("terminal_permissions", "web_scanner_devices"), which only their
// owning operations may change. The refusal text, or none.
std::optional<std::string> setting_write_refusal(std::string_view key);

// A value set_setting refuses for `key` (the Telegram API address must be
// https, or http to this computer), or none.
std::optional<std::string> setting_value_refusal(std::string_view key, std::string_view value);

// Secrets answered masked by get_setting ("wc_consumer_secret",
// "ozon_api_key", and the PIN and recovery hashes).
bool setting_is_secret(std::string_view key);
// "********" followed by the last four characters of a long value; an empty
// value stays empty so the page can still tell "not set".
std::string mask_secret(std::string_view value);

}  // namespace pos::app
