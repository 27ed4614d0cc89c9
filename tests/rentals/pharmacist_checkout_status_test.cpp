// Whether a pharmacist profile counts as active at a terminal's checkout.
#include <vector>

#include "rentals/pharmacist_checkout_status.hpp"
#include "rentals_test_support.hpp"

namespace pos::test {
namespace {

class PharmacistCheckoutStatusTest : public RentalsTest {};

TEST_F(PharmacistCheckoutStatusTest, ProfileAndAccountMustBothBeActive) {
  struct Case {
    const char* name;
    int profile_active;
    const char* account;  // "none", "missing" or the account's active value
    int require_code;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"active, no account", 1, "none", 1, true},
      {"active, no account, no code asked", 1, "none", 0, true},
      {"active with an active account", 1, "1", 1, true},
      {"active with an inactive account", 1, "0", 1, false},
      {"active with an account flag of 2", 1, "2", 1, false},
      {"active, account id names nobody", 1, "missing", 1, false},
      {"inactive, no account", 0, "none", 1, false},
      {"inactive with an active account", 0, "1", 0, false},
      {"profile flag of 2", 2, "none", 1, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    std::string user_id = "NULL";
    if (std::string(c.account) == "missing") {
      user_id = "9999";
    } else if (std::string(c.account) != "none") {
      exec("INSERT INTO users (name, role, active) VALUES ('ph" + std::to_string(n) + "', 'pharmacist', " + c.account + ")");
      user_id = std::to_string(scalar_int("SELECT MAX(id) FROM users"));
    }
    exec("INSERT INTO pharmacists (full_name, license_number, pin_hash, is_active, user_id, require_code_each_time, "
         "authorization_code) VALUES ('P', 'L" + std::to_string(n) + "', 'h', " + std::to_string(c.profile_active) +
         ", " + user_id + ", " + std::to_string(c.require_code) + ", " + (n % 2 ? "'code'" : "NULL") + ")");
    const auto answer = rentals::db_pharmacist_checkout_status(*db_, scalar_int("SELECT MAX(id) FROM pharmacists"));
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(*answer, c.expected);
  }
  for (const std::int64_t unknown : {0, 12345}) {
    const auto answer = rentals::db_pharmacist_checkout_status(*db_, unknown);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
  }
  // A stored value of the wrong kind is a failure, not false.
  exec("PRAGMA ignore_check_constraints = ON; UPDATE pharmacists SET is_active = 'yes' WHERE id = 1");
  const auto broken = rentals::db_pharmacist_checkout_status(*db_, 1);
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().message.find("Invalid column type"), std::string::npos);
}

}  // namespace
}  // namespace pos::test
