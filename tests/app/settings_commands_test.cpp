// The settings door: get_setting and set_setting under the settings permission
// table, over a real store database, with the session set directly.
#include <gtest/gtest.h>

#include "app/settings_permissions.hpp"
#include "app/shell_commands.hpp"
#include "commands/command_context.hpp"
#include "schema/init_schema.hpp"
#include "db/settings.hpp"
#include "json/json.hpp"
#include "support/temp_dir.hpp"

namespace pos::app {
namespace {

TEST(SettingsPermissions, FollowExactKeysThenPrefixesThenTheGeneralPermission) {
  struct Case {
    std::string_view key;
    std::optional<std::string_view> permission;
    bool session_readable;
  };
  const Case cases[] = {
      {"owner_pin", "accounts.permissions", false},
      {"recovery_key", "accounts.permissions", false},
      {"wc_consumer_secret", "settings.manage", false},
      {"updater_auto_check", "settings.manage", true},
      {"escpos_printer_config", "settings.printer", true},
      {"kds_enabled", "settings.features", true},
      {"appLanguage", std::nullopt, false},
      {"AppLanguage", "settings.general", false},
      {"role_permissions", std::nullopt, false},
      {"recovery_key_lockout", std::nullopt, false},
      {"backup_folder", "settings.manage", false},
      {"my_backup_folder", "settings.general", false},
      {"feature_x", "settings.features", true},
      {"receipt_footer", "settings.receipt", true},
      {"pos_tax_rates", "settings.general", true},
      {"", "settings.general", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(settings_permission_for_key(c.key), c.permission) << c.key;
    EXPECT_EQ(setting_readable_with_session(c.key), c.session_readable) << c.key;
  }
}

class SettingsDoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = db::open_store_database(dir_.path() / "store.db");
    ASSERT_TRUE(opened) << opened.error().message;
    db_.emplace(std::move(*opened));
    services_.db = &*db_;
    services_.session = &session_;
    register_settings_commands(table_);
  }

  Result<json::Value> call(std::string_view command, std::string_view args_json) {
    auto args = json::parse_json_value_text(args_json);
    EXPECT_TRUE(args);
    commands::CommandContext ctx(services_, command, json::CommandArgs{&*args});
    auto answer = (*table_.find(command))(ctx);
    if (!answer) return std::unexpected(answer.error());
    return json::parse_json_value_text(answer->text());
  }
  std::string error_of(std::string_view command, std::string_view args_json) {
    auto result = call(command, args_json);
    return result ? "(succeeded)" : result.error().message;
  }
  void sign_in(std::string role) { session_.set({1, "Sam", std::move(role), true}); }

  test::TempDir dir_;
  std::optional<db::Database> db_;
  commands::SessionStore session_;
  commands::AppServices services_;
  commands::CommandTable table_;
};

TEST_F(SettingsDoorTest, OpenKeysNeedNobodyAndGuardedKeysNeedTheirPermission) {
  EXPECT_TRUE(call("set_setting", R"({"key":"appLanguage","value":"fr"})"));
  EXPECT_EQ(call("get_setting", R"({"key":"appLanguage"})").value(), json::Value("fr"));
  EXPECT_TRUE(call("get_setting", R"({"key":"recovery_key_lockout"})"));
  EXPECT_EQ(error_of("get_setting", R"({"key":"currency_code"})"), "Authentication required");
  EXPECT_EQ(error_of("get_setting", R"({"key":"receipt_footer"})"), "Authentication required");

  sign_in("cashier");
  EXPECT_TRUE(call("get_setting", R"({"key":"receipt_footer"})"));
  EXPECT_TRUE(call("get_setting", R"({"key":"kds_enabled"})"));
  EXPECT_EQ(error_of("set_setting", R"({"key":"kds_enabled","value":"1"})"), "Permission denied: settings.features");
  EXPECT_EQ(error_of("get_setting", R"({"key":"backup_folder"})"), "Permission denied: settings.manage");
  EXPECT_EQ(error_of("get_setting", R"({"key":"recovery_key"})"), "Permission denied: accounts.permissions");

  session_.set({1, "Sam", "cashier", false});
  EXPECT_EQ(error_of("get_setting", R"({"key":"receipt_footer"})"), "Inactive user cannot perform this action");

  sign_in("admin");
  EXPECT_EQ(call("get_setting", R"({"key":"never_written"})").value(), json::Value());
  ASSERT_TRUE(call("set_setting", R"({"key":"receipt_footer","value":""})"));
  EXPECT_EQ(call("get_setting", R"({"key":"receipt_footer"})").value(), json::Value(""));
  EXPECT_EQ(error_of("get_setting", R"({"key":7})").find("invalid args `key` for command `get_setting`"), 0u);
}

TEST_F(SettingsDoorTest, ProtectedKeysAreNeverWrittenEvenByAnAdministrator) {
  sign_in("admin");
  for (std::string_view key :
       {"mcp_bridge_enabled", "recovery_key_lockout", "audit_clear_attempts", "terminal_permissions", "web_scanner_devices", "legacy_pin_hash_context", "hardware_id_salt",
        "service_order_last_ticket", "pii_key_context", "notif_token_salt_b64", "notif_bot_cursor:shop_bot"}) {
    const std::string args = R"({"key":")" + std::string(key) + R"(","value":"x"})";
    EXPECT_FALSE(call("set_setting", args)) << key;
    auto stored = db::read_setting(*db_, key);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->has_value()) << key;
  }
  session_.clear();
  EXPECT_EQ(error_of("set_setting", R"({"key":"mcp_bridge_enabled","value":"1"})"),
            "Use the dedicated Brantel MCP control to change this setting");
}

TEST_F(SettingsDoorTest, TheTelegramApiAddressNeedsManageAndHttpsOrThisComputer) {
  sign_in("cashier");
  EXPECT_EQ(error_of("set_setting", R"({"key":"telegram_api_base_url","value":"https://tg.example.com"})"),
            "Permission denied: settings.manage");
  sign_in("admin");
  for (std::string_view refused : {"http://tg.example.com", "ftp://127.0.0.1", "https://user:pw@tg.example.com", ""}) {
    EXPECT_EQ(error_of("set_setting", R"({"key":"telegram_api_base_url","value":")" + std::string(refused) + "\"}"),
              "The Telegram API address must start with https:// (http:// only for this computer)")
        << refused;
  }
  EXPECT_FALSE(db::read_setting(*db_, "telegram_api_base_url").value());
  for (std::string_view accepted : {"https://tg.example.com", "http://127.0.0.1:8081"}) {
    ASSERT_TRUE(call("set_setting", R"({"key":"telegram_api_base_url","value":")" + std::string(accepted) + "\"}"));
    EXPECT_EQ(db::read_setting(*db_, "telegram_api_base_url").value(), std::string(accepted));
  }
}

TEST_F(SettingsDoorTest, SecretsAreAnsweredMaskedAndTheMaskNeverOverwritesThem) {
  sign_in("admin");
  ASSERT_TRUE(call("set_setting", R"({"key":"wc_consumer_secret","value":"cs_live_1234567890abcd"})"));
  auto masked = call("get_setting", R"({"key":"wc_consumer_secret"})");
  ASSERT_TRUE(masked);
  EXPECT_EQ(masked->as_string(), "********abcd");
  // The page sends back what it was shown, or a blank field: both keep the secret.
  ASSERT_TRUE(call("set_setting", R"({"key":"wc_consumer_secret","value":"********abcd"})"));
  ASSERT_TRUE(call("set_setting", R"({"key":"wc_consumer_secret","value":""})"));
  EXPECT_EQ(db::read_setting(*db_, "wc_consumer_secret").value(), "cs_live_1234567890abcd");
  ASSERT_TRUE(call("set_setting", R"({"key":"wc_consumer_secret","value":"cs_new_secret_value"})"));
  EXPECT_EQ(db::read_setting(*db_, "wc_consumer_secret").value(), "cs_new_secret_value");
}

}  // namespace
}  // namespace pos::app
