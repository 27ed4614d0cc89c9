// Whether a named pharmacist may sign: the profile and its staff account
// must be active, and the pharmacist verified by the same verifier within 15
// minutes unless it is the acting user's own profile that needs no code each
// time.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "db/statement.hpp"
#include "json/json.hpp"
#include "pharmacy/pharmacist_gate.hpp"
#include "pharmacy/pharmacist_store.hpp"
#include "schema/init_schema.hpp"
#include "support/temp_dir.hpp"

namespace pos::pharmacy {
namespace {

class PharmacistGate : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = db::open_store_database(dir_.path() / "store.db");
    ASSERT_TRUE(opened) << opened.error().message;
    db_ = std::make_unique<db::Database>(std::move(*opened));
  }

  std::int64_t insert(const std::string& sql, std::initializer_list<db::Param> params) {
    auto guard = db_->conn();
    EXPECT_TRUE(guard);
    auto done = db::conn_execute(**guard, sql, params);
    EXPECT_TRUE(done) << sql << ": " << done.error().message;
    return db::last_insert_rowid(**guard);
  }
  std::int64_t add_user(const std::string& name, bool active) {
    return insert("INSERT INTO users (name, role, active) VALUES (?1, 'pharmacist', ?2)", {name, active});
  }
  std::int64_t add_pharmacist(const std::string& license, int is_active, std::optional<std::int64_t> user_id,
                              int require_code) {
    return insert(
        "INSERT INTO pharmacists (full_name, license_number, pin_hash, is_active, user_id, require_code_each_time) "
        "VALUES ('Name ' || ?1, ?1, 'hash', ?2, ?3, ?4)",
        {license, is_active, user_id, require_code});
  }

  std::string gate(std::int64_t acting_user, std::optional<std::int64_t> pharmacist,
                   std::optional<PinVerifier> verifier = std::nullopt) {
    auto answer = check_pharmacist_authorization(*db_, acting_user, pharmacist,
                                                 verifier.value_or(PinVerifier::window(acting_user)), verifications_);
    if (!answer) return answer.error().message;
    return answer->value_or("<none>");
  }

  test::TempDir dir_;
  std::unique_ptr<db::Database> db_;
  PharmacistVerifications::Clock::time_point steady_ = PharmacistVerifications::Clock::now();
  PharmacistVerifications verifications_{[this] { return steady_; }};
};

TEST_F(PharmacistGate, SignsOnlyActiveVerifiedOrOwnCodeFreeProfiles) {
  const std::int64_t clerk = add_user("Clerk", true);
  const std::int64_t own_user = add_user("Amal", true);
  const std::int64_t own_free = add_pharmacist("LIC-OWN", 1, own_user, 0);
  const std::int64_t coded_user = add_user("Badr", true);
  const std::int64_t own_coded = add_pharmacist("LIC-CODED", 1, coded_user, 1);
  const std::int64_t unlinked = add_pharmacist("LIC-FREE", 1, std::nullopt, 0);
  const std::int64_t inactive = add_pharmacist("LIC-OFF", 0, add_user("Chafik", true), 0);
  const std::int64_t account_off_user = add_user("Dina", false);
  const std::int64_t account_off = add_pharmacist("LIC-ACCOFF", 1, account_off_user, 0);
  const std::int64_t account_gone = add_pharmacist("LIC-GONE", 1, 9999, 0);

  EXPECT_EQ(gate(clerk, std::nullopt), "<none>");
  EXPECT_EQ(gate(clerk, 777), "Invalid parameter name: Pharmacist not found");
  EXPECT_EQ(gate(own_user, own_free), "LIC-OWN");
  EXPECT_EQ(gate(coded_user, own_coded), "Invalid parameter name: Pharmacist authorization is missing");
  EXPECT_EQ(gate(clerk, own_free), "Invalid parameter name: Pharmacist authorization is missing");
  EXPECT_EQ(gate(clerk, unlinked), "Invalid parameter name: Pharmacist authorization is missing");
  EXPECT_EQ(gate(clerk, inactive), "Invalid parameter name: Pharmacist is inactive");
  EXPECT_EQ(gate(account_off_user, account_off), "Invalid parameter name: Pharmacist is inactive");
  EXPECT_EQ(gate(clerk, account_gone), "Invalid parameter name: Pharmacist is inactive");

  // A verification lets its verifier name the profile; it never revives an
  // inactive one.
  for (std::int64_t id : {own_coded, unlinked, inactive}) verifications_.note_verified(id, PinVerifier::window(clerk));
  EXPECT_EQ(gate(clerk, own_coded), "LIC-CODED");
  EXPECT_EQ(gate(clerk, unlinked), "LIC-FREE");
  EXPECT_EQ(gate(clerk, inactive), "Invalid parameter name: Pharmacist is inactive");
}

// verifier x route x activity x age, one row each.
TEST_F(PharmacistGate, AVerificationServesOnlyItsVerifierForFifteenMinutes) {
  using namespace std::chrono_literals;
  const std::int64_t clerk = add_user("Clerk", true);
  const std::int64_t other = add_user("Other", true);
  const std::int64_t own_user = add_user("Amal", true);
  const std::int64_t own_free = add_pharmacist("LIC-FREE", 1, own_user, 0);
  const std::int64_t coded = add_pharmacist("LIC-CODED", 1, add_user("Badr", true), 1);
  const std::int64_t off = add_pharmacist("LIC-OFF", 0, add_user("Chafik", true), 1);
  const std::int64_t staff_off = add_pharmacist("LIC-STAFFOFF", 1, add_user("Dina", false), 1);
  const std::string missing = "Invalid parameter name: Pharmacist authorization is missing";
  const std::string inactive = "Invalid parameter name: Pharmacist is inactive";
  const PinVerifier till = PinVerifier::window(clerk);
  const PinVerifier terminal = PinVerifier::terminal("T-1", clerk);

  struct Case {
    const char* what;
    std::int64_t acting;
    std::int64_t pharmacist;
    std::optional<PinVerifier> verified_by;  // none: no verification on record
    std::chrono::seconds age;
    PinVerifier asking;
    std::string answer;
  };
  const Case cases[] = {
      {"fresh, same window user", clerk, coded, till, 0s, till, "LIC-CODED"},
      {"14:59 old", clerk, coded, till, 14min + 59s, till, "LIC-CODED"},
      {"15:00 old", clerk, coded, till, 15min, till, missing},
      {"another signed-in user", other, coded, till, 0s, PinVerifier::window(other), missing},
      {"a terminal asks after a window check", clerk, coded, till, 0s, terminal, missing},
      {"the terminal that checked", clerk, coded, terminal, 0s, terminal, "LIC-CODED"},
      {"same user on another terminal", clerk, coded, terminal, 0s, PinVerifier::terminal("T-2", clerk), missing},
      {"a terminal without a device id", clerk, coded, till, 0s, PinVerifier::terminal("", clerk), missing},
      {"own profile, no code, nothing verified", own_user, own_free, std::nullopt, 0s, PinVerifier::window(own_user),
       "LIC-FREE"},
      {"someone else names that profile", clerk, own_free, std::nullopt, 0s, till, missing},
      {"own profile that needs its code", clerk, coded, std::nullopt, 0s, till, missing},
      {"verified but profile off", clerk, off, till, 0s, till, inactive},
      {"verified but staff account off", clerk, staff_off, till, 0s, till, inactive},
  };
  for (const Case& c : cases) {
    PharmacistVerifications fresh{[this] { return steady_; }};
    const auto start = steady_;
    if (c.verified_by) fresh.note_verified(c.pharmacist, *c.verified_by);
    steady_ = start + c.age;
    auto answer = check_pharmacist_authorization(*db_, c.acting, c.pharmacist, c.asking, fresh);
    EXPECT_EQ(answer ? answer->value_or("<none>") : answer.error().message, c.answer) << c.what;
    // An entry found stale is gone: turning the clock back does not revive it.
    if (c.age >= PharmacistVerifications::kWindow) {
      steady_ = start;
      EXPECT_FALSE(fresh.is_verified(c.pharmacist, c.asking)) << c.what;
    }
    steady_ = start;
  }
}

TEST_F(PharmacistGate, ReadsTheProfileWithItsStaffAccount) {
  const std::int64_t user = add_user("Amal", false);
  const std::int64_t id = add_pharmacist("LIC-1", 1, user, 0);
  insert("UPDATE pharmacists SET authorization_code = 'sealed' WHERE id = ?1", {id});
  auto read = get_pharmacist(*db_, id);
  ASSERT_TRUE(read && *read) << (read ? "none" : read.error().message);
  const Pharmacist& p = **read;
  EXPECT_EQ(p.id, id);
  EXPECT_EQ(p.license_number, "LIC-1");
  EXPECT_EQ(p.user_id, user);
  EXPECT_EQ(p.staff_name, "Amal");
  EXPECT_EQ(p.staff_active, 0);
  EXPECT_EQ(p.require_code_each_time, 0);
  EXPECT_EQ(p.authorization_code, "sealed");
  EXPECT_FALSE(is_active_at_checkout(p));
  auto missing = get_pharmacist(*db_, id + 1);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
}

TEST(PharmacistRecord, ReadsKeysAliasesDefaultsAndArrays) {
  struct Case {
    const char* text;
    const char* failure;  // null: reads
  };
  for (const Case& c : {
           Case{R"({"fullName":"A","licenseNumber":"L","isActive":1})", nullptr},
           Case{R"({"full_name":"A","fullName":"B","license_number":"L","is_active":1})",
                "duplicate field `full_name`"},
           Case{R"({"full_name":"A","license_number":"L","is_active":true})",
                "invalid type: boolean `true`, expected i32"},
           Case{R"({"full_name":"A","license_number":"L","is_active":1,"require_code_each_time":null})",
                "invalid type: null, expected i32"},
           Case{R"({"full_name":"A","license_number":"L"})", "missing field `is_active`"},
           Case{R"([null,"A","L","",null,1,null,null])", nullptr},
           Case{R"([null,"A","L","h"])", "invalid length 5, expected struct Pharmacist with 12 elements"},
       }) {
    auto read = json::from_value<Pharmacist>(*json::parse_json_value_text(c.text));
    if (c.failure == nullptr) {
      ASSERT_TRUE(read) << c.text << ": " << read.error().message;
      EXPECT_EQ(read->require_code_each_time, 1) << c.text;
      EXPECT_EQ(read->pin_hash, "") << c.text;
      EXPECT_FALSE(read->user_id) << c.text;
    } else {
      ASSERT_FALSE(read) << c.text;
      EXPECT_EQ(read.error().message, c.failure) << c.text;
    }
  }
}

}  // namespace
}  // namespace pos::pharmacy
