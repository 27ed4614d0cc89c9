// The one-time import of older purchase orders on a full store database: the
// state a fresh file starts with, refusals the older tests leave out, and an
// imported order received like any other.
#include <gtest/gtest.h>

#include <string>

#include "purchasing/purchase_order_legacy_import.hpp"
#include "purchasing/purchasing_test_support.hpp"

namespace pos::test {
namespace {

class LegacyImport : public PurchasingTest {
 protected:
  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, [](const db::Row& row) -> Result<std::string> {
      return TRY(row.get_optional_text(0)).value_or("<null>");
    });
    return value ? *value : "ERR: " + value.error().message;
  }
  std::string state() {
    return text("SELECT status||'/'||imported_count||'/'||quarantined_count||'/'||COALESCE(source_hash,'<null>')||'/'||"
                "COALESCE(last_error,'<null>') FROM purchase_order_migration_state WHERE migration_id='purchase-orders-v81'");
  }
  void import_document(const std::string& document) {
    exec("DELETE FROM purchase_order_migration_state");
    {
      auto g = guard();
      auto set = db::conn_execute(*g, "INSERT OR REPLACE INTO settings (key, value) VALUES ('pos_purchase_orders', ?1)",
                                  {document});
      ASSERT_TRUE(set) << set.error().message;
      auto done = purchasing::import_legacy_purchase_orders(*g);
      ASSERT_TRUE(done) << done.error().message;
    }
  }
};

TEST_F(LegacyImport, RefusedElementsAreSetAsideAndTheRestIsReceivable) {
  // A new file had nothing to import.
  EXPECT_EQ(state(), "complete/0/0/<null>/<null>");

  sign_in("Mona", "admin");
  add_supplier("Atlas");
  add_product("P1", "Pens", 2, 300, 100);
  add_product("P2", "Pads", 0, 300, 100);
  import_document(R"([
    {"id":"old-1","po_number":"L-1","supplier_id":1,"status":"sent","supplier_name":"Atlas",
     "items":[{"product_barcode":"P1","quantity_ordered":4,"unit_cost":1.5,"quantity_received":1},
              {"product_barcode":"P2","quantity_ordered":2,"unit_cost":2}]},
    {"id":"old-2","po_number":"L-1","supplier_id":1,"items":[{"product_barcode":"P1","quantity_ordered":1}]},
    {"supplier_id":"1","items":[{"product_barcode":"P1","quantity_ordered":1}]},
    {"supplier_id":18446744073709551615,"items":[{"product_barcode":"P1","quantity_ordered":1}]},
    {"supplier_id":1,"items":[{"product_barcode":"P1","quantity_ordered":1},{"product_barcode":"P1","quantity_ordered":2}]},
    {"supplier_id":1,"items":[{"product_barcode":"P1","quantity_ordered":1.5}]},
    {"supplier_id":1,"items":[{"product_barcode":"  ","quantity_ordered":1}]},
    {"supplier_id":1,"items":[{"product_barcode":"NOPE","quantity_ordered":1}]},
    {"supplier_id":1,"items":[{"product_barcode":"P1","quantity_ordered":9223372036854775807,"unit_cost":1}]}
  ])");
  EXPECT_EQ(text("SELECT group_concat(source_index||'|'||error_message, char(10)) FROM "
                 "(SELECT * FROM purchase_order_migration_quarantine ORDER BY source_index)"),
            "1|UNIQUE constraint failed: purchase_orders.po_number\n"
            "2|Invalid parameter name: supplier_id is required\n"
            "3|Invalid parameter name: supplier_id is required\n"
            "4|Invalid parameter name: Duplicate product barcode in legacy order: P1\n"
            "5|Invalid parameter name: quantity_ordered must be positive\n"
            "6|Invalid parameter name: product_barcode is required\n"
            "7|Invalid parameter name: Product not found: NOPE\n"
            "8|Invalid parameter name: Legacy line total overflow");
  EXPECT_EQ(state().substr(0, 20), "needs_attention/1/8/");
  // The import moves no stock and opens no layer.
  EXPECT_EQ(text("SELECT group_concat(stock_quantity, ',') FROM products ORDER BY barcode"), "2,0");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_cost_layers WHERE product_barcode IN ('P1','P2') "
                       "AND source_kind <> 'opening'"),
            0);

  // The imported order is received like one made here.
  const auto answer = call_text("purchase_order_receive",
                                R"({"idempotencyKey":"k","input":{"purchase_order_id":"old-1","expected_version":1,)"
                                R"("lines":[{"line_id":"old-1:line:1","received_qty":3},)"
                                R"({"line_id":"old-1:line:2","received_qty":2}]}})");
  EXPECT_NE(answer.find(R"("status":"received")"), std::string::npos) << answer;
  // 2 at 100 and 3 at 150: (200 + 450 + 2) / 5.
  EXPECT_EQ(text("SELECT group_concat(stock_quantity||'@'||cost_price_cents, ',') FROM products ORDER BY barcode"),
            "5@130,2@200");
}

}  // namespace
}  // namespace pos::test
