// Parts donors through the command handler: the waiting list and the
// return of a donor to its seller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "teardown_test_support.hpp"

namespace pos::test {
namespace {

class DonorTest : public TeardownTest {
 protected:
  std::int64_t add_donor(const std::string& imei, const std::string& created_at) {
    const auto id = add_handset(imei, "", 1);
    exec("UPDATE phone_registrations SET created_at = '" + created_at + "' WHERE id = " + std::to_string(id));
    return id;
  }

  std::string tear_down(std::int64_t id) {
    return create(R"({"phone_registration_id":)" + std::to_string(id) +
                  R"(,"donor_cost_cents":0,"lines":[{"component_id":"x","disposition":"scrap"}]})");
  }

  std::string give_back(std::int64_t id, const std::string& extra = "") {
    return call_text("phone_donor_return", "{\"id\":" + std::to_string(id) + extra + "}");
  }

  std::vector<std::int64_t> listed(const std::string& args = "{}") {
    auto parsed = json::parse_json_value_text(call_text("phone_donor_list", args));
    std::vector<std::int64_t> ids;
    if (!parsed || !parsed->is_array()) return {-1};
    for (const auto& entry : parsed->as_array()) ids.push_back(entry.get("id")->get_i64().value_or(-1));
    return ids;
  }
};

TEST_F(DonorTest, ListShowsLiveDonorsWithoutAStandingTeardown) {
  const auto older = add_donor("350000000000011", "2026-01-01 09:00:00");
  const auto newer = add_donor("350000000000012", "2026-01-02 09:00:00");
  add_handset("350000000000013");  // an ordinary handset
  const auto returned = add_donor("350000000000014", "2026-01-03 09:00:00");
  const auto torn_down = add_donor("350000000000015", "2026-01-04 09:00:00");
  const auto reversed = add_donor("350000000000016", "2026-01-05 09:00:00");
  exec("UPDATE phone_registrations SET purchase_price_cents = 12500, color = 'Blue', notes = 'no sim tray', "
       "battery_health_percent = 81, device_status = 'paid' WHERE id = " + std::to_string(newer));
  ASSERT_EQ(give_back(returned), "null");
  ASSERT_EQ(tear_down(torn_down), "1");
  ASSERT_EQ(tear_down(reversed), "2");
  ASSERT_EQ(reverse(2), "null");

  EXPECT_EQ(listed(), (std::vector<std::int64_t>{reversed, newer, older}));
  EXPECT_EQ(listed(R"({"limit":2})"), (std::vector<std::int64_t>{reversed, newer}));
  EXPECT_EQ(listed(R"({"limit":0})"), (std::vector<std::int64_t>{reversed}));
  EXPECT_EQ(listed(R"({"limit":-5})"), (std::vector<std::int64_t>{reversed}));

  const auto all = call_text("phone_donor_list");
  EXPECT_NE(all.find(R"({"battery_health_percent":81,"brand":"Acme","color":"Blue","device_status":"paid","id":)" +
                     std::to_string(newer) +
                     R"(,"imei":"350000000000012","model":"P20","notes":"no sim tray","purchase_date":"2026-01-01",)"
                     R"("purchase_price_cents":12500,"seller_name":"Seller","serial_number":null})"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find(R"("color":null,"device_status":"clear","id":)" + std::to_string(older) +
                     R"(,"imei":"350000000000011","model":"P20","notes":null,"purchase_date":"2026-01-01",)"
                     R"("purchase_price_cents":0,)"),
            std::string::npos)
      << all;
}

TEST_F(DonorTest, ReturnSoftDeletesADonorThatWasNotTornDown) {
  const auto donor = add_donor("350000000000021", "2026-01-01 09:00:00");
  const auto blank_reason = add_donor("350000000000022", "2026-01-01 09:00:00");
  const auto ordinary = add_handset("350000000000023");
  const auto torn_down = add_donor("350000000000024", "2026-01-01 09:00:00");
  ASSERT_EQ(tear_down(torn_down), "1");

  // Who returned it is the signed-in user, whatever the page names.
  ASSERT_EQ(give_back(donor, R"(,"returnedBy":"Someone Else","reason":"  Seller changed his mind ")"), "null");
  const auto row = "FROM phone_registrations WHERE id = " + std::to_string(donor);
  EXPECT_EQ(text("SELECT deleted_by || '|' || deleted_reason " + row), "Amina|Seller changed his mind");
  EXPECT_EQ(scalar_int("SELECT deleted_at GLOB '20[0-9][0-9]-[0-1][0-9]-[0-3][0-9]T*+00:00' " + row), 1);
  EXPECT_EQ(text("SELECT status FROM phone_acquisition_cycles WHERE phone_registration_id = " + std::to_string(donor)),
            "in_stock");

  // A second return changes nothing.
  const auto first = text("SELECT deleted_at || deleted_by || deleted_reason " + row);
  sign_in("Yacine", "technician");
  ASSERT_EQ(give_back(donor, R"(,"reason":"again")"), "null");
  EXPECT_EQ(text("SELECT deleted_at || deleted_by || deleted_reason " + row), first);

  ASSERT_EQ(give_back(blank_reason, R"(,"reason":"   ")"), "null");
  EXPECT_EQ(text("SELECT deleted_by || '|' || deleted_reason FROM phone_registrations WHERE id = " +
                 std::to_string(blank_reason)),
            "Yacine|Returned to seller");

  EXPECT_EQ(give_back(ordinary), "ERR: Only phones bought for parts can be returned from Parts Recovery");
  EXPECT_EQ(give_back(torn_down),
            "ERR: This donor has already been torn down. Reverse the teardown first, then return it.");
  EXPECT_EQ(give_back(999), "ERR: Donor not found");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_registrations WHERE deleted_at IS NOT NULL"), 2);

  sign_in("Sara", "cashier");
  EXPECT_EQ(reverse(1), "ERR: Permission denied: inventory_manage");
  EXPECT_EQ(give_back(torn_down), "ERR: Permission denied: phone_register");
  EXPECT_EQ(call_text("phone_donor_list"), "ERR: Permission denied: phone_register");
  EXPECT_EQ(denied_rows(), 3);

  sign_in("Amina", "admin");
  ASSERT_EQ(reverse(1), "null");
  EXPECT_EQ(give_back(torn_down), "null");
  EXPECT_EQ(scalar_int("SELECT acquired_for_parts FROM phone_registrations WHERE id = " + std::to_string(torn_down)), 1);
}

}  // namespace
}  // namespace pos::test
