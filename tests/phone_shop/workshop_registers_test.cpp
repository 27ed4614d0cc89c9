// The rules particular to each smaller register: technicians' commission and
// active flag, presets' parts list, supplier returns' status, other stores'
// stock by barcode.
#include <string>
#include <vector>

#include "workshop_test_support.hpp"

namespace pos::test {
namespace {

class WorkshopRegisters : public WorkshopTest {
 protected:
  std::vector<std::string> listed(const std::string& command, std::string_view member) {
    std::vector<std::string> out;
    const auto list = ok(command, "{}");
    for (const auto& item : list.as_array()) out.push_back(text_member(item, member));
    return out;
  }
};

constexpr std::string_view kRefusal = "ERR: Invalid parameter name: ";

TEST_F(WorkshopRegisters, TechnicianCommissionAndActiveFlagReadLeniently) {
  struct Case {
    std::string fields;
    std::string refusal;  // empty: accepted with the values below
    double commission = 0;
    bool active = true;
  };
  const Case cases[] = {
      {R"("default_commission_pct":100)", "", 100, true},
      {R"("default_commission_pct":"12.5","active":1)", "", 12.5, true},
      {R"("default_commission_pct":" 12","active":-3)", "", 0, true},
      {R"("default_commission_pct":"abc","active":"no")", "", 0, true},
      {R"("active":null)", "", 0, true},
      {R"("active":false)", "", 0, false},
      {R"("active":0)", "", 0, false},
      {R"("active":1.0)", "", 0, false},
      {R"("default_commission_pct":100.5)", "commission_pct must be between 0 and 100"},
      {R"("default_commission_pct":-1)", "commission_pct must be between 0 and 100"},
      {R"("default_commission_pct":"NaN")", "commission_pct must be between 0 and 100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    const auto answer =
        call_text("phone_shop_technician_upsert", R"({"record":{"name":" Sam ",)" + c.fields + "}}");
    if (!c.refusal.empty()) {
      EXPECT_EQ(answer, std::string(kRefusal) + c.refusal);
      continue;
    }
    const auto record = json::parse_json_value_text(answer);
    ASSERT_TRUE(record) << answer;
    EXPECT_EQ(text_member(*record, "name"), "Sam");
    EXPECT_EQ(record->get("default_commission_pct")->get_f64(), c.commission);
    EXPECT_EQ(record->get("active")->as_bool(), c.active);
  }
  EXPECT_EQ(call_text("phone_shop_technician_upsert", R"({"record":{"name":"   "}})"),
            std::string(kRefusal) + "name is required");
}

TEST_F(WorkshopRegisters, TechniciansAreDeactivatedNeverDeletedAndListActiveFirst) {
  const auto sam = ok("phone_shop_technician_upsert", R"({"record":{"id":" t1 ","name":"sam","default_commission_pct":20}})");
  EXPECT_EQ(text_member(sam, "id"), "t1");
  ok("phone_shop_technician_upsert", R"({"record":{"id":"t2","name":"Sam"}})");
  ok("phone_shop_technician_upsert", R"({"record":{"id":"t0","name":"Ann"}})");
  ok("phone_shop_technician_deactivate", R"({"id":"t0","expectedVersion":1})");
  const auto twice = ok("phone_shop_technician_deactivate", R"({"id":"t0","expectedVersion":2})");
  EXPECT_EQ(int_member(twice, "version"), 3);
  EXPECT_EQ(listed("phone_shop_technicians_list", "id"), (std::vector<std::string>{"t1", "t2", "t0"}));
  EXPECT_EQ(scalar_text("SELECT details FROM audit_log WHERE action = 'phone_shop_technician_deactivate' LIMIT 1"),
            R"({"expected_version":1,"id":"t0"})");

  // An update writes every field: leaving out "active" and the commission
  // makes the technician active again at 0 %.
  const auto back = ok("phone_shop_technician_upsert", R"({"record":{"id":"t0","name":"Ann"},"expectedVersion":3})");
  EXPECT_EQ(back.get("active")->as_bool(), true);
  const auto reset = ok("phone_shop_technician_upsert", R"({"record":{"id":"t1","name":"sam"},"expectedVersion":1})");
  EXPECT_EQ(reset.get("default_commission_pct")->get_f64(), 0.0);
}

TEST_F(WorkshopRegisters, PresetPartsMustBeAnArrayAndTheListIgnoresCase) {
  const auto preset = ok("phone_shop_parts_bom_upsert", R"({"record":{"id":7,"brand":" apple ","model":"X"}})");
  EXPECT_EQ(text_member(preset, "id"), "7");
  EXPECT_EQ(text_member(preset, "brand"), "apple");
  EXPECT_EQ(json::json_value_to_text(*preset.get("parts")), "[]");
  EXPECT_EQ(call_text("phone_shop_parts_bom_upsert",
                      R"({"record":{"id":"7","brand":"apple","model":"X","parts":{"a":1}},"expectedVersion":1})"),
            std::string(kRefusal) + "parts_json must be a JSON array");
  EXPECT_EQ(scalar_int("SELECT version FROM phone_shop_parts_bom_presets WHERE id = '7'"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'phone_shop_parts_bom_upsert'"), 1);
  EXPECT_EQ(call_text("phone_shop_parts_bom_upsert", R"({"record":{"brand":"  ","model":"X"}})"),
            std::string(kRefusal) + "brand is required");
  EXPECT_EQ(call_text("phone_shop_parts_bom_upsert", R"({"record":{"brand":"A","model":5}})"),
            std::string(kRefusal) + "model is required");
  ok("phone_shop_parts_bom_upsert", R"({"record":{"id":"a","brand":"Apple","model":"X"}})");
  ok("phone_shop_parts_bom_upsert", R"({"record":{"id":"b","brand":"APPLE","model":"a"}})");
  EXPECT_EQ(listed("phone_shop_parts_bom_list", "id"), (std::vector<std::string>{"b", "7", "a"}));
  EXPECT_EQ(scalar_text("SELECT details FROM audit_log WHERE action = 'phone_shop_parts_bom_upsert' AND entity_id = 'a'"),
            R"({"brand":"Apple","id":"a","model":"X"})");
}

TEST_F(WorkshopRegisters, SupplierReturnStatusIsRequiredAndExact) {
  const struct {
    std::string fields;
    std::string refusal;
  } cases[] = {
      {R"("status":"nope")", "supplier_name is required"},
      {R"("supplier_name":"S","status":"  ")", "status is required"},
      {R"("supplier_name":"S","status":"Pending")", "invalid supplier RMA status"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call_text("phone_shop_supplier_rma_upsert", R"({"record":{)" + c.fields + "}}"),
              std::string(kRefusal) + c.refusal);
  const auto rma = ok("phone_shop_supplier_rma_upsert",
                      R"({"record":{"supplier_name":" S ","status":" credited ","expected_credit_cents":12.9,)"
                      R"("ship_date":" ","rma_number":" R1 "}})");
  EXPECT_EQ(text_member(rma, "status"), "credited");
  EXPECT_EQ(int_member(rma, "expected_credit_cents"), 12);
  EXPECT_TRUE(rma.get("ship_date")->is_null());
  EXPECT_EQ(text_member(rma, "rma_number"), "R1");
  const auto negative = ok("phone_shop_supplier_rma_upsert",
                           R"({"record":{"supplier_name":"S","status":"rejected","expected_credit_cents":"-1500"}})");
  EXPECT_EQ(int_member(negative, "expected_credit_cents"), -1500);
}

TEST_F(WorkshopRegisters, OtherStoresStockIsKeptWholeByTrimmedBarcode) {
  const auto first = ok("phone_shop_multi_store_stock_set",
                        R"({"barcode":" SCR ","entries":[{"store":"North","qty":2},{"store":"South","qty":0}]})");
  EXPECT_EQ(text_member(first, "barcode"), "SCR");
  EXPECT_EQ(json::json_value_to_text(*first.get("entries")), R"([{"qty":2,"store":"North"},{"qty":0,"store":"South"}])");
  EXPECT_EQ(call_text("phone_shop_multi_store_stock_get", R"({"barcode":"  SCR"})"), json::json_value_to_text(first));
  EXPECT_EQ(call_text("phone_shop_multi_store_stock_get", R"({"barcode":"  "})"), "null");
  const auto emptied = ok("phone_shop_multi_store_stock_set", R"({"barcode":"SCR","entries":[],"expectedVersion":1})");
  EXPECT_EQ(text_member(emptied, "id"), text_member(first, "id"));
  EXPECT_EQ(scalar_text("SELECT entries_json FROM phone_shop_multi_store_stock"), "[]");
  for (const auto* entries : {R"({"a":1})", "3", R"("x")", "null"})
    EXPECT_EQ(call_text("phone_shop_multi_store_stock_set", R"({"barcode":"B","entries":)" + std::string(entries) + "}"),
              std::string(kRefusal) + "entries must be a JSON array");
  EXPECT_EQ(call_text("phone_shop_multi_store_stock_set", R"({"barcode":" ","entries":[]})"),
            std::string(kRefusal) + "barcode is required");
  EXPECT_EQ(scalar_text("SELECT details FROM audit_log WHERE action = 'phone_shop_multi_store_stock_set' "
                        "ORDER BY rowid LIMIT 1"),
            R"({"barcode":"SCR","entries":[{"qty":2,"store":"North"},{"qty":0,"store":"South"}]})");
  exec("UPDATE phone_shop_multi_store_stock SET entries_json = '{}'");
  EXPECT_EQ(call_text("phone_shop_multi_store_stock_list_page", R"({"limit":5})"),
            std::string(kRefusal) + "entries_json must be a JSON array");
}

}  // namespace
}  // namespace pos::test
