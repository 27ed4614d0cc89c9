// The purchase-order list page, one order and its receipts, through the
// command handler over seeded orders.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "purchasing/purchase_order_list_page.hpp"
#include "purchasing_test_support.hpp"

namespace pos::test {
namespace {

std::int64_t int_of(const json::Value& value) {
  return value.get_i64().value_or(-1);
}

class PurchaseOrderListPage : public PurchasingTest {
 protected:
  void SetUp() override {
    PurchasingTest::SetUp();
    const auto supplier = std::to_string(add_supplier("Acme"));
    add_product("123", "Tea");
    // 120 orders; every two share an updated_at, so ties are split by id.
    // Status cycles through the five; each has one line of 2 × 100.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 120) "
         "INSERT INTO purchase_orders (id, po_number, supplier_id, supplier_name, status, subtotal_cents, "
         "total_amount_cents, created_by_name, created_at, updated_at) "
         "SELECT printf('po-%03d', i), printf('PO-2026-%06d', i), " + supplier +
         ", 'Acme', CASE i % 5 WHEN 0 THEN 'draft' WHEN 1 THEN 'sent' WHEN 2 THEN 'partial' "
         "WHEN 3 THEN 'received' ELSE 'cancelled' END, 200, 200, 'ana', 't', printf('2026-02-%02dT10:00:00+00:00', 1 + i / 10) || printf('%03d', i / 2) FROM n");
    exec("INSERT INTO purchase_order_lines (id, purchase_order_id, line_no, product_barcode, product_name, "
         "quantity_ordered, unit_cost_cents, created_at) SELECT id || ':1', id, 1, '123', 'Tea', 2, 100, 't' "
         "FROM purchase_orders");
    sign_in("ana", "warehouse");
  }

  json::Value page(const std::string& args) {
    const auto text = call_text("purchase_order_list_page", args);
    auto value = json::parse_json_value_text(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(json::Value());
  }
  static std::vector<std::string> ids_of(const json::Value& page) {
    std::vector<std::string> ids;
    for (const auto& order : page.get("orders")->as_array()) ids.push_back(order.get("id")->as_string());
    return ids;
  }
  static std::string cursor_args(const json::Value& page) {
    return R"(,"beforeUpdatedAt":")" + page.get("next_before_updated_at")->as_string() + R"(","beforeId":")" +
           page.get("next_before_id")->as_string() + "\"";
  }
};

TEST_F(PurchaseOrderListPage, WalksEveryOrderOnceNewestFirst) {
  std::vector<std::string> seen;
  std::string extra;
  std::vector<std::size_t> sizes;
  while (true) {
    const auto p = page(R"({"limit":50)" + extra + "}");
    EXPECT_EQ(int_of(*p.get("total_matching")), 120);
    const auto ids = ids_of(p);
    sizes.push_back(ids.size());
    seen.insert(seen.end(), ids.begin(), ids.end());
    if (p.get("next_before_id")->is_null()) {
      EXPECT_TRUE(p.get("next_before_updated_at")->is_null());
      break;
    }
    extra = cursor_args(p);
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{50, 50, 20}));
  // Newest update first; two orders with one updated_at come by id descending.
  std::vector<std::string> expected;
  for (int i = 120; i >= 1; --i) {
    char id[16];
    std::snprintf(id, sizeof id, "po-%03d", i);
    expected.push_back(id);
  }
  EXPECT_EQ(seen, expected);

  // A page holding exactly the remaining orders has no cursor either.
  const auto second = page(R"({"limit":100})");
  const auto rest = page(R"({"limit":20)" + cursor_args(second) + "}");
  EXPECT_EQ(ids_of(rest).size(), 20u);
  EXPECT_TRUE(rest.get("next_before_id")->is_null());

  // The order records are whole, lines included.
  const auto newest = page(R"({"limit":1})");
  const auto& first = newest.get("orders")->as_array().at(0);
  EXPECT_EQ(int_of(*first.get("items")->as_array().at(0).get("total_cost_cents")), 200);
}

TEST_F(PurchaseOrderListPage, FiltersLimitsAndRefusals) {
  struct Case {
    std::string args;
    std::size_t rows;
    std::int64_t matching;
  };
  const std::vector<Case> cases = {
      {R"({"limit":0})", 1, 120},
      {R"({"limit":-5})", 1, 120},
      {R"({"limit":500})", 100, 120},
      {R"({"limit":100,"status":" sent "})", 24, 24},
      {R"({"limit":100,"status":""})", 100, 120},
      {R"({"limit":100,"search":"   "})", 100, 120},
      {R"({"limit":100,"search":"po-2026-00011"})", 10, 10},  // case does not matter
  };
  const auto all_stats = json::json_value_to_text(*page(R"({"limit":1})").get("stats"));
  EXPECT_EQ(all_stats,
            R"({"active_value_cents":19200,"cancelled":24,"draft":24,"partial":24,"received":24,"sent":24,"total":120})");
  for (const auto& c : cases) {
    const auto p = page(c.args);
    EXPECT_EQ(ids_of(p).size(), c.rows) << c.args;
    EXPECT_EQ(int_of(*p.get("total_matching")), c.matching) << c.args;
    EXPECT_EQ(json::json_value_to_text(*p.get("stats")), all_stats) << c.args;  // never filtered
  }
  // Every row of a status page has that status.
  const auto sent = page(R"({"limit":100,"status":"sent"})");
  for (const auto& order : sent.get("orders")->as_array())
    EXPECT_EQ(order.get("status")->as_string(), "sent");

  const std::string prefix = "ERR: Invalid parameter name: ";
  EXPECT_EQ(call_text("purchase_order_list_page", R"({"limit":5,"status":"Sent"})"),
            prefix + "PURCHASE_ORDER_STATUS_FILTER_INVALID");
  EXPECT_EQ(call_text("purchase_order_list_page", R"({"limit":5,"beforeUpdatedAt":"2026"})"),
            prefix + "Both purchase-order cursor fields are required");
  EXPECT_EQ(call_text("purchase_order_list_page", R"({"limit":5,"beforeId":""})"),
            prefix + "Both purchase-order cursor fields are required");
  sign_in("cat", "cashier");
  EXPECT_EQ(call_text("purchase_order_list_page", R"({"limit":5})").rfind("ERR: ", 0), 0u);
}

TEST_F(PurchaseOrderListPage, SearchMatchesWildcardsLiterally) {
  exec("UPDATE purchase_orders SET po_number='PO-50%-A' WHERE id='po-001'");
  exec("UPDATE purchase_orders SET po_number='PO-500-B' WHERE id='po-002'");
  exec("UPDATE purchase_orders SET supplier_name='axb' WHERE id='po-003'");
  exec("UPDATE purchase_orders SET supplier_name='a_b' WHERE id='po-004'");
  exec(R"(UPDATE purchase_orders SET supplier_name='back\slash' WHERE id='po-005')");
  struct Case {
    std::string search;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases = {
      {"50%", {"po-001"}},
      {" a_b ", {"po-004"}},
      {R"(k\\s)", {"po-005"}},
      {"AXB", {"po-003"}},
  };
  for (const auto& c : cases) {
    const auto p = page(R"({"limit":100,"search":")" + c.search + "\"}");
    EXPECT_EQ(ids_of(p), c.ids) << c.search;
    EXPECT_EQ(int_of(*p.get("total_matching")), static_cast<std::int64_t>(c.ids.size())) << c.search;
  }
  EXPECT_EQ(purchasing::po_search_pattern(R"(a\%_b)"), R"(%a\\\%\_b%)");
}

TEST_F(PurchaseOrderListPage, OneOrderAndItsReceipts) {
  const auto order = call_text("purchase_order_get", R"({"id":"po-007"})");
  EXPECT_EQ(order.rfind(R"({"id":"po-007","po_number":"PO-2026-000007",)", 0), 0u) << order;
  EXPECT_EQ(call_text("purchase_order_get", R"({"id":"po-999"})"), "ERR: Query returned no rows");

  exec("INSERT INTO grn (grn_number, po_id, supplier_id, supplier_name, received_at, received_by, notes, created_at) "
       "VALUES (1, 'po-007', NULL, 'Acme', '2026-02-01T10:00:00+00:00', 'ana', '', 'c1'), "
       "(2, 'po-007', 1, 'Acme', '2026-02-03T10:00:00+00:00', 'ana', NULL, 'c2'), "
       "(3, 'po-008', 1, 'Acme', '2026-02-02T10:00:00+00:00', 'ana', '', 'c3')");
  const auto receipts = json::parse_json_value_text(call_text("list_grns_for_po", R"({"poId":"po-007"})"));
  ASSERT_TRUE(receipts);
  ASSERT_EQ(receipts->as_array().size(), 2u);
  EXPECT_EQ(int_of(*receipts->as_array()[0].get("grn_number")), 2);
  EXPECT_TRUE(receipts->as_array()[0].get("notes")->is_null());
  EXPECT_TRUE(receipts->as_array()[1].get("supplier_id")->is_null());
  EXPECT_EQ(call_text("list_grns_for_po", R"({"poId":"po-none"})"), "[]");
}

}  // namespace
}  // namespace pos::test
