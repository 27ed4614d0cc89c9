// Licence and PIN checks: stored forms, upgrades, the lock-out per licence
// key (pinned clock, and across a reopening of the database), and the
// start-up conversion of older stored PINs.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "accounts/pin_check.hpp"
#include "db/statement.hpp"
#include "pharmacy/pharmacist_pin.hpp"
#include "pharmacy/pharmacist_pin_check.hpp"
#include "schema/init_schema.hpp"
#include "support/temp_dir.hpp"

namespace pos::pharmacy {
namespace {

using namespace std::chrono_literals;

const std::chrono::system_clock::time_point kT0{std::chrono::milliseconds(1'772'359'200'250)};
const std::string kInvalidPin = "Invalid parameter name: Invalid PIN";

class PharmacistPin : public ::testing::Test {
 protected:
  void SetUp() override { reopen(); }

  void reopen() {
    db_.reset();
    auto opened = db::open_store_database(dir_.path() / "store.db");
    ASSERT_TRUE(opened) << opened.error().message;
    db_ = std::make_unique<db::Database>(std::move(*opened));
  }

  std::int64_t run(const std::string& sql, std::initializer_list<db::Param> params = {}) {
    auto guard = db_->conn();
    EXPECT_TRUE(guard);
    auto done = db::conn_execute(**guard, sql, params);
    EXPECT_TRUE(done) << sql << ": " << done.error().message;
    return db::last_insert_rowid(**guard);
  }
  std::string stored_pin(std::int64_t id) {
    auto guard = db_->conn();
    return db::query_row(**guard, "SELECT pin_hash FROM pharmacists WHERE id = ?1", {id}, db::read_text).value();
  }
  std::int64_t add_profile(const std::string& licence, const std::string& stored, bool user_active = true,
                           int is_active = 1) {
    const auto user = run("INSERT INTO users (name, role, active) VALUES (?1, 'pharmacist', ?2)",
                          {"User " + licence, user_active});
    return run("INSERT INTO pharmacists (full_name, license_number, pin_hash, is_active, user_id) "
               "VALUES ('P', ?1, ?2, ?3, ?4)",
               {licence, stored, is_active, user});
  }

  std::string verify(const std::string& licence, const std::string& pin,
                     std::chrono::system_clock::time_point at = kT0) {
    auto answer = check_pharmacist_pin(*db_, licence, pin, verifier_, at, register_);
    if (!answer) return answer.error().message;
    EXPECT_EQ(answer->pin_hash, "");
    EXPECT_FALSE(answer->authorization_code);
    return "ok " + answer->license_number;
  }

  test::TempDir dir_;
  std::unique_ptr<db::Database> db_;
  PharmacistVerifications::Clock::time_point steady_ = PharmacistVerifications::Clock::now();
  PharmacistVerifications register_{[this] { return steady_; }};
  PinVerifier verifier_ = PinVerifier::window(1);
};

TEST(PharmacistPinForms, MatchEachStoredFormExactly) {
  const std::string context(accounts::kLegacyPinContextDefault);
  const std::string digest = accounts::legacy_pin_digest(context, "123456");
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string phc = hash_pharmacist_pin("123456").value();
  struct Case {
    std::string stored;
    std::string pin;
    PinMatch match;
  };
  for (const Case& c : {
           Case{phc, "123456", PinMatch::Argon2},
           Case{phc, "123457", PinMatch::None},
           Case{phc, " 123456", PinMatch::None},  // typed PINs are never trimmed
           Case{"$argon2id$v=19$m=19456,t=2,p=1$bad", "123456", PinMatch::None},
           Case{digest, "123456", PinMatch::LegacyDigest},
           Case{upper, "123456", PinMatch::None},  // digests compare byte for byte, lower case
           Case{"123456", "123456", PinMatch::PlainDigits},
           Case{"123456", "123456 ", PinMatch::None},
           Case{"12345", "12345", PinMatch::None},
           Case{"", "", PinMatch::None},
       })
    EXPECT_EQ(match_stored_pin(c.pin, c.stored, context), c.match) << c.stored << " / " << c.pin;
}

TEST_F(PharmacistPin, OlderFormsMatchOnceAndAreUpgradedToArgon2id) {
  run("INSERT INTO settings (key, value) VALUES ('legacy_pin_hash_context', 'shop-context-')");
  const auto digest_id = add_profile("LIC-D", accounts::legacy_pin_digest("shop-context-", "424242"));
  const auto plain_id = add_profile("LIC-P", "000000");  // written after start-up: no conversion yet
  run("UPDATE pharmacists SET pin_hash = '777777' WHERE id = ?1", {plain_id});

  EXPECT_EQ(verify("lic-d", "424242"), "ok LIC-D");
  EXPECT_TRUE(stored_pin(digest_id).starts_with("$argon2id$v=19$m=19456,t=2,p=1$"));
  EXPECT_EQ(verify(" LIC-D ", "424242"), "ok LIC-D");  // now through Argon2

  EXPECT_EQ(verify("LIC-P", "777777"), "ok LIC-P");
  EXPECT_TRUE(stored_pin(plain_id).starts_with("$argon2id$"));
  EXPECT_EQ(verify("LIC-P", "777777"), "ok LIC-P");

  EXPECT_TRUE(register_.is_verified(digest_id, verifier_));
  EXPECT_FALSE(register_.is_verified(digest_id, PinVerifier::window(2)));
  EXPECT_FALSE(register_.is_verified(digest_id, PinVerifier::terminal("T1", 1)));
}

TEST_F(PharmacistPin, EveryRefusalOfThePairReadsTheSameAndCounts) {
  const std::string pin = "135790";
  const std::string phc = hash_pharmacist_pin(pin).value();
  add_profile("LIC-OK", phc);
  add_profile("LIC-OFF", phc, true, 0);
  add_profile("LIC-STAFFOFF", phc, false);
  add_profile("LIC-TWICE", phc);
  add_profile("lic-twice ", phc);  // an older row that folds to the same key
  const auto gone = add_profile("LIC-GONE", phc);
  run("UPDATE pharmacists SET user_id = 9999 WHERE id = ?1", {gone});

  for (const char* licence : {"LIC-NOBODY", "LIC-OFF", "LIC-STAFFOFF", "LIC-TWICE", "LIC-GONE"}) {
    EXPECT_EQ(verify(licence, pin), kInvalidPin) << licence;
    auto guard = db_->conn();
    EXPECT_EQ(db::query_row(**guard, "SELECT failures FROM pharmacist_pin_attempts WHERE licence_key = ?1",
                            {std::string(licence)}, db::read_int64)
                  .value_or(-1),
              1)
        << licence;
  }
  EXPECT_EQ(verify("LIC-OK", "135791"), kInvalidPin);
  EXPECT_EQ(verify("LIC-OK", pin), "ok LIC-OK");
}

TEST_F(PharmacistPin, FiveFailuresLockTheKeyForAMinuteEvenAcrossARestart) {
  const std::string pin = "246802";
  add_profile("LIC-L", hash_pharmacist_pin(pin).value());

  // Spellings of one licence share one count.
  const char* spellings[] = {"LIC-L", "lic-l", " Lic-L", "LIC-L\t", "lic-L"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(verify(spellings[i], "000000", kT0 + i * 10s), kInvalidPin);
  const auto fifth = kT0 + 40s;
  EXPECT_EQ(verify("LIC-L", pin, fifth + 59s), kTooManyPinAttempts);

  reopen();  // a restart hands out no fresh guesses
  EXPECT_EQ(verify("lic-l", pin, fifth + 59s), kTooManyPinAttempts);
  EXPECT_FALSE(register_.is_verified(1, verifier_));

  EXPECT_EQ(verify("LIC-L", pin, fifth + 60s), "ok LIC-L");  // and the success clears the count
  for (int i = 0; i < 4; ++i) EXPECT_EQ(verify("LIC-L", "000000", fifth + 61s), kInvalidPin);
  EXPECT_EQ(verify("LIC-L", pin, fifth + 61s), "ok LIC-L");

  // A failure a minute or more after the last one starts the count again.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(verify("LIC-L", "000000", fifth + 70s), kInvalidPin);
  EXPECT_EQ(verify("LIC-L", "000000", fifth + 130s), kInvalidPin);
  EXPECT_EQ(verify("LIC-L", pin, fifth + 131s), "ok LIC-L");

  // A clock set back does not stretch the lock beyond a minute from now.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(verify("LIC-L", "000000", fifth + 200s), kInvalidPin);
  EXPECT_EQ(verify("LIC-L", pin, fifth - 1h), kTooManyPinAttempts);
  EXPECT_EQ(verify("LIC-L", pin, fifth - 1h + 60s), "ok LIC-L");
}

TEST_F(PharmacistPin, StartUpHashesPlainPinsAndDropsReadableCodes) {
  const auto plain = add_profile("LIC-P", "314159");
  const auto kept = add_profile("LIC-K", hash_pharmacist_pin("111111").value());
  run("UPDATE pharmacists SET authorization_code = '314159' WHERE id = ?1", {plain});
  run("UPDATE pharmacists SET authorization_code = '$argon2id$v=19$m=19456,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2g' "
      "WHERE id = ?1",
      {kept});
  reopen();
  EXPECT_EQ(match_stored_pin("314159", stored_pin(plain), ""), PinMatch::Argon2);
  auto guard = db_->conn();
  EXPECT_EQ(db::query_row(**guard, "SELECT COUNT(*) FROM pharmacists WHERE authorization_code IS NULL", {},
                          db::read_int64)
                .value(),
            1);
  EXPECT_EQ(db::query_row(**guard, "SELECT COUNT(*) FROM pharmacists WHERE authorization_code LIKE '$argon2%'", {},
                          db::read_int64)
                .value(),
            1);
}

}  // namespace
}  // namespace pos::pharmacy
