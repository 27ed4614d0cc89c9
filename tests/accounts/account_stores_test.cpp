#include <gtest/gtest.h>

#include "accounts/audit_clear.hpp"
#include "accounts/audit_log_store.hpp"
#include "accounts/fingerprint.hpp"
#include "accounts/owner_pin.hpp"
#include "accounts/pin_check.hpp"
#include "accounts/pin_lockouts.hpp"
#include "accounts/sign_in.hpp"
#include "accounts/users_store.hpp"
#include "accounts_test_support.hpp"
#include "json/json.hpp"

namespace pos::accounts {
namespace {

using namespace std::chrono_literals;
using test::AccountsDbTest;

User account(std::string name, std::string role, std::optional<std::string> pin = std::nullopt, bool active = true) {
  return User{std::nullopt, std::move(name), std::move(role), std::move(pin), std::nullopt, active, std::nullopt};
}

TEST(PinForms, StoredFormsAreRecognisedExactly) {
  const std::string context(kLegacyPinContextDefault);
  const std::string digest = legacy_pin_digest(context, "1234");
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto phc = hash_pin_argon2("1234");
  ASSERT_TRUE(phc);
  EXPECT_TRUE(phc->starts_with("$argon2id$v=19$m=19456,t=2,p=1$"));
  EXPECT_EQ(phc->size(), 97U);

  struct Case {
    std::string stored;
    std::string pin;
    bool expected;
  } cases[] = {
      {digest, "1234", true},      {digest, "1235", false},          {upper, "1234", false},
      {digest + " ", "1234", false}, {"1234", "1234", false},        {"", "1234", false},
      {*phc, "1234", true},        {*phc, "4321", false},
  };
  for (const auto& c : cases) {
    auto verified = verify_pin_hash(c.pin, c.stored, 7, context);
    ASSERT_TRUE(verified) << c.stored;
    EXPECT_EQ(*verified, c.expected) << c.stored;
  }
  auto broken = verify_pin_hash("1234", phc->substr(0, 40), 7, context);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().message.starts_with("Parse error: "));
}

TEST(PinForms, OnlyArgon2idOrAPlainPinIsStored) {
  auto plain = prepare_pin_for_storage(std::string("2468"));
  ASSERT_TRUE(plain && *plain);
  EXPECT_TRUE((*plain)->phc.starts_with("$argon2id$"));
  EXPECT_EQ((*plain)->plain_length, 4);
  auto kept = prepare_pin_for_storage((*plain)->phc);
  ASSERT_TRUE(kept && *kept);
  EXPECT_EQ((*kept)->phc, (*plain)->phc);
  EXPECT_EQ((*kept)->plain_length, std::nullopt);
  for (const std::string& refused : {legacy_pin_digest(kLegacyPinContextDefault, "1234"),
                                    std::string("$argon2i$v=19$m=16,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2g"),
                                    std::string("$2b$10$abcdefghijklmnopqrstuv"), std::string("$argon2id$cut")}) {
    auto result = prepare_pin_for_storage(refused);
    ASSERT_FALSE(result) << refused;
    EXPECT_EQ(result.error().message, kPinFormRefused);
  }
  auto blank = prepare_pin_for_storage(std::string("  "));
  ASSERT_TRUE(blank);
  EXPECT_FALSE(*blank);
}

TEST(AuditRedaction, SecretLookingMembersAreHiddenAtAnyDepth) {
  struct Case {
    std::string in;
    std::optional<std::string> out;
  } cases[] = {
      {R"({"name":"Ana","pin":"$argon2id$x"})", R"({"name":"Ana","pin":"[REDACTED]"})"},
      {R"({"Owner_PIN":1,"pin_length":4})", R"({"Owner_PIN":"[REDACTED]","pin_length":"[REDACTED]"})"},
      {R"([{"api_key":{"a":1}},{"note":"ok"}])", R"([{"api_key":"[REDACTED]"},{"note":"ok"}])"},
      {"password is hunter2", "password is hunter2"},
      {R"({ "b" : 1, "a" : 2 })", R"({"a":2,"b":1})"},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_audit_value(c.in), c.out) << c.in;
  EXPECT_EQ(redact_audit_value(std::nullopt), std::nullopt);
}

TEST(OwnerPinLength, ReadsUnsignedDecimalOnly) {
  EXPECT_EQ(parse_owner_pin_length("+6"), 6U);
  EXPECT_EQ(parse_owner_pin_length("0"), 0U);
  EXPECT_EQ(parse_owner_pin_length("18446744073709551615"), 18446744073709551615ULL);
  for (std::string_view bad : {"-6", "6 ", "", "+", "-", "abc", "18446744073709551616"}) {
    EXPECT_EQ(parse_owner_pin_length(bad), std::nullopt) << bad;
  }
}

TEST(Fingerprint, PlaceholdersAndFallbacksFollowTheirSourceRules) {
  const auto base = fingerprint_from_sources({}, kFingerprintSaltDefault);
  EXPECT_EQ(base.size(), 19U);
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (i == 4 || i == 9 || i == 14) {
      EXPECT_EQ(base[i], '-');
    } else {
      EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(base[i])) && !std::islower(static_cast<unsigned char>(base[i])));
    }
  }
  // Every source silent: the same text as the four fallbacks given outright.
  FingerprintSources spelled{{"UNKNOWN_CPU"}, {"UNKNOWN_MB"}, {}, {"UNKNOWN_DISK"}, "UNKNOWN_GUID"};
  EXPECT_EQ(fingerprint_from_sources(spelled, kFingerprintSaltDefault), base);

  FingerprintSources clean{{"CPU1"}, {"BOARD9"}, {}, {"DISK2"}, "guid-1"};
  const auto expected = fingerprint_from_sources(clean, kFingerprintSaltDefault);
  FingerprintSources noisy{{"CPU1\r"}, {"Default string", "BOARD9  "}, {}, {"None", "DISK2\r\r\n"}, " guid-1\n"};
  EXPECT_EQ(fingerprint_from_sources(noisy, kFingerprintSaltDefault), expected);
  // "Default string" is skipped from the board but accepted from the product serial.
  FingerprintSources product{{"CPU1"}, {"To be filled by O.E.M."}, {"Default string"}, {"DISK2"}, "guid-1"};
  FingerprintSources product_spelled{{"CPU1"}, {"Default string"}, {}, {"DISK2"}, "guid-1"};
  EXPECT_NE(fingerprint_from_sources(product, kFingerprintSaltDefault),
            fingerprint_from_sources(product_spelled, kFingerprintSaltDefault));
  EXPECT_NE(fingerprint_from_sources(clean, "OTHER_SALT_VALUE"), expected);
  EXPECT_EQ(machine_fingerprint(), machine_fingerprint());
}

class UsersStoreTest : public AccountsDbTest {};

TEST_F(UsersStoreTest, CreateStoresAHashAndAuditsWithoutThePin) {
  auto id = db_add_user(database(), account("Ana", "cashier", "1234"), "Boss", now_);
  ASSERT_TRUE(id) << id.error().message;
  auto loaded = load_user(database(), *id);
  ASSERT_TRUE(loaded && *loaded);
  EXPECT_TRUE((*loaded)->pin->starts_with("$argon2id$"));
  EXPECT_EQ((*loaded)->pin_length, 4);
  EXPECT_EQ(scalar_text("SELECT new_value FROM audit_log WHERE action = 'user.created'"),
            R"({"active":true,"id":)" + std::to_string(*id) +
                R"(,"name":"Ana","pin":"[REDACTED]","pin_length":"[REDACTED]","role":"cashier"})");
  EXPECT_EQ(scalar_text("SELECT user FROM audit_log WHERE action = 'user.created'"), "Boss");
  // The answer form carries no hash: "pin" is null, the keys in record order.
  const auto answer = user_answer_text(**loaded);
  EXPECT_EQ(answer.find("argon2"), std::string::npos);
  EXPECT_EQ(answer.rfind(R"({"id":)" + std::to_string(*id) + R"(,"name":"Ana","role":"cashier","pin":null,"pin_length":4,"active":true,)", 0), 0u)
      << answer;
}

TEST_F(UsersStoreTest, UpdateWithoutPinKeepsTheStoredPin) {
  auto id = db_add_user(database(), account("Ana", "cashier", "1234"), "Boss", now_);
  ASSERT_TRUE(id);
  const auto before = scalar_text("SELECT pin FROM users WHERE id = " + std::to_string(*id));
  User change = account("Ana B", "manager");
  change.id = *id;
  ASSERT_TRUE(update_user_record(database(), change, "Boss", now_));
  EXPECT_EQ(scalar_text("SELECT pin FROM users WHERE id = " + std::to_string(*id)), before);
  EXPECT_EQ(scalar_int("SELECT pin_length FROM users WHERE id = " + std::to_string(*id)), 4);
  EXPECT_EQ(scalar_text("SELECT group_concat(action, ',') FROM (SELECT action FROM audit_log ORDER BY id)"),
            "user.created,user.role_change,user.updated");
}

TEST_F(UsersStoreTest, TheLastActiveAdministratorCannotBeRemoved) {
  auto first = db_add_user(database(), account("Root", "admin", "9999"), "Root", now_);
  ASSERT_TRUE(first);
  User demoted = account("Root", "manager");
  demoted.id = *first;
  User deactivated = account("Root", "admin", std::nullopt, false);
  deactivated.id = *first;
  EXPECT_EQ(update_user_record(database(), demoted, "Root", now_).error().message, kLastAdminDemoted);
  EXPECT_EQ(update_user_record(database(), deactivated, "Root", now_).error().message, kLastAdminDemoted);
  EXPECT_EQ(delete_user_record(database(), *first, "Root", now_).error().message, kLastAdminDeleted);
  EXPECT_TRUE(*has_active_admin(database()));

  // With a second active administrator the first may go.
  ASSERT_TRUE(db_add_user(database(), account("Second", "admin", "8888"), "Root", now_));
  EXPECT_TRUE(update_user_record(database(), demoted, "Root", now_));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM users WHERE role = 'admin' AND active = 1"), 1);
}

TEST_F(UsersStoreTest, DeleteTakesTheLockoutRowAndCashierLinksInOneTransaction) {
  auto id = db_add_user(database(), account("Ana", "cashier", "1234"), "Boss", now_);
  ASSERT_TRUE(id);
  const auto uid = std::to_string(*id);
  ASSERT_TRUE(record_pin_failure(database(), *id, now_));
  exec("INSERT INTO sales (device_id, total_amount, items_count, cashier_id) VALUES ('d1', 1.0, 1, " + uid + ")");

  // A blocking reference (a time-clock row) fails the delete: nothing changes.
  exec("INSERT INTO time_entries (user_id, user_name, entry_type, timestamp) VALUES (" + uid +
       ", 'Ana', 'clock_in', '2026-03-01')");
  auto blocked = delete_user_record(database(), *id, "Boss", now_);
  ASSERT_FALSE(blocked);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM pin_lockouts WHERE user_id = " + uid), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE cashier_id = " + uid), 1);

  exec("DELETE FROM time_entries");
  ASSERT_TRUE(delete_user_record(database(), *id, "Boss", now_));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM pin_lockouts"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE cashier_id IS NULL"), 1);
  EXPECT_EQ(scalar_text("SELECT old_value FROM audit_log WHERE action = 'user.deleted'"),
            R"({"id":)" + uid + R"(,"name":"Ana"})");
}

class SignInTest : public AccountsDbTest {
 protected:
  void SetUp() override {
    AccountsDbTest::SetUp();
    auto id = db_add_user(database(), account("Ana", "cashier", "1234"), "Boss", now_);
    ASSERT_TRUE(id);
    id_ = *id;
  }
  PinStatus attempt(std::string_view pin) {
    auto outcome = sign_in_with_pin(database(), id_, pin, now_, [this](const FailedLoginAlert& a) {
      alerts_.push_back(a.attempts);
    });
    EXPECT_TRUE(outcome) << outcome.error().message;
    return outcome ? outcome->status : PinStatus{};
  }
  std::int64_t id_ = 0;
  std::vector<std::uint32_t> alerts_;
};

TEST_F(SignInTest, WrongPinsLockInTiersAndTheLockSurvivesARestart) {
  for (std::uint32_t n = 1; n <= 4; ++n) {
    EXPECT_EQ(attempt("0000"), (PinStatus{false, false, 0, n, 5 - n, false}));
  }
  EXPECT_EQ(attempt("0000"), (PinStatus{false, true, 30, 5, 0, false}));
  EXPECT_EQ(alerts_, (std::vector<std::uint32_t>{3, 4, 5}));

  reopen();
  now_ += 10s;
  // Locked: even the right PIN is not checked, nothing is counted.
  EXPECT_EQ(attempt("1234"), (PinStatus{false, true, 21, 5, 0, false}));
  now_ += 20s;
  auto state = get_pin_lockout(database(), id_, now_);
  ASSERT_TRUE(state);
  EXPECT_EQ(pin_status_of(*state), (PinStatus{false, false, 0, 5, 5, false}));
  EXPECT_EQ(attempt("0000").locked_seconds, 30);  // the sixth relocks at once

  for (int n = 7; n <= 9; ++n) {
    now_ += 31s;
    EXPECT_EQ(attempt("0000").locked_seconds, 30);
  }
  now_ += 31s;
  EXPECT_EQ(attempt("0000"), (PinStatus{false, true, 300, 10, 0, false}));
  for (int n = 11; n <= 15; ++n) {
    now_ += 301s;
    attempt("0000");
  }
  EXPECT_EQ(pin_status_of(*get_pin_lockout(database(), id_, now_)).locked_seconds, 1801);

  now_ += 1801s;
  EXPECT_EQ(attempt("1234"), (PinStatus{true, false, 0, 0, 5, false}));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM pin_lockouts"), 0);
}

TEST_F(SignInTest, ALegacyDigestIsReplacedOnTheFirstRightPin) {
  exec("UPDATE users SET pin = '" + legacy_pin_digest(kLegacyPinContextDefault, "4321") + "', pin_length = NULL");
  EXPECT_EQ(attempt("4321"), (PinStatus{true, false, 0, 0, 5, true}));
  EXPECT_TRUE(scalar_text("SELECT pin FROM users").starts_with("$argon2id$"));
  EXPECT_EQ(scalar_int("SELECT pin_length FROM users"), 4);
  EXPECT_FALSE(attempt("4321").needs_migration);
  // The context is a setting: a changed one no longer matches old digests.
  exec("INSERT INTO settings (key, value) VALUES ('legacy_pin_hash_context', 'another_context_19c')");
  exec("UPDATE users SET pin = '" + legacy_pin_digest(kLegacyPinContextDefault, "4321") + "'");
  EXPECT_FALSE(attempt("4321").valid);
}

TEST_F(SignInTest, CheckPinMatchCountsAndRefusesWhileLocked) {
  for (int n = 1; n <= 5; ++n) {
    auto checked = check_account_pin(database(), id_, "0000", now_);
    ASSERT_TRUE(checked);
    EXPECT_FALSE(*checked);
  }
  auto locked = check_account_pin(database(), id_, "1234", now_);
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error().message, "Too many incorrect PINs. Try again in 31 seconds");
  EXPECT_EQ(attempt("1234").locked, true);
}

class AuditClearTest : public AccountsDbTest {
 protected:
  void SetUp() override {
    AccountsDbTest::SetUp();
    auto id = db_add_user(database(), account("Root", "admin", "2580"), "Root", now_);
    ASSERT_TRUE(id);
    actor_ = AuditActor{*id, "Root"};
    exec("DELETE FROM audit_log");
    exec(R"(INSERT INTO audit_log (entry_id, timestamp, action) VALUES
      ('old', '2025-01-01T00:00:00+00:00', 'x'),
      ('edge', '2026-01-30T10:00:00+00:00', 'x'),
      ('new', '2026-02-28T10:00:00+00:00', 'x'))");
  }
  AuditActor actor_;
};

TEST_F(AuditClearTest, OrdinaryClearKeepsTheLastThirtyDaysAndRecordsItself) {
  auto result = clear_audit_log(database(), actor_, false, std::string("wrong"), now_);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->deleted, 1);
  EXPECT_EQ(result->retained_recent, 2);  // the row exactly at the cut-off is kept
  EXPECT_TRUE(result->force_required);
  EXPECT_EQ(scalar_text("SELECT details FROM audit_log WHERE action = 'audit.cleared'"),
            R"({"deleted":1,"force_recent":false,"retained_recent":2})");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM settings WHERE key LIKE 'audit_clear_%'"), 0);
}

TEST_F(AuditClearTest, ForcedClearNeedsThePinAndLocksAfterThreeWrongOnes) {
  EXPECT_EQ(clear_audit_log(database(), actor_, true, std::nullopt, now_).error().message,
            "pin_required_for_force_clear");
  EXPECT_EQ(clear_audit_log(database(), actor_, true, std::string(""), now_).error().message,
            "audit_clear_pin_invalid (attempt 1 of 3)");
  EXPECT_EQ(clear_audit_log(database(), actor_, true, std::string("1111"), now_).error().message,
            "audit_clear_pin_invalid (attempt 2 of 3)");
  EXPECT_EQ(clear_audit_log(database(), actor_, true, std::string("1111"), now_).error().message,
            "audit_clear_too_many_attempts");
  reopen();
  now_ += 1s;
  EXPECT_EQ(clear_audit_log(database(), actor_, true, std::string("2580"), now_).error().message,
            "audit_clear_locked_out: try again in 899 seconds");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'audit.clear_denied'"), 4);

  now_ += 899s;  // the instant itself is no lock any more
  auto cleared = clear_audit_log(database(), actor_, true, std::string("2580"), now_);
  ASSERT_TRUE(cleared) << cleared.error().message;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log"), 1);
  EXPECT_EQ(scalar_text("SELECT action FROM audit_log"), "audit.cleared");
  EXPECT_EQ(scalar_text("SELECT value FROM settings WHERE key = 'audit_clear_failed_attempts'"), "0");
  EXPECT_EQ(scalar_text("SELECT value FROM settings WHERE key = 'audit_clear_lockout_until'"), "");
}

TEST_F(AuditClearTest, AClearThatCannotBeRecordedDeletesNothing) {
  // A trigger stands in for a failing audit write.
  exec(R"(CREATE TRIGGER refuse_cleared BEFORE INSERT ON audit_log WHEN NEW.action = 'audit.cleared'
          BEGIN SELECT RAISE(ABORT, 'audit write failed'); END)");
  auto result = clear_audit_log(database(), actor_, false, std::nullopt, now_);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "audit write failed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log"), 3);
}

}  // namespace
}  // namespace pos::accounts
