#include "app/settings_permissions.hpp"

#include "notifications/telegram_client.hpp"

namespace pos::app {
namespace {

struct KeyPermission {
  std::string_view key;
  std::optional<std::string_view> permission;
};

constexpr KeyPermission kExactKeys[] = {
    {"owner_pin", "accounts.permissions"},
    {"owner_pin_length", "accounts.permissions"},
    {"recovery_key", "accounts.permissions"},
    {"ozon_api_key", "settings.manage"},
    {"ozon_base_url", "settings.manage"},
    {"ozon_customer_id", "settings.manage"},
    {"telegram_api_base_url", "settings.manage"},
    {"wc_store_url", "settings.manage"},
    {"wc_consumer_key", "settings.manage"},
    {"wc_consumer_secret", "settings.manage"},
    {"updater_auto_check", "settings.manage"},
    {"updater_last_check", "settings.manage"},
    {"mcp_bridge_enabled", "settings.manage"},
    {"phone_tools_adb_sources", "settings.manage"},
    {"phone_tools_idevice_sources", "settings.manage"},
    {"currency_code", "settings.general"},
    {"notification_sound", "settings.general"},
    {"low_stock_notifications", "settings.general"},
    {"notification_check_interval", "settings.general"},
    {"escpos_printer_config", "settings.printer"},
    {"kds_enabled", "settings.features"},
    {"expense_tracking_enabled", "settings.features"},
    {"appLanguage", std::nullopt},
    {"role_permissions", std::nullopt},
    {"recovery_key_lockout", std::nullopt},
};

constexpr std::string_view kSessionReadable[] = {
    "kds_enabled",
    "pos_tax_rates",
    "pos_tax_config",
    "updater_auto_check",
    "updater_last_check",
    "escpos_printer_config",
    "pos_active_business_profile",
    "requirePharmacistForRx",
    "controlledSubstanceLoggingEnabled",
    "pharmacy_require_pharmacist_signature_all_rx",
};

// Lock-out state and access lists are the core's own; the key material of
// the PIN digest and of the machine fingerprint would, changed, lock staff
// out and make sealed data unreadable; the electronics import's flag tells
// whether quarantined records still wait for review; the context of the
// machine-bound key opens the phone shop's older sealed files; the service
// orders' ticket high-water keeps a ticket number from ever being reused;
// the salt of the notification sealing key, changed, makes every stored bot
// token unreadable, and the bots' update cursors belong to the poll loop.
constexpr std::string_view kNotWritable[] = {"recovery_key_lockout", "terminal_permissions", "web_scanner_devices",
                                             "legacy_pin_hash_context", "hardware_id_salt",
                                             "_electronics_migrated_to_sql", "pii_key_context",
                                             "service_order_last_ticket", "notif_token_salt_b64"};

constexpr std::string_view kSecrets[] = {"wc_consumer_secret", "ozon_api_key", "owner_pin", "recovery_key"};

}  // namespace

std::optional<std::string_view> settings_permission_for_key(std::string_view key) {
  for (const auto& entry : kExactKeys) {
    if (entry.key == key) return entry.permission;
  }
  if (key.starts_with("backup_")) return "settings.manage";
  if (key.starts_with("feature_")) return "settings.features";
  if (key.starts_with("receipt_")) return "settings.receipt";
  return "settings.general";
}

bool setting_readable_with_session(std::string_view key) {
  for (auto readable : kSessionReadable) {
    if (readable == key) return true;
  }
  return key.starts_with("receipt_") || key.starts_with("feature_");
}

std::optional<std::string> setting_write_refusal(std::string_view key) {
  if (key == "mcp_bridge_enabled") return "Use the dedicated Brantel MCP control to change this setting";
  bool protected_key = key.starts_with("audit_clear_") || key.starts_with("notif_bot_cursor:");
  for (auto fixed : kNotWritable) protected_key = protected_key || fixed == key;
  if (protected_key) return "Setting " + std::string(key) + " is managed by Brantel and cannot be changed here";
  return std::nullopt;
}

std::optional<std::string> setting_value_refusal(std::string_view key, std::string_view value) {
  // The bot tokens travel in the path of every request to this address.
  if (key == "telegram_api_base_url" && !notifications::is_acceptable_api_base_url(value))
    return "The Telegram API address must start with https:// (http:// only for this computer)";
  return std::nullopt;
}

bool setting_is_secret(std::string_view key) {
  for (auto secret : kSecrets) {
    if (secret == key) return true;
  }
  return false;
}

std::string mask_secret(std::string_view value) {
  if (value.empty()) return "";
  if (value.size() <= 8) return "********";
  return "********" + std::string(value.substr(value.size() - 4));
}

}  // namespace pos::app
