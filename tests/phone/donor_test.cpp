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

// A registration input; `fields` replaces or adds keys (a JSON object body
// without its braces, placed last so its keys win).
std::string donor_input(const std::string& fields = "") {
  std::string input =
      R"({"purchase_date":"2026-02-01","seller_name":"Nadia","seller_phone":"0550000000","seller_cin":"CIN77",)"
      R"("brand":"Acme","model":"P30","model_number":"A-30","imei":"351111111111111","serial_number":"",)"
      R"("color":"Black","os_version":"14","storage_total_gb":128,"battery_health_percent":70,)"
      R"("connection_type":"manual","source_device_id":"","raw_info":{})";
  return input + (fields.empty() ? "" : "," + fields) + "}";
}

TEST_F(DonorTest, CreateRegistersAMarkedDonorThatNeverGoesOnSale) {
  const auto answer = call_text(
      "phone_donor_create",
      R"({"input":)" +
          donor_input(R"("purchase_price":45.5,"selling_price":300,"warranty_months":6,"condition":"refurbished",)"
                      R"("create_product":true,"product_barcode":"DON-1")") +
          "}");
  ASSERT_EQ(answer, "1");
  EXPECT_EQ(text("SELECT acquired_for_parts || '|' || condition || '|' || COALESCE(selling_price, 'none') || '|' || "
                 "COALESCE(warranty_months, 'none') || '|' || is_refurbished || '|' || purchase_price_cents || '|' || "
                 "product_barcode || '|' || seller_name FROM phone_registrations"),
            "1|for_parts|none|none|0|4550|DON-1|Nadia");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products"), 0);
  EXPECT_EQ(text("SELECT status FROM phone_acquisition_cycles WHERE phone_registration_id = 1"), "in_stock");
  EXPECT_EQ(listed(), (std::vector<std::int64_t>{1}));

  // A model alone is enough to label the parts.
  EXPECT_EQ(call_text("phone_donor_create",
                      R"({"input":)" + donor_input(R"("brand":"  ","model":"Mystery","imei":"352222222222222")") + "}"),
            "2");

  const std::vector<std::pair<std::string, std::string>> refused = {
      {R"("seller_name":" \t")", "ERR: Seller name, phone and CIN are required even for a parts donor"},
      {R"("seller_phone":"")", "ERR: Seller name, phone and CIN are required even for a parts donor"},
      {R"("seller_cin":"  ")", "ERR: Seller name, phone and CIN are required even for a parts donor"},
      {R"("brand":"","model":" ")", "ERR: A donor needs at least a brand or model so its parts can be labelled"},
      {R"("imei":" 351111111111111 ")", "ERR: Invalid parameter name: DUPLICATE_IMEI:1"},
  };
  for (const auto& [fields, error] : refused) {
    SCOPED_TRACE(fields);
    EXPECT_EQ(call_text("phone_donor_create", R"({"input":)" + donor_input(fields) + "}"), error);
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_registrations"), 2);

  // The registration and its mark stand or fall together.
  exec("CREATE TRIGGER refuse BEFORE UPDATE OF acquired_for_parts ON phone_registrations "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_EQ(call_text("phone_donor_create", R"({"input":)" + donor_input(R"("imei":"353333333333333")") + "}"),
            "ERR: refused");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_registrations"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_acquisition_cycles"), 2);
  exec("DROP TRIGGER refuse");

  sign_in("Sara", "cashier");
  EXPECT_EQ(call_text("phone_donor_create", R"({"input":)" + donor_input(R"("imei":"353333333333333")") + "}"),
            "ERR: Permission denied: phone_register");
  EXPECT_EQ(denied_rows(), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_registrations"), 2);
}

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
