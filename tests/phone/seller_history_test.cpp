// What was bought from one seller: matching by phone digits or identity
// number, the totals, and the customer and supplier on file under the phone.
#include <gtest/gtest.h>

#include <string>

#include "lookup_test_support.hpp"

namespace pos::phone {
namespace {

class SellerHistory : public test::LookupTest {
 protected:
  std::string history(const std::string& body) { return call_text("phone_seller_history", body); }
  static std::string cycle_ids(const std::string& answer) {
    std::string ids;
    auto parsed = json::parse_json_value_text(answer);
    if (!parsed || parsed->get("deals") == nullptr) return answer;
    for (const auto& deal : parsed->get("deals")->as_array())
      ids += json::json_value_to_text(*deal.get("cycle_id")) + " ";
    return ids;
  }
};

TEST_F(SellerHistory, MatchesThePhoneByItsDigitsAndAddsUpTheDeals) {
  sign_in("Tarek", "technician");
  const auto phone = add_handset("imei = '356938035643809', serial_number = 'SN-1'");
  const auto bought = add_cycle(phone,
                                "seller_name = 'Karim', seller_phone = '212 612 34', seller_cin = 'AB123', "
                                "acquired_at = '2026-01-01 10:00:00', purchase_price_cents = 10000, status = 'sold', "
                                "sold_at = '2026-01-10 10:00:00', sale_price_cents = 15000");
  const auto again = add_cycle(phone,
                               "seller_name = 'Karim B', seller_phone = '+212-61234', acquired_at = "
                               "'2026-02-01 10:00:00', purchase_price_cents = 20050, status = 'written_off', "
                               "sale_price_cents = 999");
  add_cycle(add_handset(), "seller_phone = '(212) 61234', acquired_at = '2026-03-01 10:00:00'");
  add_cycle(add_handset("deleted_at = '2026-03-02T00:00:00+00:00'"), "seller_phone = '21261234'");
  exec("INSERT INTO customers (customer_id, name, phone, deleted_at) VALUES ('c-old', 'Old', '21261234', 'x'), "
       "('c-1', 'Salma', '212-612 34', NULL)");
  exec("INSERT INTO suppliers (name, phone) VALUES ('Atlas', '+212 61234')");

  const auto answer = history(R"({"phone":"+212 6-12-34"})");
  EXPECT_EQ(cycle_ids(answer), std::to_string(again) + " " + std::to_string(bought) + " ");
  EXPECT_EQ(answer.rfind(R"({"seller_name":"Karim B","seller_phone":"+212-61234","seller_cin":"","device_count":2,)"
                         R"("total_purchased":300.5,"total_sold":150.0,"registered_customer_id":)",
                         0),
            0u)
      << answer;
  EXPECT_EQ(member(answer, "registered_customer_name"), R"("Salma")");
  EXPECT_EQ(member(answer, "registered_supplier_name"), R"("Atlas")");
  EXPECT_EQ(member(answer, "registered_supplier_id"),
            std::to_string(scalar_int("SELECT id FROM suppliers WHERE name = 'Atlas'")));
  // A deal is the cycle with its handset, in the declared key order.
  EXPECT_NE(answer.find(R"(,{"cycle_id":)" + std::to_string(bought) +
                R"(,"cycle_number":1,"acquired_at":"2026-01-01 10:00:00","purchase_price":100.0,)"
                R"("sold_at":"2026-01-10 10:00:00","sale_price":150.0,"status":"sold","seller_name":"Karim",)"
                R"("seller_phone":"212 612 34","seller_cin":"AB123","registration_id":)" + std::to_string(phone) +
                R"(,"brand":"Acme","model":"Nova 5","imei":"356938035643809","serial_number":"SN-1"}]})"),
            std::string::npos)
      << answer;
}

TEST_F(SellerHistory, MatchesTheIdentityNumberTrimmedAndUpperCased) {
  sign_in("Tarek", "technician");
  const auto first = add_cycle(add_handset(), "seller_cin = 'AB123', seller_phone = '0661', "
                                              "acquired_at = '2026-01-01 10:00:00'");
  const auto second = add_cycle(add_handset(), "seller_cin = ' ab123', acquired_at = '2026-01-15 10:00:00'");
  add_cycle(add_handset(), "seller_cin = 'AB1234', acquired_at = '2026-01-20 10:00:00'");
  const auto accented = add_cycle(add_handset(), "seller_cin = '\u00c9T77', acquired_at = '2026-01-21 10:00:00'");
  exec("INSERT INTO customers (customer_id, name, phone) VALUES ('c-1', 'Salma', '0661')");

  const auto answer = history(R"({"cin":"  ab123 "})");
  EXPECT_EQ(cycle_ids(answer), std::to_string(second) + " " + std::to_string(first) + " ");
  // The number never finds a customer, even one with the seller's phone.
  EXPECT_EQ(member(answer, "registered_customer_id"), "null");
  EXPECT_EQ(member(answer, "registered_supplier_id"), "null");
  EXPECT_EQ(cycle_ids(history(R"({"cin":"\u00e9t77"})")), std::to_string(accented) + " ");
  // Both given: either one matches.
  EXPECT_EQ(cycle_ids(history(R"({"phone":"0661","cin":"\u00c9T77"})")),
            std::to_string(accented) + " " + std::to_string(first) + " ");
}

TEST_F(SellerHistory, WithoutDigitsOrNumberTheSummaryIsEmpty) {
  sign_in("Tarek", "technician");
  add_cycle(add_handset(), "seller_phone = '', seller_cin = ''");
  const std::string empty =
      R"({"seller_name":"","seller_phone":"","seller_cin":"","device_count":0,"total_purchased":0.0,)"
      R"("total_sold":0.0,"registered_customer_id":null,"registered_customer_name":null,)"
      R"("registered_supplier_id":null,"registered_supplier_name":null,"deals":[]})";
  for (const auto* body : {"{}", R"({"phone":null,"cin":null})", R"x({"phone":"+ - ()","cin":"   "})x"})
    EXPECT_EQ(history(body), empty) << body;
  EXPECT_EQ(history(R"({"phone":"0999"})"), empty);
}

}  // namespace
}  // namespace pos::phone
