// Loaner devices: unique IMEIs, one active loaner per service order, a
// borrower or an order for a lent device, and the deposit rules.
#include <string>
#include <vector>

#include "workshop_test_support.hpp"

namespace pos::test {
namespace {

class Loaners : public WorkshopTest {
 protected:
  std::string upsert(const std::string& fields, const std::string& extra = "") {
    return call_text("phone_shop_loaner_upsert", R"({"record":{)" + fields + "}" + extra + "}");
  }
};

constexpr std::string_view kRefusal = "ERR: Invalid parameter name: ";

TEST_F(Loaners, RecordRulesRefuseWithTheirTexts) {
  ASSERT_FALSE(upsert(R"("id":"l1","device_label":"Loaner 1","imei":"abc123","in_use":1,"service_order_id":"42")")
                   .starts_with("ERR"));
  const std::string imei_taken = "another loaner already uses this IMEI — loaner IMEIs must be unique";
  struct Case {
    std::string fields;
    std::string refusal;  // empty: accepted
  };
  const Case cases[] = {
      {R"("device_label":"  ")", "device_label is required"},
      {R"("imei":"x")", "device_label is required"},
      {R"("device_label":"L","imei":"  ABC123 ")", imei_taken},
      {R"("device_label":"L","in_use":true,"borrower_phone":"0550")",
       "active loaner assignment requires a borrower or service order"},
      {R"("device_label":"L","in_use":1,"service_order_id":42)", "this service order already has an active loaner assignment"},
      {R"("device_label":"L","in_use":false,"service_order_id":"42")", ""},
      {R"("device_label":"L","in_use":1,"borrower_name":"Mo")", ""},
      {R"("device_label":"L","late_fee_per_day":-1)", "late_fee_per_day must be >= 0"},
      {R"("device_label":"L","late_fee_per_day":"NaN")", "late_fee_per_day must be >= 0"},
      {R"("device_label":"L","late_fee_per_day":"inf")", "late_fee_per_day must be >= 0"},
      {R"("device_label":"L","late_fee_per_day":-0.0)", ""},
      {R"("device_label":"L","deposit_cents":"-1")", "deposit_cents must be >= 0"},
      {R"("device_label":"L","deposit_status":"Held","deposit_cents":500)",
       "deposit_status must be none|held|refunded|forfeited"},
      {R"("device_label":"L","deposit_status":"held")", "held deposit requires deposit_cents > 0"},
      {R"("device_label":"L","deposit_status":"forfeited","deposit_cents":0)",
       "refunded/forfeited deposit requires deposit_cents > 0"},
      {R"("device_label":"L","deposit_status":"none","deposit_cents":500)", ""},
      {R"("device_label":"L","deposit_status":" held ","deposit_cents":"700")", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    const auto answer = upsert(c.fields);
    if (c.refusal.empty())
      EXPECT_FALSE(answer.starts_with("ERR")) << answer;
    else
      EXPECT_EQ(answer, std::string(kRefusal) + c.refusal);
  }
  EXPECT_EQ(call_text("phone_shop_loaner_upsert", R"({"record":[1,2]})"),
            std::string(kRefusal) + "device_label is required");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_shop_loaners"), 6);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'phone_shop_loaner_upsert'"), 6);

  // Saving a loaner with its own IMEI and order does not conflict with itself;
  // loaners without an IMEI never conflict.
  EXPECT_FALSE(upsert(R"("id":"l1","device_label":"Loaner 1","imei":"ABC123","in_use":1,"service_order_id":"42")",
                      R"(,"expectedVersion":1)")
                   .starts_with("ERR"));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_shop_loaners WHERE imei = ''"), 5);
}

TEST_F(Loaners, TheRecordReadsBackWithDepositDefaultsAndTheListPutsLentOnesFirst) {
  const auto lent = ok("phone_shop_loaner_upsert",
                       R"({"record":{"device_label":" cherry ","in_use":1,"service_order_id":7,"borrower_name":"",)"
                       R"("late_fee_per_day":"2.5","notes":" n "}})");
  EXPECT_EQ(text_member(lent, "device_label"), "cherry");
  EXPECT_EQ(text_member(lent, "service_order_id"), "7");
  EXPECT_TRUE(lent.get("borrower_name")->is_null());
  EXPECT_EQ(lent.get("in_use")->as_bool(), true);
  EXPECT_EQ(lent.get("late_fee_per_day")->get_f64(), 2.5);
  EXPECT_EQ(text_member(lent, "notes"), "n");
  EXPECT_EQ(text_member(lent, "deposit_status"), "none");
  EXPECT_EQ(int_member(lent, "deposit_cents"), 0);
  for (const auto* label : {"Banana", "apple", "cherry"})
    ok("phone_shop_loaner_upsert", R"({"record":{"device_label":")" + std::string(label) + R"("}})");
  std::vector<std::string> labels;
  const auto list = ok("phone_shop_loaners_list", "{}");
  for (const auto& item : list.as_array()) labels.push_back(text_member(item, "device_label"));
  EXPECT_EQ(labels, (std::vector<std::string>{"cherry", "apple", "Banana", "cherry"}));
}

TEST_F(Loaners, TheLoanersKeyOrThePhoneRegisterPasses) {
  const auto cashier = sign_in("Cara", "cashier");
  EXPECT_EQ(call_text("phone_shop_loaners_list", "{}"), "ERR: Permission denied");
  set_override(cashier.id, "phone_shop.loaners", true);
  EXPECT_EQ(call_text("phone_shop_loaners_list", "{}"), "[]");
  EXPECT_EQ(call_text("phone_shop_supplier_rma_list_page", R"({"limit":5})"), "ERR: Permission denied");
  EXPECT_EQ(call_text("phone_shop_technicians_list", "{}"), "ERR: Permission denied: phone_register");
  sign_in("Tom", "technician");
  EXPECT_EQ(call_text("phone_shop_supplier_rma_list_page", R"({"limit":5})"),
            R"({"has_more":false,"items":[],"next_cursor":null})");
}

}  // namespace
}  // namespace pos::test
