// Carrier-unlock follow-ups: setting and clearing the date, the due list and
// clearing many at once.
#include <gtest/gtest.h>

#include <string>

#include "lookup_test_support.hpp"

namespace pos::phone {
namespace {

class UnlockFollowUps : public test::LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    sign_in("Tarek", "technician");
  }
  std::string followup_of(std::int64_t id) {
    return call_text("phone_registration_get_unlock_followup", R"({"id":)" + std::to_string(id) + "}");
  }
  std::string set(std::int64_t id, const std::string& date_json) {
    return call_text("phone_registration_set_unlock_followup",
                     R"({"id":)" + std::to_string(id) + R"(,"date":)" + date_json + "}");
  }
};

TEST_F(UnlockFollowUps, SetReadAndClearTheDate) {
  const auto phone = add_handset("is_sold = 1, deleted_at = '2026-02-01T00:00:00+00:00'");
  EXPECT_EQ(followup_of(phone), "null");
  EXPECT_EQ(set(phone, R"("2026-04-01")"), "null");
  EXPECT_EQ(followup_of(phone), R"("2026-04-01")");
  EXPECT_EQ(set(phone, "null"), "null");
  EXPECT_EQ(followup_of(phone), "null");
  EXPECT_EQ(set(phone, R"("2026-04-02")"), "null");
  EXPECT_EQ(set(phone, R"("  ")"), "null");
  EXPECT_EQ(followup_of(phone), "null");
  EXPECT_EQ(set(phone, R"("2026-04-02")"), "null");
  EXPECT_EQ(call_text("phone_registration_set_unlock_followup", R"({"id":)" + std::to_string(phone) + "}"), "null");
  EXPECT_EQ(followup_of(phone), "null");

  // An id that names no handset is said so, and nothing changes.
  EXPECT_EQ(set(9999, R"("2026-04-01")"), "ERR: Phone registration not found");
  EXPECT_EQ(followup_of(9999), "null");
}

TEST_F(UnlockFollowUps, DueListOldestFirstWithWholeDaysOverdue) {
  const auto today = add_handset("imei = '111', carrier_unlock_followup_at = date('now')");
  const auto late = add_handset("imei = '222', seller_name = 'Amine', "
                                "carrier_unlock_followup_at = date('now', '-10 days'), "
                                "deleted_at = '2026-02-01T00:00:00+00:00', is_sold = 1");
  add_handset("imei = '333', carrier_unlock_followup_at = date('now', '+1 day')");
  add_handset("imei = '444'");
  // An older row without IMEI, and a date nobody can read, still list.
  const auto bare = add_handset("imei = NULL, carrier_unlock_followup_at = '0000-00-00'");
  const auto due = call_text("phone_registration_get_pending_unlocks");
  EXPECT_EQ(due, R"([{"id":)" + std::to_string(bare) +
                     R"(,"brand":"Acme","model":"Nova 5","imei":"","seller_name":"Karim","followup_at":"0000-00-00",)"
                     R"("days_overdue":0},{"id":)" + std::to_string(late) +
                     R"(,"brand":"Acme","model":"Nova 5","imei":"222","seller_name":"Amine","followup_at":")" +
                     text_value("SELECT date('now', '-10 days')") + R"(","days_overdue":10},{"id":)" +
                     std::to_string(today) + R"(,"brand":"Acme","model":"Nova 5","imei":"111","seller_name":"Karim",)"
                     R"("followup_at":")" + text_value("SELECT date('now')") + R"(","days_overdue":0}])");
}

TEST_F(UnlockFollowUps, BulkMarkClearsTheListedHandsets) {
  const auto first = add_handset("carrier_unlock_followup_at = '2026-01-01'");
  const auto second = add_handset("carrier_unlock_followup_at = '2026-01-02'");
  const auto without = add_handset();
  const auto mark = [&](const std::string& ids) {
    return call_text("carrier_unlock_bulk_mark", R"({"ids":)" + ids + "}");
  };
  EXPECT_EQ(mark("[]"), "0");
  EXPECT_EQ(mark("[" + std::to_string(first) + "," + std::to_string(first) + ",99999]"), "1");
  EXPECT_EQ(followup_of(first), "null");
  EXPECT_EQ(followup_of(second), R"("2026-01-02")");
  // A handset without a date counts as changed.
  EXPECT_EQ(mark("[" + std::to_string(second) + "," + std::to_string(without) + "]"), "2");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_registrations WHERE carrier_unlock_followup_at IS NOT NULL"), 0);
  EXPECT_EQ(mark(R"(["1"])").rfind("ERR: invalid args `ids` for command `carrier_unlock_bulk_mark`", 0), 0u);
}

}  // namespace
}  // namespace pos::phone
