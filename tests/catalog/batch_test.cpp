// Product batches through their commands over a real store database.
#include <gtest/gtest.h>

#include "catalog/batch_records.hpp"
#include "catalog_test_support.hpp"

namespace pos::test {
namespace {

using Batches = CatalogTest;

TEST(BatchRecord, ReadsObjectAndArrayFormsAndRefusesWrongKinds) {
  auto array = json::from_value<catalog::ProductBatch>(
      *json::parse_json_value_text(R"([null,"B","L1","2027-01-01",2,null,null,null,null,null])"));
  ASSERT_TRUE(array) << array.error().message;
  EXPECT_EQ(array->quantity, 2.0);
  EXPECT_EQ(array->expiry_date, "2027-01-01");
  EXPECT_EQ(json::to_text(*array),
            R"({"id":null,"product_barcode":"B","batch_id":"L1","expiry_date":"2027-01-01","quantity":2.0,)"
            R"("received_date":null,"supplier_id":null,"notes":null,"created_at":null,"updated_at":null})");

  struct Case {
    const char* text;
    const char* failure;
  };
  for (const Case& c : {
           Case{R"({})", "missing field `product_barcode`"},
           Case{R"({"product_barcode":"B","quantity":1})", "missing field `batch_id`"},
           Case{R"({"product_barcode":"B","batch_id":"L"})", "missing field `quantity`"},
           Case{R"({"product_barcode":"B","batch_id":12,"quantity":1})", "invalid type: integer `12`, expected a string"},
           Case{R"({"product_barcode":"B","batch_id":"L","quantity":"2"})", "invalid type: string \"2\", expected f64"},
       }) {
    auto read = json::from_value<catalog::ProductBatch>(*json::parse_json_value_text(c.text));
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().message, c.failure) << c.text;
  }
}

TEST_F(Batches, UpsertMatchesByProductAndCodeAndReplacesTheFields) {
  insert_product("MILK", "Milk", 120, 40);
  sign_in("clerk", "cashier");
  EXPECT_EQ(call_text("upsert_product_batch", R"({"batch":{"product_barcode":"MILK","batch_id":"L1","quantity":10}})"),
            "ERR: Permission denied: inventory.adjust");

  sign_in("boss", "admin");
  EXPECT_EQ(call_text("upsert_product_batch", R"({"batch":{"product_barcode":"NONE","batch_id":"L1","quantity":1}})"),
            "ERR: Invalid parameter name: Product not found: NONE");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM product_batches"), 0);

  const std::string first = call_text(
      "upsert_product_batch",
      R"({"batch":{"id":99,"product_barcode":"MILK","batch_id":"L1","quantity":10,"expiry_date":"2025-06-01",)"
      R"("notes":"cold","created_at":"x","updated_at":"y"}})");
  dispatcher_->services().clock = [] { return kPinnedNow + std::chrono::hours(1); };
  const std::string second =
      call_text("upsert_product_batch", R"({"batch":{"product_barcode":"MILK","batch_id":"L1","quantity":4}})");
  EXPECT_EQ(first, second);
  EXPECT_NE(first, "99");

  // (call_text answers keys in byte order; the record's own order is checked above)
  EXPECT_EQ(call_text("list_product_batches", R"({"productBarcode":"MILK"})"),
            "[{\"batch_id\":\"L1\",\"created_at\":\"2026-03-01T10:00:00.250+00:00\",\"expiry_date\":null,\"id\":" +
                first +
                ",\"notes\":null,\"product_barcode\":\"MILK\",\"quantity\":4.0,\"received_date\":null,"
                "\"supplier_id\":null,\"updated_at\":\"2026-03-01T11:00:00.250+00:00\"}]");
  // Batches are not the product's count.
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'MILK'"), 40);

  EXPECT_EQ(call_text("upsert_product_batch",
                      R"({"batch":{"product_barcode":"MILK","batch_id":"L2","quantity":1,"supplier_id":4242}})"),
            "ERR: FOREIGN KEY constraint failed");
}

TEST_F(Batches, ListsUndatedFirstAcrossProductsAndEmptyForNone) {
  insert_product("A", "A", 100);
  insert_product("B", "B", 100);
  exec("INSERT INTO product_batches (product_barcode, batch_id, expiry_date, quantity) VALUES "
       "('A', 'late', '2027-01-01', 1), ('B', 'zero', '2026-05-01', 0), ('A', 'none', NULL, 1);");
  sign_in("clerk", "cashier");
  const std::string all = call_text("list_product_batches", "{}");
  const auto none_at = all.find("\"none\"");
  const auto zero_at = all.find("\"zero\"");
  const auto late_at = all.find("\"late\"");
  ASSERT_NE(late_at, std::string::npos) << all;
  EXPECT_LT(none_at, zero_at);
  EXPECT_LT(zero_at, late_at);
  EXPECT_EQ(call_text("list_product_batches", R"({"productBarcode":"C"})"), "[]");
  EXPECT_EQ(call_text("list_product_batches", R"({"productBarcode":null})"), all);
}

TEST_F(Batches, DecrementChecksOwnerQuantityAndSign) {
  insert_product("A", "Cheese", 900, 6);
  insert_product("B", "Other", 100);
  exec("INSERT INTO product_batches (id, product_barcode, batch_id, quantity) VALUES (5, 'A', 'L1', 2.5)");

  sign_in("clerk", "cashier");
  EXPECT_EQ(call_text("decrement_batch_quantity", R"({"productBarcode":"A","id":5,"qty":1})"),
            "ERR: Permission denied: inventory.adjust");

  sign_in("boss", "admin");
  struct Case {
    const char* body;
    const char* answer;
  };
  for (const Case& c : {
           Case{R"({"productBarcode":"A","id":5,"qty":3})",
                "ERR: Invalid parameter name: Insufficient batch quantity: have 2.5, need 3"},
           Case{R"({"productBarcode":"B","id":5,"qty":1})",
                "ERR: Invalid parameter name: Batch 5 belongs to product A, not B"},
           Case{R"({"productBarcode":"A","id":999,"qty":1})", "ERR: Invalid parameter name: Batch 999 not found"},
           Case{R"({"productBarcode":"A","id":5,"qty":0})",
                "ERR: Invalid parameter name: Quantity must be greater than zero"},
           Case{R"({"productBarcode":"A","id":5,"qty":-4})",
                "ERR: Invalid parameter name: Quantity must be greater than zero"},
       }) {
    EXPECT_EQ(call_text("decrement_batch_quantity", c.body), c.answer) << c.body;
  }
  EXPECT_EQ(scalar_int("SELECT CAST(quantity * 10 AS INTEGER) FROM product_batches WHERE id = 5"), 25);

  EXPECT_EQ(call_text("decrement_batch_quantity", R"({"productBarcode":"A","id":5,"qty":2.5})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM product_batches WHERE id = 5 AND quantity = 0"),
            1);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'A'"), 6);
}

TEST_F(Batches, DeleteClearsWasteLinksAndIgnoresUnknownIds) {
  insert_product("A", "Yoghurt", 80);
  exec("INSERT INTO product_batches (id, product_barcode, batch_id, quantity) VALUES (3, 'A', 'L1', 4);"
       "INSERT INTO waste_log (product_barcode, product_name, quantity, unit_cost_cents, total_cost_cents, reason, "
       "batch_internal_id) VALUES ('A', 'Yoghurt', 1, 50, 50, 'expired', 3);");
  sign_in("boss", "admin");
  EXPECT_EQ(call_text("delete_product_batch", R"({"id":404})"), "null");
  EXPECT_EQ(call_text("delete_product_batch", R"({"id":3})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM product_batches"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM waste_log WHERE batch_internal_id IS NULL"), 1);
}

}  // namespace
}  // namespace pos::test
