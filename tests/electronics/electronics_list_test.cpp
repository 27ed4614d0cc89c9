// Listing the register in keyset pages under a scan snapshot, its filters
// and search, and the paged audit history.
#include <gtest/gtest.h>

#include <vector>

#include "electronics_query_fixture.hpp"

namespace pos::electronics {
namespace {

class ElectronicsListing : public test::ElectronicsQueryTest {
 protected:
  void SetUp() override {
    ElectronicsQueryTest::SetUp();
    sign_in("Nadia", "admin");
  }

  json::Value page(const std::string& args) {
    return answer_value("electronics_register_list_page", "{" + args + "}");
  }

  // The ids of a page's items, in order.
  static std::vector<std::int64_t> ids_of(const json::Value& page) {
    std::vector<std::int64_t> ids;
    if (const json::Value* items = page.get("items"))
      for (const auto& item : items->as_array()) ids.push_back(*item.get("id")->get_i64());
    return ids;
  }

  static std::string cursor_args(const json::Value& page) {
    const json::Value& cursor = *page.get("next_cursor");
    return R"(,"asOfUpdatedAt":)" + member_text(page, "scan_as_of") + R"(,"beforeUpdatedAt":)" +
           member_text(cursor, "before_updated_at") + R"(,"beforeId":")" + member_text(cursor, "before_id") + "\"";
  }
};

TEST_F(ElectronicsListing, AWalkThroughThePagesStaysStableWhileItemsChange) {
  // Five items, two of them with the same time, so the id breaks the tie.
  const auto a = insert_item(test::item().serial("A").updated_at("2026-03-01T10:00:01+00:00"));
  const auto b = insert_item(test::item().serial("B").updated_at("2026-03-01T10:00:02+00:00"));
  const auto c = insert_item(test::item().serial("C").updated_at("2026-03-01T10:00:02+00:00"));
  const auto d = insert_item(test::item().serial("D").updated_at("2026-03-01T10:00:03+00:00"));
  const auto e = insert_item(test::item().serial("E").updated_at("2026-03-01T10:00:04+00:00"));

  const auto first = page(R"("limit":2)");
  EXPECT_EQ(ids_of(first), (std::vector<std::int64_t>{e, d}));
  EXPECT_EQ(member_text(first, "has_more"), "true");
  EXPECT_EQ(member_text(first, "limit"), "2");
  const auto text = call_text("electronics_register_list_page", R"({"limit":1})");
  EXPECT_EQ(text.rfind(R"({"has_more":true,"items":[{"brand":"Brand","condition":"used","created_at":)", 0), 0u)
      << text;

  // An item that changes between two pages leaves the walk: it can neither
  // come twice nor push another item over a page boundary.
  exec("UPDATE electronics_register SET updated_at = '2999-01-01T00:00:00+00:00' WHERE id = " + std::to_string(b));
  const auto second = page(R"("limit":2)" + cursor_args(first));
  EXPECT_EQ(ids_of(second), (std::vector<std::int64_t>{c, a}));
  EXPECT_EQ(member_text(second, "scan_as_of"), member_text(first, "scan_as_of"));
  // The snapshot alone bounds a page: nothing changed after it is listed.
  EXPECT_EQ(ids_of(page(R"("limit":9,"asOfUpdatedAt":" 2026-03-01T10:00:02+00:00 ")")),
            (std::vector<std::int64_t>{c, a}));
  // The page ends at the last item: no more, yet a cursor, and the page
  // after it is empty with a null cursor.
  EXPECT_EQ(member_text(second, "has_more"), "false");
  const auto third = page(R"("limit":2)" + cursor_args(second));
  EXPECT_TRUE(ids_of(third).empty());
  EXPECT_EQ(member_text(third, "next_cursor"), "null");
  EXPECT_EQ(member_text(third, "has_more"), "false");
}

TEST_F(ElectronicsListing, PageSizesAndCursorArgumentsAreChecked) {
  for (int i = 0; i < 3; ++i) insert_item(test::item().serial("S" + std::to_string(i)));
  struct Case {
    std::string args;
    std::string answer_start;
  } cases[] = {
      {R"("limit":0)", R"({"has_more":true)"},
      {R"("limit":-5)", R"({"has_more":true)"},
      {R"("limit":1000)", R"({"has_more":false)"},
      {R"("limit":5,"beforeUpdatedAt":"2026")",
       "ERR: Invalid parameter name: both keyset cursor fields are required together"},
      {R"("limit":5,"beforeId":"7")", "ERR: Invalid parameter name: both keyset cursor fields are required together"},
      {R"("limit":5,"beforeUpdatedAt":"","beforeId":"   ")",
       "ERR: Invalid parameter name: both keyset cursor fields are required together"},
      {R"("limit":5,"beforeUpdatedAt":"x","beforeId":" 12a ")", "ERR: invalid before_id: 12a"},
      {R"("limit":5,"beforeUpdatedAt":"x","beforeId":"99999999999999999999")",
       "ERR: invalid before_id: 99999999999999999999"},
      {R"("limit":5,"beforeUpdatedAt":"x","beforeId":7)", "ERR: invalid args `beforeId`"},
  };
  for (const auto& c : cases) {
    const auto answer = call_text("electronics_register_list_page", "{" + c.args + "}");
    EXPECT_EQ(answer.rfind(c.answer_start, 0), 0u) << c.args << " -> " << answer;
  }
  EXPECT_EQ(member_text(page(R"("limit":0)"), "limit"), "1");
  EXPECT_EQ(member_text(page(R"("limit":1000)"), "limit"), "200");
  EXPECT_EQ(call_text("electronics_register_list", "{}").rfind("ERR: invalid args `includeDeleted`", 0), 0u);
  // A blank snapshot is now.
  const auto blank = page(R"("limit":1,"asOfUpdatedAt":"  ")");
  EXPECT_EQ(member_text(blank, "scan_as_of").substr(0, 3), "\"20");
  EXPECT_EQ(ids_of(blank).size(), 1u);
}

TEST_F(ElectronicsListing, FiltersAndSearch) {
  const auto ab = insert_item(test::item().model("Zen AB-1").serial("Q1").imei2("77-88").barcode("P%1"));
  const auto sold = insert_item(test::item().serial("Q2").lifecycle("sold"));
  const auto gone = insert_item(test::item().serial("Q3").deleted(true));
  const auto plain = insert_item(test::item().brand("Émile").serial("Q4").mac("cc:dd:ee"));
  struct Case {
    std::string args;
    std::vector<std::int64_t> ids;
  } cases[] = {
      {R"("search":" ab ")", {ab}},                  // ASCII case ignored
      {R"("search":"émile")", {}},                   // other letters must match exactly
      {R"("search":"Émile")", {plain}},
      {R"("search":"7788")", {}},                    // the second IMEI's key is not searched
      {R"("search":"7-8")", {ab}},                   // its raw text is
      {R"("search":"p_1")", {ab}},                   // LIKE wildcards stay wildcards
      {R"("search":"CCDDEE")", {plain}},             // the MAC key
      {R"("lifecycle":"sold")", {sold}},
      {R"("lifecycle":"Sold")", {}},
      {R"("lifecycle":"  ")", {plain, sold, ab}},
      {R"("includeDeleted":true)", {plain, gone, sold, ab}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids_of(page(R"("limit":50,)" + c.args)), c.ids) << c.args;

  const auto all = answer_value("electronics_register_list", R"({"includeDeleted":true})");
  EXPECT_EQ(member_text(all, "limit"), "100");
  const json::Value& deleted = all.get("items")->as_array()[1];
  EXPECT_EQ(member_text(deleted, "deleted_reason"), R"("soft-delete")");
  EXPECT_EQ(member_text(deleted, "deleted_by"), R"("1|Nadia")");
}

TEST_F(ElectronicsListing, RecordsCarryPricesInUnitsAndAStoredNullFailsThePage) {
  const auto id = insert_item(test::item().serial("P1"));
  exec("UPDATE electronics_register SET purchase_price_cents = 10000, selling_price_cents = 1999 WHERE id = " +
       std::to_string(id));
  const auto listed = page(R"("limit":5)");
  const json::Value& item = listed.get("items")->as_array()[0];
  EXPECT_EQ(item.get("purchase_price")->get_f64(), 100.0);
  EXPECT_EQ(member_text(item, "selling_price"), "19.99");
  EXPECT_EQ(item.as_object().size(), 39u);

  // A stored value of another type in a text member fails the whole call,
  // no half page.
  insert_item(test::item().serial("P2").updated_at("2026-03-01T09:00:00+00:00"));
  exec("UPDATE electronics_register SET brand = X'00' WHERE serial_number = 'P2'");
  EXPECT_EQ(call_text("electronics_register_list_page", R"({"limit":5})").rfind("ERR: Invalid column type", 0), 0u);
}

class ElectronicsAuditHistory : public ElectronicsListing {};

TEST_F(ElectronicsAuditHistory, EntriesArePagedNewestFirstWithTheirStoredJsonParsed) {
  exec("INSERT INTO electronics_register_audit (id, electronics_id, action, actor_id, actor_name, at, reason, "
       "request_json, result_json, snapshot_json, created_at) VALUES "
       "('era_1', 7, 'create', '1', 'Nadia', '2026-03-01T10:00:01+00:00', NULL, '{\"b\":1,\"a\":[2]}', '{}', "
       "'{\"id\":7}', '2026-03-01T10:00:01+00:00'),"
       "('era_2', 7, 'update', '1', 'Nadia', '2026-03-01T10:00:02+00:00', 'fix', 'not json', '{}', NULL, "
       "'2026-03-01T10:00:02+00:00'),"
       "('era_3', NULL, 'migration_quarantine_dismiss', '1', 'Nadia', '2026-03-01T10:00:02+00:00', NULL, '{}', "
       "'{}', NULL, '2026-03-01T10:00:02+00:00')");

  const auto first = answer_value("electronics_audit_list_page", R"({"limit":2})");
  ASSERT_TRUE(first.is_object());
  const auto& items = first.get("items")->as_array();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(member_text(items[0], "id"), R"("era_3")");  // same time: the greater id first
  EXPECT_EQ(member_text(items[0], "electronics_id"), "null");
  EXPECT_EQ(member_text(items[1], "request"), "null");  // not JSON
  EXPECT_EQ(member_text(items[1], "snapshot"), "null");
  EXPECT_EQ(member_text(first, "has_more"), "true");
  EXPECT_EQ(member_text(first, "next_cursor"), R"({"before_at":"2026-03-01T10:00:02+00:00","before_id":"era_2"})");

  const auto second = call_text("electronics_audit_list_page",
                                R"({"limit":2,"beforeCreatedAt":"2026-03-01T10:00:02+00:00","beforeId":"era_2"})");
  EXPECT_EQ(second,
            R"({"has_more":false,"items":[{"action":"create","actor_id":"1","actor_name":"Nadia",)"
            R"("at":"2026-03-01T10:00:01+00:00","created_at":"2026-03-01T10:00:01+00:00","electronics_id":7,)"
            R"("id":"era_1","reason":null,"request":{"a":[2],"b":1},"result":{},"snapshot":{"id":7}}],"limit":2,)"
            R"("next_cursor":{"before_at":"2026-03-01T10:00:01+00:00","before_id":"era_1"}})");

  // One item's entries; an item without entries gives an empty page.
  EXPECT_EQ(member_text(answer_value("electronics_audit_list_page", R"({"limit":10,"electronicsId":7})"), "limit"),
            "10");
  EXPECT_EQ(answer_value("electronics_audit_list_page", R"({"limit":10,"electronicsId":7})").get("items")->as_array().size(),
            2u);
  EXPECT_EQ(call_text("electronics_audit_list_page", R"({"limit":10,"electronicsId":8})"),
            R"({"has_more":false,"items":[],"limit":10,"next_cursor":null})");
  EXPECT_EQ(call_text("electronics_audit_list_page", R"({"limit":10,"beforeId":"era_2"})"),
            "ERR: Invalid parameter name: both keyset cursor fields are required together");
}

}  // namespace
}  // namespace pos::electronics
