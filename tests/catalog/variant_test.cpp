// Product variants and their sales ranking through their commands over a real
// store database; sales are seeded by plain SQL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalog/variant_performance_store.hpp"
#include "catalog/variant_records.hpp"
#include "catalog_test_support.hpp"

namespace pos::test {
namespace {

using Variants = CatalogTest;

std::string variant_body(const std::string& fields) {
  return R"({"variant":{"product_barcode":"SHIRT","name":"M","price_adjustment":2.5,"stock_quantity":3,)"
         R"("is_active":true)" +
         fields + "}}";
}

TEST(VariantRecord, ReadsRequiredFieldsInOrderAndWritesThirteenKeys) {
  auto read = json::from_value<catalog::ProductVariant>(*json::parse_json_value_text(
      R"({"product_barcode":"P","name":"M","price_adjustment":5,"stock_quantity":-3,"is_active":false,"x":1})"));
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->price_adjustment, 5.0);
  EXPECT_EQ(json::to_text(*read),
            R"({"id":null,"product_barcode":"P","name":"M","sku":null,"barcode":null,"price_adjustment":5.0,)"
            R"("stock_quantity":-3,"is_active":false,"size":null,"color":null,"image_url":null,"created_at":null,)"
            R"("updated_at":null})");

  struct Case {
    const char* text;
    const char* failure;
  };
  for (const Case& c : {
           Case{R"({"product_barcode":"P","price_adjustment":0,"is_active":true})", "missing field `name`"},
           Case{R"({"product_barcode":"P","name":"M","price_adjustment":0,"stock_quantity":1})",
                "missing field `is_active`"},
           Case{R"({"product_barcode":"P","name":"M","price_adjustment":"5","stock_quantity":1,"is_active":true})",
                "invalid type: string \"5\", expected f64"},
           Case{R"({"product_barcode":"P","name":"M","price_adjustment":0,"stock_quantity":2.5,"is_active":true})",
                "invalid type: floating point `2.5`, expected i32"},
       }) {
    auto refused = json::from_value<catalog::ProductVariant>(*json::parse_json_value_text(c.text));
    ASSERT_FALSE(refused) << c.text;
    EXPECT_EQ(refused.error().message, c.failure) << c.text;
  }
}

TEST_F(Variants, UpsertCreatesUpdatesAndGuardsBarcodes) {
  insert_product("SHIRT", "Shirt", 2000, 9);
  insert_product("CAP", "Cap", 800);
  sign_in("stock", "warehouse");
  EXPECT_EQ(call_text("upsert_product_variant", variant_body("")), "ERR: Permission denied: products.edit");

  sign_in("boss", "admin");
  auto created = json::parse_json_value_text(call_text("upsert_product_variant", variant_body(R"(,"barcode":"V-1","sku":"S-1")")));
  ASSERT_TRUE(created && created->is_object());
  const std::int64_t id = created->get("id")->get_i64().value();
  EXPECT_EQ(created->get("barcode")->as_string(), "V-1");
  EXPECT_FALSE(created->get("created_at")->is_null());

  // Blank barcodes are no barcode, so two of them do not collide.
  EXPECT_NE(call_text("upsert_product_variant", variant_body(R"(,"barcode":"  ")")).find(R"("barcode":null)"),
            std::string::npos);
  EXPECT_NE(call_text("upsert_product_variant", variant_body(R"(,"barcode":"")")).find(R"("barcode":null)"),
            std::string::npos);
  // A product's own barcode is free for a variant.
  EXPECT_NE(call_text("upsert_product_variant", variant_body(R"(,"barcode":"CAP")")).rfind("ERR", 0), 0u);

  struct Case {
    const char* what;
    std::string body;
    std::string answer;
  };
  const Case refusals[] = {
      {"taken barcode", variant_body(R"(,"barcode":"V-1")"),
       "ERR: Invalid parameter name: A variant with this barcode already exists"},
      {"taken sku", variant_body(R"(,"sku":"S-1")"), "ERR: UNIQUE constraint failed: product_variants.sku"},
      {"unknown product", R"({"variant":{"product_barcode":"NONE","name":"M","price_adjustment":0,"stock_quantity":0,)"
                          R"("is_active":true}})",
       "ERR: FOREIGN KEY constraint failed"},
      {"vanished id", variant_body(R"(,"id":4040)"), "ERR: Query returned no rows"},
  };
  for (const Case& c : refusals) EXPECT_EQ(call_text("upsert_product_variant", c.body), c.answer) << c.what;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM product_variants"), 4);

  // Keeping its own barcode passes; the product and creation time stay.
  exec("UPDATE product_variants SET created_at = '2026-01-01 00:00:00', updated_at = '2026-01-01 00:00:00'");
  auto updated = json::parse_json_value_text(call_text(
      "upsert_product_variant",
      R"({"variant":{"id":)" + std::to_string(id) +
          R"(,"product_barcode":"CAP","name":"L","barcode":"V-1","price_adjustment":-1,"stock_quantity":8,)"
          R"("is_active":false,"created_at":"x"}})"));
  ASSERT_TRUE(updated && updated->is_object());
  EXPECT_EQ(updated->get("product_barcode")->as_string(), "SHIRT");
  EXPECT_EQ(updated->get("name")->as_string(), "L");
  EXPECT_EQ(updated->get("sku")->is_null(), true);
  EXPECT_EQ(updated->get("created_at")->as_string(), "2026-01-01 00:00:00");
  EXPECT_NE(updated->get("updated_at")->as_string(), "2026-01-01 00:00:00");
  // Variant stock is its own count.
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'SHIRT'"), 9);
}

TEST_F(Variants, ListsNewestFirstAndFindsOnlyActiveByBarcode) {
  sign_in("clerk", "cashier");
  EXPECT_EQ(call_text("get_all_product_variants"), "[]");
  EXPECT_EQ(call_text("get_product_variants", R"({"productBarcode":"NONE"})"), "[]");

  insert_product("SHIRT", "Shirt", 2000);
  insert_product("CAP", "Cap", 800);
  exec("INSERT INTO product_variants (product_barcode, name, barcode, is_active, created_at) VALUES "
       "('SHIRT', 'old', 'B-OLD', 1, '2026-01-01 00:00:00'),"
       "('SHIRT', 'new', 'B-NEW', 0, '2026-02-01 00:00:00'),"
       "('CAP', 'cap', 'SHIRT', 1, '2026-01-15 00:00:00');");

  const std::string shirts = call_text("get_product_variants", R"({"productBarcode":"SHIRT"})");
  EXPECT_LT(shirts.find("\"new\""), shirts.find("\"old\"")) << shirts;
  EXPECT_EQ(shirts.find("\"cap\""), std::string::npos);
  const std::string all = call_text("get_all_product_variants");
  EXPECT_LT(all.find("\"new\""), all.find("\"cap\""));
  EXPECT_LT(all.find("\"cap\""), all.find("\"old\""));

  EXPECT_EQ(call_text("find_variant_by_barcode", R"({"barcode":"B-NEW"})"), "null");
  EXPECT_NE(call_text("find_variant_by_barcode", R"({"barcode":"B-OLD"})").find("\"is_active\":true"),
            std::string::npos);
  EXPECT_NE(call_text("find_variant_by_barcode", R"({"barcode":"SHIRT"})").find("\"name\":\"cap\""),
            std::string::npos);
  EXPECT_EQ(call_text("find_variant_by_barcode", R"({"barcode":"b-old"})"), "null");
}

TEST_F(Variants, DecrementAndDeleteTouchOnlyTheVariant) {
  insert_product("SHIRT", "Shirt", 2000, 9);
  exec("INSERT INTO product_variants (id, product_barcode, name, stock_quantity) VALUES (1, 'SHIRT', 'M', 3), "
       "(2, 'SHIRT', 'L', 1);"
       "INSERT INTO sales (id, device_id, total_amount, items_count) VALUES (1, 'till', 20, 1);"
       "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, "
       "variant_id) SELECT 1, id, 'SHIRT', 'Shirt', 1, 20, 20, 2 FROM products;");

  sign_in("clerk", "cashier");
  EXPECT_EQ(call_text("decrement_variant_stock", R"({"variantId":1,"qty":1})"),
            "ERR: Permission denied: inventory.adjust");
  EXPECT_EQ(call_text("delete_product_variant", R"({"id":1})"), "ERR: Permission denied: products.edit");

  sign_in("boss", "admin");
  EXPECT_EQ(call_text("decrement_variant_stock", R"({"variantId":1,"qty":5})"), "null");
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM product_variants WHERE id = 1"), -2);
  EXPECT_EQ(call_text("decrement_variant_stock", R"({"variantId":999,"qty":1})"),
            "ERR: Invalid parameter name: Variant 999 not found");
  for (const char* qty : {"0", "-4"})
    EXPECT_EQ(call_text("decrement_variant_stock", std::string(R"({"variantId":1,"qty":)") + qty + "}"),
              "ERR: Invalid parameter name: Quantity must be greater than zero");
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM product_variants WHERE id = 1"), -2);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products"), 9);

  EXPECT_EQ(call_text("delete_product_variant", R"({"id":999})"), "null");
  EXPECT_EQ(call_text("delete_product_variant", R"({"id":2})"), "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(call_text("delete_product_variant", R"({"id":1})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM product_variants"), 1);
  EXPECT_EQ(scalar_int("SELECT id FROM product_variants"), 2);
}

// Shirt M sold twice (one paid sale in January counted, one pending in
// February not), L sold in a sale without a payment status (an older line
// priced only in the real column) and in a paid sale at 0, XL never sold, and
// cap only in a pending sale.
class VariantPerformance : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    insert_product("SHIRT", "Shirt", 2000);
    insert_product("CAP", "Cap", 800);
    exec(R"sql(
      INSERT INTO product_variants (id, product_barcode, name, size, color, sku, stock_quantity) VALUES
        (1, 'SHIRT', 'M', 'M', 'Blue', 'SH-M', 4), (2, 'SHIRT', 'L', 'L', NULL, NULL, 2),
        (3, 'SHIRT', 'XL', 'XL', NULL, NULL, 6), (4, 'CAP', 'One', NULL, NULL, NULL, 1);
      INSERT INTO sales (id, timestamp, device_id, total_amount, items_count, payment_status) VALUES
        (1, '2026-01-10 09:00:00', 'till', 20, 1, 'paid'),
        (2, '2026-02-01 12:00:00', 'till', 15.5, 1, 'paid'),
        (3, '2026-02-05 10:00:00', 'till', 99, 2, 'pending'),
        (4, '2026-02-10 08:30:00', 'till', 0, 1, 'paid');
      UPDATE sales SET payment_status = NULL WHERE id = 2;
      INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal,
                              subtotal_cents, variant_id) VALUES
        (1, 1, 'SHIRT', 'Shirt', 2, 10, 20, 2000, 1),
        (2, 1, 'SHIRT', 'Shirt', 1, 15.5, 15.5, 0, 2),
        (3, 1, 'SHIRT', 'Shirt', 5, 10, 50, 5000, 1),
        (3, 2, 'CAP', 'Cap', 1, 49, 49, 4900, 4),
        (4, 1, 'SHIRT', 'Shirt', 1, 0, 0, 0, 2);
    )sql");
    sign_in("clerk", "cashier");
  }

  // "variant_id:qty_sold:revenue" of each listed row, in order.
  std::string ranking(const std::string& bounds, std::int64_t limit = 10) {
    auto answer = json::parse_json_value_text(
        call_text("get_variant_performance", "{" + bounds + R"("limit":)" + std::to_string(limit) + "}"));
    if (!answer || !answer->is_array()) return "not a list";
    std::string out;
    for (const auto& row : answer->as_array()) {
      if (!out.empty()) out += " ";
      out += std::to_string(row.get("variant_id")->get_i64().value()) + ":" +
             std::to_string(row.get("qty_sold")->get_i64().value()) + ":" + json::json_value_to_text(*row.get("revenue"));
    }
    return out;
  }
};

TEST_F(VariantPerformance, CountsOnlyPaidSalesAndListsUnsoldVariantsWithoutBounds) {
  // Equal revenues come in no fixed order.
  EXPECT_THAT(ranking(""), testing::AnyOf("1:2:20.0 2:2:15.5 3:0:0.0 4:0:0.0", "1:2:20.0 2:2:15.5 4:0:0.0 3:0:0.0"));

  auto rows = catalog::db_get_variant_performance(*db_, std::nullopt, std::nullopt, 4);
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 4u);
  EXPECT_EQ(json::to_text((*rows)[0]),
            R"({"variant_id":1,"product_id":1,"product_name":"Shirt","size":"M","color":"Blue","variant_sku":"SH-M",)"
            R"("qty_sold":2,"revenue":20.0,"last_sold_at":"2026-01-10 09:00:00","current_stock":4})");
  EXPECT_EQ((*rows)[1].last_sold_at, "2026-02-10 08:30:00");
  EXPECT_EQ((*rows)[3].last_sold_at, std::nullopt);
}

TEST_F(VariantPerformance, BoundsCompareAsTextAndListOnlySoldVariants) {
  struct Case {
    std::string bounds;
    std::string expected;
  };
  const Case cases[] = {
      {R"("startDate":"2026-02-01",)", "2:2:15.5"},
      {R"("startDate":"2026-02-02",)", "2:1:0.0"},
      {R"("endDate":"2026-02-10",)", "1:2:20.0 2:1:15.5"},
      {R"("endDate":"2026-02-10 08:30:00",)", "1:2:20.0 2:2:15.5"},
      {R"("startDate":"2026-01-01","endDate":"2026-01-31",)", "1:2:20.0"},
      {R"("endDate":"",)", ""},
      {R"("startDate":"","endDate":null,)", "1:2:20.0 2:2:15.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(ranking(c.bounds), c.expected) << c.bounds;
}

TEST_F(VariantPerformance, LimitAndGuards) {
  EXPECT_EQ(ranking("", 0), "");
  EXPECT_EQ(ranking("", 1), "1:2:20.0");
  EXPECT_EQ(ranking("", -1).size(), std::string("1:2:20.0 2:2:15.5 3:0:0.0 4:0:0.0").size());
  EXPECT_EQ(call_text("get_variant_performance", "{}"),
            "ERR: invalid args `limit` for command `get_variant_performance`: command get_variant_performance "
            "missing required key limit");
  session_.clear();
  EXPECT_EQ(call_text("get_variant_performance", R"({"limit":5})"), "ERR: Authentication required");
}

}  // namespace
}  // namespace pos::test
