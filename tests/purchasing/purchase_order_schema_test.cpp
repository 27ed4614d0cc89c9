// The purchase-order set-up on a real database: its tables, the opening cost
// layers of stocked products and the one-time import of older orders.
#include <gtest/gtest.h>

#include "history/rewind_common.hpp"
#include "history/shop_tables_fixture.hpp"
#include "json/json.hpp"
#include "purchasing/purchase_order_schema.hpp"

namespace pos::test {
namespace {

class PurchaseOrderSchema : public ShopDbTest {
 protected:
  void SetUp() override {
    ShopDbTest::SetUp();
    auto g = guard();
    exec(*g, R"sql(
INSERT INTO users(id,name) VALUES (1,'Amal'),(2,'Twin'),(3,'Twin');
INSERT INTO suppliers(id,name) VALUES (1,'Atlas'),(2,'Gone soon');
INSERT INTO products(barcode,cost_price,cost_price_cents,stock_quantity) VALUES
  ('P1',2.5,NULL,4),('P2',1,-5,3),('P3',1,100,0),('P4',NULL,120.0,2.5),('P5',NULL,NULL,0.5);
)sql");
  }

  std::string state(db::Connection& c) {
    return scalar_text(c, "SELECT status||'/'||imported_count||'/'||quarantined_count||'/'||"
                          "COALESCE(source_hash,'<null>')||'/'||COALESCE(last_error,'<null>') "
                          "FROM purchase_order_migration_state WHERE migration_id='purchase-orders-v81'");
  }
};

TEST_F(PurchaseOrderSchema, OpensOneCostLayerPerStockedProductOnce) {
  auto g = guard();
  for (int run = 0; run < 2; ++run) {
    auto done = purchasing::migrate_purchase_orders(*g);
    ASSERT_TRUE(done) << done.error().message;
  }
  EXPECT_EQ(scalar_text(*g, "SELECT group_concat(id||'/'||unit_cost_cents||'/'||quantity_received||'/'||"
                            "quantity_remaining||'/'||source_kind||'/'||source_id||'/'||COALESCE(source_line_id,'-'), ',') "
                            "FROM (SELECT * FROM inventory_cost_layers ORDER BY id)"),
            // A weighed product's real stock opens a layer of its whole units; below one unit, none.
            "opening:P1/250/4/4/opening/schema-v81/-,opening:P2/0/3/3/opening/schema-v81/-,"
            "opening:P4/120/2/2/opening/schema-v81/-");
  EXPECT_EQ(scalar_text(*g, "SELECT id||'/'||movement_type||'/'||quantity||'/'||reference_type||'/'||reference_id "
                            "FROM inventory_layer_movements WHERE layer_id='opening:P1'"),
            "movement:opening:P1/opening/4/migration/schema-v81");
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM inventory_layer_movements"), 3);
  for (const char* table : {"purchase_orders", "purchase_order_lines", "purchase_order_sequences",
                            "purchase_order_operations", "purchase_order_migration_state",
                            "purchase_order_migration_quarantine"})
    EXPECT_EQ(scalar_int(*g, std::string("SELECT COUNT(*) FROM sqlite_master WHERE name='") + table + "'"), 1) << table;
  EXPECT_EQ(state(*g), "complete/0/0/<null>/<null>");
}

TEST_F(PurchaseOrderSchema, ImportsOlderOrdersAndQuarantinesBadOnesOnce) {
  auto g = guard();
  ASSERT_TRUE(purchasing::migrate_purchase_orders(*g));
  // Let the import run again, with a line the table refuses after its order row was written.
  exec(*g, R"sql(
DELETE FROM purchase_order_migration_state;
INSERT INTO products(barcode) VALUES ('BAD');
CREATE TRIGGER refuse_bad BEFORE INSERT ON purchase_order_lines WHEN NEW.product_barcode='BAD'
  BEGIN SELECT RAISE(ABORT, 'line refused'); END;
DELETE FROM suppliers WHERE id=2;
)sql");
  const std::string document = R"([
    {"id":"po-a","po_number":"A-1","supplier_id":1,"status":"sent","created_by":"Amal","tax_amount":-5,
     "items":[{"product_barcode":"P1","quantity_ordered":3,"unit_cost":0.125,"quantity_received":2.5}]},
    {"supplier_id":1,"items":[{"product_barcode":"P2","quantity_ordered":10,"quantity_received":12}]},
    {"supplier_id":1,"created_by":"Twin","items":[{"product_barcode":"P1","quantity_ordered":1,"unit_cost":-3},
                                                  {"product_barcode":"P2","quantity_ordered":2,"product_name":""}]},
    {"supplier_id":1,"created_by":"Twin","items":[{"product_barcode":"P1","quantity_ordered":1,"unit_cost":-3},
                                                  {"product_barcode":"P2","quantity_ordered":2,"product_name":""}]},
    {"supplier_id":1,"status":"Sent","items":[{"product_barcode":"P1","quantity_ordered":1}]},
    {"supplier_id":2,"items":[{"product_barcode":"P1","quantity_ordered":1}]},
    {"id":"po-partial","supplier_id":1,"items":[{"product_barcode":"P1","quantity_ordered":1},
                                                {"product_barcode":"BAD","quantity_ordered":1}]},
    {"supplier_id":1,"items":[]},
    7
  ])";
  set_setting(*g, "pos_purchase_orders", document);
  auto done = purchasing::migrate_purchase_orders(*g);
  ASSERT_TRUE(done) << done.error().message;

  EXPECT_EQ(scalar_text(*g, "SELECT po_number||'/'||status||'/'||subtotal_cents||'/'||tax_amount_cents||'/'||"
                            "total_amount_cents||'/'||created_by_user_id||'/'||created_at FROM purchase_orders WHERE id='po-a'"),
            "A-1/sent/39/0/39/1/1970-01-01T00:00:00Z");
  EXPECT_EQ(scalar_text(*g, "SELECT id||'/'||unit_cost_cents||'/'||quantity_received FROM purchase_order_lines "
                            "WHERE purchase_order_id='po-a'"),
            "po-a:line:1/13/0");

  auto generated = scalar_text(*g, "SELECT id FROM purchase_orders WHERE po_number='PO-LEGACY-000003'");
  EXPECT_EQ(generated.substr(0, 10), "po-legacy-");
  EXPECT_EQ(generated.size(), 34u);
  EXPECT_EQ(scalar_text(*g, "SELECT status||'/'||COALESCE(created_by_user_id,'-')||'/'||created_by_name FROM purchase_orders "
                            "WHERE id='" + generated + "'"),
            "draft/-/Twin");
  EXPECT_EQ(scalar_text(*g, "SELECT group_concat(id||'/'||product_name||'/'||unit_cost_cents, ',') FROM "
                            "(SELECT * FROM purchase_order_lines WHERE purchase_order_id='" + generated + "' ORDER BY line_no)"),
            generated + ":line:1/P1/0," + generated + ":line:2//0");
  // The identical fourth element has the same generated id: skipped, neither imported nor quarantined;
  // the order whose line was refused leaves no row behind.
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM purchase_orders"), 2);

  auto quarantined = [&] {
    return scalar_text(*g, "SELECT group_concat(source_index||'|'||error_code||'|'||error_message, char(10)) FROM "
                           "(SELECT * FROM purchase_order_migration_quarantine ORDER BY source_index)");
  };
  const std::string expected =
      "1|INVALID_LEGACY_RECORD|Invalid parameter name: quantity_received is outside the ordered quantity\n"
      "4|INVALID_LEGACY_RECORD|Invalid parameter name: Invalid legacy status\n"
      "5|INVALID_LEGACY_RECORD|Invalid parameter name: Legacy supplier no longer exists\n"
      "6|INVALID_LEGACY_RECORD|line refused\n"
      "7|INVALID_LEGACY_RECORD|Invalid parameter name: items are required\n"
      "8|INVALID_LEGACY_RECORD|Invalid parameter name: Legacy purchase order is not an object";
  EXPECT_EQ(quarantined(), expected);
  auto expected_state = "needs_attention/2/6/" + pos::sha256_hex(document) +
                        "/6 legacy purchase order record(s) require review";
  EXPECT_EQ(state(*g), expected_state);

  // "needs_attention" lets the import run again: nothing is added twice.
  ASSERT_TRUE(purchasing::migrate_purchase_orders(*g));
  EXPECT_EQ(quarantined(), expected);
  EXPECT_EQ(state(*g), expected_state);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM purchase_orders"), 2);
}

TEST_F(PurchaseOrderSchema, AWholeDocumentThatIsNoArrayIsKeptAsOneRow) {
  struct Case {
    const char* document;
    const char* quarantine;  // code|raw_json, or "" for none
    const char* status;
  };
  auto g = guard();
  for (const auto& c : {Case{"[]", "", "complete/0/0"}, Case{"{}", "LEGACY_DOCUMENT_NOT_ARRAY|{}", "needs_attention/0/1"},
                        Case{"nope", R"(LEGACY_JSON_INVALID|{"raw":"nope"})", "needs_attention/0/1"}}) {
    SCOPED_TRACE(c.document);
    if (scalar_int(*g, "SELECT COUNT(*) FROM sqlite_master WHERE name='purchase_order_migration_state'") == 1)
      exec(*g, "DELETE FROM purchase_order_migration_state; DELETE FROM purchase_order_migration_quarantine;");
    set_setting(*g, "pos_purchase_orders", c.document);
    ASSERT_TRUE(purchasing::migrate_purchase_orders(*g));
    EXPECT_EQ(scalar_text(*g, "SELECT COALESCE(group_concat(error_code||'|'||raw_json),'') FROM "
                              "purchase_order_migration_quarantine WHERE source_index IS NULL"),
              c.quarantine);
    EXPECT_EQ(scalar_text(*g, "SELECT status||'/'||imported_count||'/'||quarantined_count||'/'||source_hash "
                              "FROM purchase_order_migration_state"),
              std::string(c.status) + "/" + pos::sha256_hex(c.document));
  }
}

TEST(PurchaseOrderValues, LegacyMoneyAndRequestHashes) {
  struct Case {
    const char* json;
    std::optional<std::int64_t> cents;
  };
  for (const auto& c : {Case{"0.125", 13}, Case{"-0.125", -13}, Case{"12", 1200}, Case{"1e300", INT64_MAX},
                        Case{"-1e300", INT64_MIN}, Case{"\"5\"", std::nullopt}, Case{"null", std::nullopt}}) {
    auto value = json::parse_json_value_text(c.json);
    ASSERT_TRUE(value) << c.json;
    EXPECT_EQ(purchasing::legacy_money_cents(*value), c.cents) << c.json;
  }
  auto ab = json::parse_json_value_text(R"({"b":1,"a":2})");
  auto ba = json::parse_json_value_text(R"({"a":2,"b":1})");
  ASSERT_TRUE(ab && ba);
  EXPECT_EQ(purchasing::po_request_hash(*ab), purchasing::po_request_hash(*ba));
  EXPECT_EQ(purchasing::po_request_hash(*ab), pos::sha256_hex(R"({"a":2,"b":1})"));
}

}  // namespace
}  // namespace pos::test
