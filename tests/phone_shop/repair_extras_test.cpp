// The extras of a repair order: keyed by the order's id as decimal text,
// commission and quality tier checked, JSON blocks stored as sent, the audit
// payload shortened and its signatures and photos redacted.
#include <string>

#include "workshop_test_support.hpp"

namespace pos::test {
namespace {

class RepairExtras : public WorkshopTest {
 protected:
  void SetUp() override {
    WorkshopTest::SetUp();
    order_ = std::to_string(add_service_order());
  }
  std::string upsert(const std::string& fields, const std::string& extra = "") {
    return call_text("phone_shop_repair_extras_upsert", R"({"record":{)" + fields + "}" + extra + "}");
  }
  std::string order_ = "0";
};

constexpr std::string_view kRefusal = "ERR: Invalid parameter name: ";

TEST_F(RepairExtras, ServiceOrderCommissionAndTierRefusals) {
  const struct {
    std::string fields;
    std::string refusal;
  } cases[] = {
      {R"("service_order_id":)" + order_, "service_order_id is required"},
      {R"("service_order_id":"  ")", "service_order_id is required"},
      {R"("service_order_id":"42a")", "service_order_id must be a numeric service order id"},
      {R"("service_order_id":"+")", "service_order_id must be a numeric service order id"},
      {R"("service_order_id":"-7")",
       "service_order_id '-7' does not exist — repair extras require a live service order"},
      {R"("service_order_id":")" + order_ + R"(","commission_pct":100.01)", "commission_pct must be between 0 and 100"},
      {R"("service_order_id":")" + order_ + R"(","commission_pct":-0.5)", "commission_pct must be between 0 and 100"},
      {R"("service_order_id":")" + order_ + R"(","commission_pct":"NaN")", "commission_pct must be between 0 and 100"},
      {R"("service_order_id":")" + order_ + R"(","quality_tier":"OEM")", "invalid quality_tier"},
      {R"("service_order_id":")" + order_ + R"(","diagnostics":{"battery":"ok"})", "diagnostics_json must be a JSON array"},
      {R"("service_order_id":")" + order_ + R"(","spare_parts":"screen")", "spare_parts_json must be a JSON array"},
  };
  for (const auto& c : cases) EXPECT_EQ(upsert(c.fields), std::string(kRefusal) + c.refusal) << c.fields;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_shop_repair_extras"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'phone_shop_repair_extras_upsert'"), 0);
}

TEST_F(RepairExtras, TheRecordIsStoredAsSentUnderTheOrdersDecimalKey) {
  const auto created = ok("phone_shop_repair_extras_upsert",
                          R"({"record":{"service_order_id":" +)" + order_ + R"( ","commission_pct":"12.5",)"
                          R"("quality_tier":" oem ","technician_id":"pst_1","warranty_labor_days":90.9,)"
                          R"("warranty_parts_days":"30","insurance":{"policy":"P-1"},"pre_photos":["a","b"]}})");
  EXPECT_EQ(text_member(created, "service_order_id"), order_);
  EXPECT_EQ(created.get("commission_pct")->get_f64(), 12.5);
  EXPECT_EQ(text_member(created, "quality_tier"), "oem");
  EXPECT_EQ(int_member(created, "warranty_labor_days"), 90);
  EXPECT_EQ(int_member(created, "warranty_parts_days"), 30);
  EXPECT_EQ(json::json_value_to_text(*created.get("insurance")), R"({"policy":"P-1"})");
  EXPECT_EQ(json::json_value_to_text(*created.get("diagnostics")), "[]");
  EXPECT_TRUE(created.get("appointment")->is_null());
  EXPECT_EQ(scalar_text("SELECT appointment_json FROM phone_shop_repair_extras"), "null");

  const auto get = [&](const std::string& key) {
    return call_text("phone_shop_repair_extras_get", R"({"serviceOrderId":")" + key + R"("})");
  };
  EXPECT_EQ(get(" " + order_ + " "), json::json_value_to_text(created));
  EXPECT_EQ(get("0" + order_), "null") << "the key is compared as text";

  // An update writes every column: what the record leaves out is cleared.
  const auto updated = ok("phone_shop_repair_extras_upsert",
                          R"({"record":{"service_order_id":")" + order_ + R"(","commission_pct":true,)"
                          R"("warranty_labor_days":"9x","quality_tier":""},"expectedVersion":1})");
  EXPECT_EQ(text_member(updated, "id"), text_member(created, "id"));
  EXPECT_TRUE(updated.get("technician_id")->is_null());
  EXPECT_TRUE(updated.get("quality_tier")->is_null());
  EXPECT_TRUE(updated.get("warranty_labor_days")->is_null());
  EXPECT_TRUE(updated.get("insurance")->is_null());
  EXPECT_EQ(updated.get("commission_pct")->get_f64(), 0.0);
}

TEST_F(RepairExtras, TheAuditShortensLongListsAndHidesSignaturesAndPhotos) {
  ok("phone_shop_repair_extras_upsert",
     R"({"record":{"service_order_id":")" + order_ + R"(","pickup_signature":"sig.png","item_photo":null,)"
     R"("spare_parts":[1,2,3,4,5,6,7,8,9],"diagnostics":[1,2,3,4,5,6,7,8],"insurance":{"Pricing":5}}})");
  EXPECT_EQ(scalar_text("SELECT details FROM audit_log WHERE action = 'phone_shop_repair_extras_upsert'"),
            R"({"diagnostics":[1,2,3,4,5,6,7,8],"insurance":{"Pricing":"[redacted]"},"item_photo":"[redacted]",)"
            R"("pickup_signature":"[redacted]","service_order_id":")" + order_ +
                R"(","spare_parts":{"count":9,"items":[1,2,3],"truncated":true}})");
  const auto new_value = scalar_text("SELECT new_value FROM audit_log WHERE action = 'phone_shop_repair_extras_upsert'");
  EXPECT_NE(new_value.find(R"("pre_photos":"[redacted]")"), std::string::npos) << new_value;
  EXPECT_EQ(new_value.find("sig.png"), std::string::npos) << new_value;
  EXPECT_EQ(scalar_text("SELECT entity_id FROM audit_log WHERE action = 'phone_shop_repair_extras_upsert'")
                .starts_with("psr_"),
            true);
}

}  // namespace
}  // namespace pos::test
