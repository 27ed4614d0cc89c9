// The account commands as the user interface calls them: through the
// dispatcher, on a real database file, with a clock the test moves.
#include <atomic>
#include <future>

#include <gtest/gtest.h>

#include "accounts/account_commands.hpp"
#include "accounts/pin_check.hpp"
#include "accounts_test_support.hpp"
#include "commands/dispatch.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"

namespace pos::accounts {
namespace {

using namespace std::chrono_literals;

class AccountCommandsTest : public test::AccountsDbTest {
 protected:
  void SetUp() override {
    AccountsDbTest::SetUp();
    services_.db = db_.get();
    services_.session = &session_;
    services_.clock = [this] { return clock_.load(); };
    commands::CommandTable table;
    register_account_commands(table);
    dispatcher_ = std::make_unique<commands::CommandDispatcher>(services_, std::move(table), 2);
  }
  void TearDown() override { dispatcher_.reset(); }

  // The JSON text of the answer, or the failure text.
  std::string call(std::string name, const std::string& body = "{}") {
    auto parsed = json::parse_json_value_text(body);
    EXPECT_TRUE(parsed) << body;
    auto promise = std::make_shared<std::promise<Result<std::string>>>();
    auto future = promise->get_future();
    if (!dispatcher_->dispatch({name, *parsed, [promise](Result<std::string> r) { promise->set_value(std::move(r)); }})) {
      return commands::command_not_found_text(name);
    }
    auto result = future.get();
    return result ? *result : "ERR " + result.error().message;
  }

  std::int64_t add(const std::string& name, const std::string& role, const std::string& pin) {
    auto answer = call("add_user", R"({"user":{"name":")" + name + R"(","role":")" + role + R"(","pin":")" + pin +
                                       R"(","active":true}})");
    EXPECT_TRUE(answer.find_first_not_of("0123456789") == std::string::npos) << answer;
    return std::atoll(answer.c_str());
  }

  void sign_in(std::int64_t id, const std::string& pin) {
    auto status = call("verify_pin_secure", R"({"userId":)" + std::to_string(id) + R"(,"pin":")" + pin + R"(","hash":""})");
    ASSERT_NE(status.find(R"("valid":true)"), std::string::npos) << status;
  }

  std::atomic<std::chrono::system_clock::time_point> clock_{test::kAccountsEpoch};
  commands::SessionStore session_;
  commands::AppServices services_;
  std::unique_ptr<commands::CommandDispatcher> dispatcher_;
};

TEST_F(AccountCommandsTest, TheFirstAdministratorIsCreatedWithoutASessionAndSignedIn) {
  EXPECT_EQ(call("get_all_users"), "[]");
  for (const char* refused : {R"({"name":"A","role":"Admin","active":true})", R"({"name":"A","role":"manager","active":true})",
                              R"({"name":"A","role":"admin","active":false})"}) {
    EXPECT_EQ(call("add_user", std::string(R"({"user":)") + refused + "}"),
              "ERR Bootstrap mode requires creating an active admin account first");
  }
  const auto root = add("Root", "admin", "2580");
  ASSERT_TRUE(session_.current());
  EXPECT_EQ(session_.current()->name, "Root");
  EXPECT_EQ(scalar_text("SELECT group_concat(action || '/' || user, ',') FROM (SELECT * FROM audit_log ORDER BY id)"),
            "user.created/Root,system.bootstrap_complete/Root");

  // Set-up is over: the same call now needs a session and "accounts.add".
  call("clear_user_session");
  EXPECT_EQ(call("add_user", R"({"user":{"name":"B","role":"admin","active":true}})"), "ERR Authentication required");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM users"), 1);
  // No answer carries a stored PIN hash.
  const auto listed = call("get_all_users") + call("get_user", R"({"id":)" + std::to_string(root) + "}");
  EXPECT_EQ(listed.find("$argon2"), std::string::npos) << listed;
  EXPECT_EQ(call("get_user", R"({"id":)" + std::to_string(root) + "}").find(R"({"id":)" + std::to_string(root) +
                                                                            R"(,"name":"Root","role":"admin","pin":null,"pin_length":4,"active":true,"created_at":")"),
            0u);
}

TEST_F(AccountCommandsTest, ACashierIsRefusedUntilAnOverrideGrantsTheKey) {
  const auto root = add("Root", "admin", "2580");
  const auto cashier = add("Cash", "cashier", "1111");
  sign_in(cashier, "1111");
  const std::string audit_page = R"({"limit":10,"offset":0})";
  EXPECT_EQ(call("get_all_audit_entries", audit_page), "ERR Permission denied: audit_log");
  EXPECT_EQ(scalar_text("SELECT details FROM audit_log WHERE action = 'permission.denied'"),
            R"({"actor_user_id":)" + std::to_string(cashier) + R"(,"permission":"audit_log"})");
  EXPECT_EQ(call("get_effective_permissions", R"({"userId":)" + std::to_string(root) + "}"),
            "ERR Permission denied: accounts.view_others");

  sign_in(root, "2580");
  EXPECT_EQ(call("set_permission_override",
                 R"({"userId":)" + std::to_string(cashier) + R"(,"permission":"audit_log","effective":true})"),
            "null");
  EXPECT_EQ(call("set_permission_override", R"({"userId":999,"permission":"audit_log","effective":true})"),
            "ERR Target user 999 not found");
  const auto cashier_keys = call("get_effective_permissions", R"({"userId":)" + std::to_string(cashier) + "}");
  EXPECT_NE(cashier_keys.find(R"("audit_log")"), std::string::npos);
  const auto admin_keys = call("get_effective_permissions", R"({"userId":)" + std::to_string(root) + "}");
  EXPECT_NE(admin_keys.find(R"("accounts.set_permission_override")"), std::string::npos);

  sign_in(cashier, "1111");
  EXPECT_EQ(call("get_all_audit_entries", audit_page).front(), '[');
  EXPECT_EQ(call("get_role_permission_baseline", R"({"role":" cashier"})"), "ERR Permission denied: accounts.view_others");
}

TEST_F(AccountCommandsTest, AccountChangesReachTheSessionAndNeverUnseatTheLastAdmin) {
  const auto root = add("Root", "admin", "2580");
  const auto manager = add("Mia", "manager", "3333");
  ASSERT_TRUE(call("set_permission_override", R"({"userId":)" + std::to_string(manager) +
                                                  R"(,"permission":"accounts.edit","effective":true})") == "null");
  const auto uid = std::to_string(root);
  EXPECT_EQ(call("update_user", R"({"user":{"id":)" + uid + R"(,"name":"Root","role":"manager","active":true}})"),
            "ERR Cannot deactivate or demote the last active administrator");
  EXPECT_EQ(call("delete_user", R"({"id":)" + uid + "}"), "ERR Cannot delete the last active administrator");

  // A manager may edit accounts but may not make anybody an administrator.
  sign_in(manager, "3333");
  EXPECT_EQ(call("update_user", R"({"user":{"id":)" + std::to_string(manager) +
                                    R"(,"name":"Mia","role":"admin","active":true}})"),
            "ERR Administrator access required");
  // Deactivating the signed-in account signs it out at once.
  EXPECT_EQ(call("update_user", R"({"user":{"id":)" + std::to_string(manager) +
                                    R"(,"name":"Mia","role":"manager","active":false}})"),
            "null");
  EXPECT_FALSE(session_.current());
  // The PIN was not sent, so it was kept.
  EXPECT_TRUE(scalar_text("SELECT pin FROM users WHERE name = 'Mia'").starts_with("$argon2id$"));
}

TEST_F(AccountCommandsTest, WrongPinsLockSignInUntilTheClockPassesTheLock) {
  add("Root", "admin", "2580");
  const auto cashier = add("Cash", "cashier", "1111");
  const std::string wrong = R"({"userId":)" + std::to_string(cashier) + R"(,"pin":"0000","hash":"x"})";
  for (int n = 1; n <= 4; ++n) call("verify_pin_secure", wrong);
  EXPECT_EQ(call("verify_pin_secure", wrong),
            R"({"valid":false,"locked":true,"locked_seconds":30,"failed_attempts":5,"attempts_remaining":0,"needs_migration":false})");
  clock_.store(clock_.load() + 29s);
  EXPECT_EQ(call("get_pin_lockout_status", R"({"userId":)" + std::to_string(cashier) + "}"),
            R"({"valid":false,"locked":true,"locked_seconds":2,"failed_attempts":5,"attempts_remaining":0,"needs_migration":false})");
  EXPECT_NE(call("verify_pin_secure", R"({"userId":)" + std::to_string(cashier) + R"(,"pin":"1111","hash":""})")
                .find(R"("locked":true)"),
            std::string::npos);
  clock_.store(clock_.load() + 1s);
  sign_in(cashier, "1111");
  EXPECT_EQ(session_.current()->id, cashier);
  EXPECT_EQ(call("verify_pin_secure", R"({"userId":1,"pin":"2580"})"),
            "ERR invalid args `hash` for command `verify_pin_secure`: command verify_pin_secure missing required key hash");
}

TEST_F(AccountCommandsTest, PinChecksGiveNoUnlimitedRoadToAStoredCredential) {
  const auto root = add("Root", "admin", "2580");
  add("Pinless", "cashier", "");
  const auto stored = scalar_text("SELECT pin FROM users WHERE name = 'Root'");
  EXPECT_EQ(call("verify_pin_backend", R"({"pin":"2580","hash":")" + stored + R"("})"),
            "ERR verify_pin_backend checks only a hash the caller holds; use check_pin_match for an account PIN");
  const auto own = call("hash_pin", R"({"pin":"7777"})");
  EXPECT_EQ(call("verify_pin_backend", R"({"pin":"7777","hash":)" + own + "}"), "true");
  EXPECT_EQ(call("verify_pin_backend", R"({"pin":"7777","hash":"7777"})"), "false");

  EXPECT_EQ(call("activate_pinless_session", R"({"userId":)" + std::to_string(root) + "}"),
            "ERR PIN verification is required for this user");
  const auto pinless = scalar_int("SELECT id FROM users WHERE name = 'Pinless'");
  EXPECT_EQ(call("activate_pinless_session", R"({"userId":)" + std::to_string(pinless) + "}"), "null");
  EXPECT_EQ(session_.current()->name, "Pinless");
}

TEST_F(AccountCommandsTest, AuditEntriesNameTheSessionAndClearingIsProtected) {
  const auto root = add("Root", "admin", "2580");
  sign_in(root, "2580");
  const auto id = call("add_audit_entry", R"({"entryId":"ui-1","timestamp":"2001-01-01T00:00:00Z","action":"ui.test",
      "user":"system","details":"hello","severity":"info"})");
  EXPECT_EQ(scalar_text("SELECT user || '|' || details || '|' || timestamp FROM audit_log WHERE id = " + id),
            "Root|hello (reported user: system)|2026-03-01T10:00:00+00:00");
  EXPECT_EQ(call("add_audit_entry", R"({"entryId":"ui-2","timestamp":"t","action":"a","user":"u","details":null,"severity":"info"})"),
            "ERR invalid args `details` for command `add_audit_entry`: invalid type: null, expected a string");

  EXPECT_EQ(call("clear_audit_log", R"({"forceRecent":true,"pin":"0000"})"), "ERR audit_clear_pin_invalid (attempt 1 of 3)");
  EXPECT_EQ(call("clear_audit_log", R"({"forceRecent":true,"pin":"2580"})"),
            R"({"deleted":4,"force_required":false,"retained_recent":0})");
  EXPECT_EQ(scalar_text("SELECT action FROM audit_log"), "audit.cleared");

  call("clear_user_session");
  EXPECT_EQ(call("clear_audit_log"), "ERR Authentication required");
}

TEST_F(AccountCommandsTest, RecoveryKeyResetsAPinAndWrongKeysAreLimited) {
  EXPECT_EQ(call("save_recovery_key", R"({"key":"ABCD-EFGH-JKLM-NPQR"})"), "null");
  EXPECT_EQ(scalar_text("SELECT user FROM audit_log WHERE action = 'owner.recovery_key_rotated'"), "system");
  const auto root = add("Root", "admin", "2580");
  call("clear_user_session");
  EXPECT_EQ(call("get_recovery_key"), "ERR Authentication required");
  EXPECT_EQ(call("get_recovery_key_plaintext"), "ERR recovery_key_plaintext_disabled");

  const std::string wrong = R"({"userId":)" + std::to_string(root) + R"(,"recoveryKey":"WRONG","newPin":"4444"})";
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(call("reset_user_pin_with_recovery", wrong), "ERR Invalid recovery key");
  EXPECT_EQ(call("verify_recovery_key_secure", R"({"key":"ABCD-EFGH-JKLM-NPQR"})"),
            "ERR Too many invalid recovery keys. Try again in 60 seconds");
  clock_.store(clock_.load() + 60s);
  EXPECT_EQ(call("reset_user_pin_with_recovery", R"({"userId":)" + std::to_string(root) +
                                                     R"(,"recoveryKey":"ABCD-EFGH-JKLM-NPQR","newPin":"4444"})"),
            "null");
  EXPECT_EQ(session_.current()->id, root);
  call("clear_user_session");
  sign_in(root, "4444");
}

TEST_F(AccountCommandsTest, ArgumentsAreRefusedBeforeAnythingRuns) {
  struct Case {
    const char* command;
    const char* body;
    const char* answer;
  } cases[] = {
      {"add_user", R"({"user":{"name":"A","role":"admin"}})",
       "ERR invalid args `user` for command `add_user`: missing field `active`"},
      {"save_owner_pin", R"({"pin":"x","length":-1})",
       "ERR invalid args `length` for command `save_owner_pin`: invalid value: integer `-1`, expected u64"},
      {"set_permission_override", R"({"userId":1,"permission":"k","effective":1})",
       "ERR invalid args `effective` for command `set_permission_override`: invalid type: integer `1`, expected a boolean"},
      {"get_user", R"({"id":1.5})",
       "ERR invalid args `id` for command `get_user`: invalid type: floating point `1.5`, expected i64"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.command, c.body), c.answer) << c.command;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM users") + scalar_int("SELECT COUNT(*) FROM settings WHERE key LIKE 'owner%'"),
            0);
}

}  // namespace
}  // namespace pos::accounts
