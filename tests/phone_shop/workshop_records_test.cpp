// What every workshop register shares: creation under a new prefixed id,
// the versioned update, its refusals with their exact texts, the audit rows,
// and the delete (or deactivation) by version.
#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <string>

#include "workshop_test_support.hpp"

namespace pos::test {
namespace {

class WorkshopRecords : public WorkshopTest {};

constexpr std::string_view kRefusal = "ERR: Invalid parameter name: ";

struct Family {
  std::string upsert;
  // The upsert's arguments for the record's key (empty: a new record) and
  // the text of its expectedVersion member (empty: left out).
  std::function<std::string(const std::string& key, const std::string& expected)> body;
  std::string prefix;
  std::string entity;
  std::string not_found_for_expected;
  std::string version_required;
  std::string remove;              // delete or deactivate; empty when the family has neither
  std::string remove_not_found;
  bool keyed_by_id = true;         // false: the key is a service order or a barcode
};

std::string with_expected(const std::string& expected) {
  return expected.empty() ? "" : R"(,"expectedVersion":)" + expected;
}
std::string record_body(const std::string& fields, const std::string& key, const std::string& expected) {
  const std::string id = key.empty() ? "" : R"("id":")" + key + R"(",)";
  return R"({"record":{)" + id + fields + "}" + with_expected(expected) + "}";
}

TEST_F(WorkshopRecords, CreateUpdateStaleWritesAndDeleteByVersion) {
  const auto order = std::to_string(add_service_order());
  const auto other_order = std::to_string(add_service_order());
  const Family families[] = {
      {"phone_shop_technician_upsert",
       [](auto& key, auto& expected) { return record_body(R"("name":"Sam","default_commission_pct":10)", key, expected); },
       "pst_", "phone_shop_technician", "technician not found for expected_version",
       "expected_version is required when updating a technician", "phone_shop_technician_deactivate",
       "technician not found"},
      {"phone_shop_parts_bom_upsert",
       [](auto& key, auto& expected) {
         return record_body(R"("brand":"Apple","model":"iPhone 12","parts":[{"sku":"SCR"}])", key, expected);
       },
       "psb_", "phone_shop_parts_bom", "BOM preset not found for expected_version",
       "expected_version is required when updating a BOM preset", "phone_shop_parts_bom_delete",
       "BOM preset not found"},
      {"phone_shop_supplier_rma_upsert",
       [](auto& key, auto& expected) {
         return record_body(R"("supplier_name":"Parts Co","status":"pending","expected_credit_cents":1500)", key,
                            expected);
       },
       "psrma_", "phone_shop_supplier_rma", "supplier RMA not found for expected_version",
       "expected_version is required when updating a supplier RMA", "phone_shop_supplier_rma_delete",
       "supplier rma not found"},
      {"phone_shop_loaner_upsert",
       [](auto& key, auto& expected) { return record_body(R"("device_label":"Loaner A","borrower_name":"Mo","in_use":1)", key, expected); },
       "psl_", "phone_shop_loaner", "loaner not found for expected_version",
       "expected_version is required when updating a loaner", "phone_shop_loaner_delete", "loaner not found"},
      {"phone_shop_appointment_upsert",
       [](auto& key, auto& expected) {
         return record_body(R"("type":"pickup","status":"completed","scheduled_at":"2026-03-02T10:00:00Z")", key,
                            expected);
       },
       "psa_", "phone_shop_appointment", "appointment not found for expected_version",
       "expected_version is required when updating an appointment", "phone_shop_appointment_delete",
       "appointment not found"},
      {"phone_shop_repair_extras_upsert",
       [order, other_order](auto& key, auto& expected) {
         return R"({"record":{"service_order_id":")" + (key == "other" ? other_order : order) +
                R"(","commission_pct":12.5})" + with_expected(expected) + "}";
       },
       "psr_", "phone_shop_repair_extras", "repair extras not found for expected_version",
       "expected_version is required when updating repair extras", "", "", false},
      {"phone_shop_multi_store_stock_set",
       [](auto& key, auto& expected) {
         return R"({"barcode":")" + std::string(key == "other" ? "OTHER" : "SCR") +
                R"(","entries":[{"store":"North","qty":2}])" + with_expected(expected) + "}";
       },
       "pss_", "phone_shop_multi_store_stock", "multi-store stock not found for expected_version",
       "expected_version is required when updating multi-store stock", "", "", false},
  };

  for (const auto& f : families) {
    SCOPED_TRACE(f.upsert);
    const auto created = ok(f.upsert, f.body("", ""));
    const std::string id = text_member(created, "id");
    EXPECT_TRUE(std::regex_match(id, std::regex(f.prefix + "[0-9a-f]+_[0-9a-f]{16}"))) << id;
    EXPECT_EQ(int_member(created, "version"), 1);
    EXPECT_EQ(text_member(created, "created_at"), "2026-03-01T10:00:00.250+00:00");
    EXPECT_EQ(text_member(created, "updated_at"), text_member(created, "created_at"));
    EXPECT_EQ(text_member(created, "created_by_id"), std::to_string(owner_.id));
    EXPECT_EQ(text_member(created, "updated_by_name"), "Ana");

    const std::string key = f.keyed_by_id ? id : "same";
    EXPECT_EQ(int_member(ok(f.upsert, f.body(key, "1")), "version"), 2);
    EXPECT_EQ(call_text(f.upsert, f.body(key, "1")), std::string(kRefusal) + "version conflict: expected 1, current 2");
    EXPECT_EQ(call_text(f.upsert, f.body(key, "0")), std::string(kRefusal) + "version conflict: expected 0, current 2");
    EXPECT_EQ(call_text(f.upsert, f.body(key, "")), std::string(kRefusal) + f.version_required);
    EXPECT_EQ(call_text(f.upsert, f.body(f.keyed_by_id ? "nope" : "other", "3")),
              std::string(kRefusal) + f.not_found_for_expected);
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE entity_type = '" + f.entity + "' AND entity_id = '" +
                         id + "' AND user = 'Ana' AND severity = 'info'"),
              2);

    if (f.remove.empty()) continue;
    const auto remove = [&](const std::string& which, int version) {
      return call_text(f.remove, R"({"id":")" + which + R"(","expectedVersion":)" + std::to_string(version) + "}");
    };
    EXPECT_EQ(remove(id, 1), std::string(kRefusal) + "version conflict: expected 1, current 2");
    EXPECT_EQ(remove(id + " ", 2), std::string(kRefusal) + f.remove_not_found) << "the id is taken as given";
    const auto removed = remove(id, 2);
    if (f.remove.ends_with("_deactivate")) {
      EXPECT_NE(removed.find(R"("active":false)"), std::string::npos) << removed;
    } else {
      EXPECT_EQ(removed, "null");
      EXPECT_EQ(remove(id, 2), std::string(kRefusal) + f.remove_not_found);
    }
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = '" + f.remove + "' AND entity_id = '" + id +
                         "'"),
              1);
  }
}

TEST_F(WorkshopRecords, DeletesAuditTheirKeyAndVersionAndAPageWalksEqualTimesById) {
  // Five returns written at the same pinned instant: the pages order them by
  // id alone and the cursor neither skips nor repeats one.
  std::vector<std::string> ids;
  for (int i = 0; i < 5; ++i)
    ids.push_back(text_member(
        ok("phone_shop_supplier_rma_upsert", R"({"record":{"supplier_name":"S","status":"shipped"}})"), "id"));
  std::ranges::sort(ids, std::ranges::greater{});
  std::vector<std::string> walked;
  std::string cursor;
  for (int page = 0; page < 3; ++page) {
    const auto answer = ok("phone_shop_supplier_rma_list_page", R"({"limit":2)" + cursor + "}");
    for (const auto& item : answer.get("items")->as_array()) walked.push_back(text_member(item, "id"));
    const auto* next = answer.get("next_cursor");
    ASSERT_TRUE(next->is_object()) << "the last page carries a cursor too";
    EXPECT_EQ(answer.get("has_more")->as_bool(), page < 2);
    cursor = R"(,"beforeUpdatedAt":")" + text_member(*next, "before_updated_at") + R"(","beforeId":")" +
             text_member(*next, "before_id") + R"(")";
  }
  EXPECT_EQ(walked, ids);
  EXPECT_EQ(call_text("phone_shop_supplier_rma_list_page", R"({"limit":2)" + cursor + "}"),
            R"({"has_more":false,"items":[],"next_cursor":null})");
  EXPECT_EQ(call_text("phone_shop_supplier_rma_list_page", R"({"limit":2,"beforeId":"x"})"),
            std::string(kRefusal) + "both keyset cursor fields are required together");
  EXPECT_EQ(ok("phone_shop_supplier_rma_list_page", R"({"limit":0})").get("items")->as_array().size(), 1u);

  ASSERT_EQ(call_text("phone_shop_supplier_rma_delete", R"({"id":")" + ids[0] + R"(","expectedVersion":1})"), "null");
  EXPECT_EQ(scalar_text("SELECT details || ' ' || new_value FROM audit_log WHERE action = "
                        "'phone_shop_supplier_rma_delete'"),
            R"({"actor_id":")" + std::to_string(owner_.id) + R"(","expected_version":1,"id":")" + ids[0] +
                R"("} {"deleted":true})");
}

}  // namespace
}  // namespace pos::test
