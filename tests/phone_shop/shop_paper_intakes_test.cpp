// Intake records through the command handler on a real store database.
#include <string>

#include <gtest/gtest.h>

#include "phone_shop/shop_paper_test_support.hpp"

namespace pos::test {
namespace {

class ShopIntakesTest : public ShopPaperTest {
 protected:
  std::string upsert(const std::string& record, const std::string& expected = "") {
    return call_text("phone_shop_intake_upsert",
                     "{\"record\":" + record + (expected.empty() ? "" : ",\"expectedVersion\":" + expected) + "}");
  }
};

TEST_F(ShopIntakesTest, CreateStaleUpdateAndDeleteTexts) {
  const auto user = sign_in("Amal", "admin");
  const struct {
    const char* record;
    const char* expected;
    const char* text;
  } refusals[] = {
      {R"({"phone_register_id":true})", "", "ERR: Invalid parameter name: phone_register_id must be an integer"},
      {R"({"phone_register_id":"4 2"})", "", "ERR: Invalid parameter name: phone_register_id must be an integer"},
      {R"({"phone_register_id":42,"cosmetic_grade":"b"})", "", "ERR: Invalid parameter name: cosmetic_grade must be A|B|C|D"},
      {R"({"phone_register_id":42,"cosmetic_grade":3})", "", "ERR: Invalid parameter name: cosmetic_grade must be A|B|C|D"},
      {R"({"phone_register_id":42})", "1", "ERR: Invalid parameter name: intake not found for expected_version"},
      {R"({"phone_register_id":42,"intake_photos":{"a":1}})", "",
       "ERR: Invalid parameter name: intake_photos_json must be a JSON array"},
  };
  for (const auto& r : refusals) EXPECT_EQ(upsert(r.record, r.expected), r.text) << r.record;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_shop_intakes"), 0);

  // "42.9" reads as 42; the caller's id reaches only the audit details.
  auto created = json::parse_json_value_text(
      upsert(R"({"id":"mine","phone_register_id":42.9,"cosmetic_grade":" B ","cosmetic_notes":" scratch ",
                 "accessories":[1,2],"intake_photos":["/p/1.enc"]})",
             "0"));
  ASSERT_TRUE(created);
  EXPECT_TRUE(text_at(*created, "id").starts_with("psi_"));
  EXPECT_EQ(int_at(*created, "phone_register_id"), 42);
  EXPECT_EQ(text_at(*created, "cosmetic_grade"), "B");
  EXPECT_EQ(text_at(*created, "cosmetic_notes"), "scratch");
  EXPECT_EQ(json::json_value_to_text(*created->get("accessories")), "[1,2]");

  EXPECT_EQ(upsert(R"({"phone_register_id":42})"),
            "ERR: Invalid parameter name: expected_version is required when updating an existing intake");
  EXPECT_EQ(upsert(R"({"phone_register_id":42})", "0"), "ERR: Invalid parameter name: version conflict: expected 0, current 1");
  // A refused photo list leaves the stored intake as it was.
  EXPECT_EQ(upsert(R"({"phone_register_id":42,"intake_photos":"x"})", "1"),
            "ERR: Invalid parameter name: intake_photos_json must be a JSON array");

  // An update replaces the whole record.
  auto updated = call_ok("phone_shop_intake_upsert", R"({"record":{"phone_register_id":"42"},"expectedVersion":1})");
  EXPECT_EQ(int_at(updated, "version"), 2);
  EXPECT_EQ(text_at(updated, "id"), text_at(*created, "id"));
  EXPECT_TRUE(updated.get("cosmetic_grade")->is_null());
  EXPECT_EQ(json::json_value_to_text(*updated.get("accessories")), "{}");
  EXPECT_EQ(json::json_value_to_text(*updated.get("intake_photos")), "[]");
  EXPECT_EQ(upsert(R"({"phone_register_id":42})", "1"), "ERR: Invalid parameter name: version conflict: expected 1, current 2");

  EXPECT_EQ(call_text("phone_shop_intake_delete", R"({"phoneRegisterId":42,"expectedVersion":1})"),
            "ERR: Invalid parameter name: version conflict: expected 1, current 2");
  EXPECT_EQ(call_text("phone_shop_intake_delete", R"({"phoneRegisterId":42,"expectedVersion":2})"), "null");
  EXPECT_EQ(call_text("phone_shop_intake_delete", R"({"phoneRegisterId":42,"expectedVersion":2})"),
            "ERR: Invalid parameter name: intake not found");
  EXPECT_EQ(call_text("phone_shop_intake_get", R"({"phoneRegisterId":42})"), "null");

  // One audit row per accepted write; photos redacted, the delete's details fixed.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE entity_type='phone_shop_intake'"), 3);
  auto g = guard();
  auto first_details = db::query_row(
      *g, "SELECT details FROM audit_log WHERE action='phone_shop_intake_upsert' ORDER BY id LIMIT 1", {}, db::read_text);
  ASSERT_TRUE(first_details);
  EXPECT_NE(first_details->find(R"("id":"mine")"), std::string::npos);
  EXPECT_NE(first_details->find(R"("intake_photos":"[redacted]")"), std::string::npos);
  auto delete_row = db::query_row(
      *g, "SELECT details || ' ' || new_value FROM audit_log WHERE action='phone_shop_intake_delete'", {}, db::read_text);
  ASSERT_TRUE(delete_row);
  EXPECT_EQ(*delete_row, R"({"actor_id":")" + std::to_string(user.id) +
                             R"(","expected_version":2,"phone_register_id":42} {"deleted":true})");
}

TEST_F(ShopIntakesTest, CorruptStoredColumnsFailTheReadInColumnOrder) {
  sign_in("Amal", "admin");
  call_ok("phone_shop_intake_upsert", R"({"record":{"phone_register_id":1}})");
  const struct {
    const char* accessories;
    const char* photos;
    const char* text;
  } cases[] = {
      {"null", "[]", "{\"accessories\":null"},
      {"", "[]", "ERR: Invalid parameter name: accessories_json is corrupt JSON: "},
      {"{", "{", "ERR: Invalid parameter name: accessories_json is corrupt JSON: "},
      {"{}", "{}", "ERR: Invalid parameter name: intake_photos_json must be a JSON array"},
  };
  for (const auto& c : cases) {
    exec(std::string("UPDATE phone_shop_intakes SET accessories_json='") + c.accessories + "', intake_photos_json='" +
         c.photos + "'");
    EXPECT_TRUE(call_text("phone_shop_intake_get", R"({"phoneRegisterId":1})").starts_with(c.text)) << c.accessories;
    if (std::string(c.text).starts_with("ERR")) {
      EXPECT_TRUE(call_text("phone_shop_intake_list_page", R"({"limit":10})").starts_with(c.text));
    }
  }
}

TEST_F(ShopIntakesTest, PageWalkOverEqualTimesUsesTheIntakeIds) {
  sign_in("Amal", "admin");
  for (int phone = 1; phone <= 5; ++phone) {
    call_ok("phone_shop_intake_upsert", R"({"record":{"phone_register_id":)" + std::to_string(phone) + "}}");
  }
  std::vector<std::int64_t> walked;
  std::string cursor;
  bool more = true;
  while (more) {
    auto page = call_ok("phone_shop_intake_list_page", R"({"limit":2)" + cursor + "}");
    for (const auto& item : page.get("items")->as_array()) walked.push_back(int_at(item, "phone_register_id"));
    more = page.get("has_more")->as_bool();
    const json::Value& next = *page.get("next_cursor");
    cursor = R"(,"beforeUpdatedAt":")" + text_at(next, "before_updated_at") + R"(","beforeId":")" +
             text_at(next, "before_id") + "\"";
    ASSERT_LE(walked.size(), 5u);
  }
  std::vector<std::int64_t> expected;
  {
    auto g = guard();
    expected = *db::query_rows(*g, "SELECT phone_register_id FROM phone_shop_intakes ORDER BY id DESC", {},
                               db::read_int64);
  }
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(call_ok("phone_shop_intake_list_page", R"({"limit":1000})").get("items")->as_array().size(), 5u);
}

}  // namespace
}  // namespace pos::test
