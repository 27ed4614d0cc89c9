// Stock counts and cost prices through their commands, and the checkout's two
// sale-line totals over a real store database.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "catalog/stock_store.hpp"
#include "catalog_test_support.hpp"

namespace pos::test {
namespace {

using StockLevels = CatalogTest;
using CostPrice = CatalogTest;
using SaleLineTotals = CatalogTest;

TEST_F(StockLevels, SetsTheCountAfterItsGuardsAndLeavesBatchesAndVariantsAlone) {
  insert_product("A1", "Shirt", 1000, 7);
  exec("INSERT INTO product_variants (product_barcode, name, stock_quantity) VALUES ('A1', 'M', 4);"
       "INSERT INTO product_batches (product_barcode, batch_id, quantity) VALUES ('A1', 'L1', 2.5);");

  sign_in("clerk", "cashier");
  EXPECT_EQ(call_text("update_product_stock", R"({"barcode":"A1","newStock":-1})"),
            "ERR: Permission denied: inventory.adjust");

  sign_in("boss", "admin");
  EXPECT_EQ(call_text("update_product_stock", R"({"barcode":"A1","newStock":-1})"),
            "ERR: Invalid parameter name: Stock quantity cannot be negative");
  EXPECT_EQ(call_text("update_product_stock", R"({"barcode":"nope","newStock":3})"),
            "ERR: Invalid parameter name: Product 'nope' not found");
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'A1'"), 7);

  EXPECT_EQ(call_text("update_product_stock", R"({"barcode":"A1","newStock":12})"), "null");
  EXPECT_EQ(call_text("increment_product_stock", R"({"barcode":"A1","delta":-2})"), "10");
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'A1'"), 10);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM product_variants"), 4);
  EXPECT_EQ(scalar_int("SELECT CAST(quantity * 10 AS INTEGER) FROM product_batches"), 25);
}

TEST_F(StockLevels, IncrementEmptiesInsteadOfGoingNegativeAndHoldsAtTheTop) {
  sign_in("boss", "admin");
  insert_product("A1", "Soap", 150, 3);
  EXPECT_EQ(call_text("increment_product_stock", R"({"barcode":"A1","delta":-10})"), "0");
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'A1'"), 0);

  exec("UPDATE products SET stock_quantity = 2147483000 WHERE barcode = 'A1'");
  EXPECT_EQ(call_text("increment_product_stock", R"({"barcode":"A1","delta":1000})"), "2147483647");

  EXPECT_EQ(call_text("increment_product_stock", R"({"barcode":"nope","delta":1})"), "ERR: Product 'nope' not found");
}

TEST_F(StockLevels, RegisteredHandsetCountsStayZeroOrOne) {
  sign_in("boss", "admin");
  insert_product("PH1", "Phone", 90000, 1);
  insert_phone_registration("PH1");
  const std::string too_many =
      "ERR: 'PH1' is a registered handset: one IMEI identifies exactly one physical device, so its on-hand quantity "
      "can only be 0 or 1 (asked for 2). Register the other units as their own handsets in the phone register.";

  EXPECT_EQ(call_text("update_product_stock", R"({"barcode":"PH1","newStock":1})"), "null");
  EXPECT_EQ(call_text("update_product_stock", R"({"barcode":"PH1","newStock":2})"), too_many);
  EXPECT_EQ(call_text("increment_product_stock", R"({"barcode":"PH1","delta":1})"), too_many);
  EXPECT_EQ(call_text("update_product_stock", R"({"barcode":"PH1","newStock":0})").rfind(
                "ERR: 'PH1' is a registered handset the phone register still holds.", 0),
            0u);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'PH1'"), 1);

  // A relative change that empties the shelf is not a count set by hand.
  EXPECT_EQ(call_text("increment_product_stock", R"({"barcode":"PH1","delta":-1})"), "0");
}

TEST_F(CostPrice, KeepsBothColumnsAndAppendsHistoryOnlyForRealChanges) {
  insert_product("C1", "Flour", 500);
  sign_in("stock", "warehouse");
  EXPECT_EQ(call_text("update_product_cost_price", R"({"barcode":"C1","costPrice":3})"),
            "ERR: Permission denied: products.cost");

  sign_in("boss", "admin");
  EXPECT_EQ(call_text("update_product_cost_price", R"({"barcode":"C1","costPrice":12.345})"), "null");
  EXPECT_EQ(scalar_int("SELECT cost_price_cents FROM products WHERE barcode = 'C1'"), 1235);
  EXPECT_EQ(scalar_int("SELECT cost_price = 12.345 FROM products WHERE barcode = 'C1'"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM cost_price_history WHERE product_barcode = 'C1' AND old_cost IS NULL "
                       "AND new_cost = 12.345 AND source = 'manual'"),
            1);

  call_text("update_product_cost_price", R"({"barcode":"C1","costPrice":12.345})");
  call_text("update_product_cost_price", R"({"barcode":"C1","costPrice":12.34505})");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM cost_price_history"), 1);

  EXPECT_EQ(call_text("update_product_cost_price", R"({"barcode":"C1","costPrice":11})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM cost_price_history WHERE old_cost = 12.34505 AND new_cost = 11"), 1);
  EXPECT_EQ(scalar_int("SELECT cost_price_cents FROM products WHERE barcode = 'C1'"), 1100);
}

TEST_F(CostPrice, UnknownBarcodeIsRefusedAndLeavesNoHistory) {
  sign_in("boss", "admin");
  EXPECT_EQ(call_text("update_product_cost_price", R"({"barcode":"ghost","costPrice":4.5})"),
            "ERR: Invalid parameter name: Product 'ghost' not found");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM cost_price_history"), 0);
}

// The checkout's sale line has these members; the totals take any such list.
struct Line {
  std::int64_t product_id = 0;
  std::optional<std::int64_t> variant_id;
  std::int32_t quantity = 0;
  double unit_price = 0.0;
};

TEST_F(SaleLineTotals, CatalogueValueAndPriceReduction) {
  const auto shirt = insert_product("S1", "Shirt", 2000);
  const auto mug = insert_product("M1", "Mug", 500);
  const auto old = insert_product("O1", "Old row", 0);
  exec("UPDATE products SET price = 9.99, price_cents = 0 WHERE barcode = 'O1';"
       "INSERT INTO product_variants (id, product_barcode, name, price_adjustment) VALUES (7, 'S1', 'XL', 2.5);");

  struct Case {
    const char* what;
    std::vector<Line> lines;
    catalog::CatalogTotals expected;
  };
  const Case cases[] = {
      {"empty sale", {}, {0, 0}},
      {"negative quantity counts as 0", {{shirt, std::nullopt, -2, 15.0}}, {0, 0}},
      {"discounted line", {{shirt, std::nullopt, 2, 15.0}}, {4000, 1000}},
      {"charged above catalogue", {{mug, std::nullopt, 1, 6.0}}, {500, -100}},
      {"variant adjustment", {{shirt, 7, 1, 22.5}}, {2250, 0}},
      {"variant of another product", {{mug, 7, 1, 5.0}}, {500, 0}},
      {"older row priced only in real", {{old, std::nullopt, 1, 9.99}}, {999, 0}},
      {"unknown product", {{9999, std::nullopt, 3, 1.0}}, {300, 0}},
      {"negative charge counts as 0", {{mug, std::nullopt, 1, -3.0}}, {500, 500}},
  };
  for (const Case& c : cases) {
    auto totals = catalog::get_catalog_unit_price_cents(*db_, c.lines);
    ASSERT_TRUE(totals) << c.what << ": " << totals.error().message;
    EXPECT_EQ(*totals, c.expected) << c.what;
  }

  // Saturates instead of wrapping.
  exec("UPDATE products SET price_cents = 9223372036854775807 WHERE barcode = 'M1'");
  auto huge = catalog::get_catalog_unit_price_cents(
      *db_, std::vector<Line>{{mug, std::nullopt, 2, 1.0}, {mug, std::nullopt, 2, 1.0}});
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->catalog_total_cents, std::numeric_limits<std::int64_t>::max());
}

TEST_F(SaleLineTotals, CostAndBelowCostAmount) {
  const auto flour = insert_product("F1", "Flour", 500);
  const auto none = insert_product("N1", "No cost", 500);
  const auto old = insert_product("O1", "Old cost", 500);
  exec("UPDATE products SET cost_price = 3.0, cost_price_cents = 300 WHERE barcode = 'F1';"
       "UPDATE products SET cost_price = 2.5, cost_price_cents = NULL WHERE barcode = 'O1';");

  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::int64_t discount;
    catalog::CostTotals expected;
  };
  const Case cases[] = {
      {"empty sale", {}, 0, {0, 0}},
      {"profitable", {{flour, std::nullopt, 2, 5.0}}, 0, {600, -400}},
      {"no cost set", {{none, std::nullopt, 4, 5.0}}, 0, {0, -2000}},
      {"older row costed only in real", {{old, std::nullopt, 2, 2.0}}, 0, {500, 100}},
      {"discount above revenue", {{flour, std::nullopt, 1, 5.0}}, 800, {300, 600}},
      {"negative discount counts as 0", {{flour, std::nullopt, 1, 5.0}}, -800, {300, -200}},
      {"given away", {{flour, std::nullopt, 2, 0.0}}, 0, {600, 600}},
      {"unknown product", {{4242, std::nullopt, 1, 5.0}}, 0, {0, -500}},
  };
  for (const Case& c : cases) {
    auto totals = catalog::get_product_cost_cents(*db_, c.lines, c.discount);
    ASSERT_TRUE(totals) << c.what << ": " << totals.error().message;
    EXPECT_EQ(*totals, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace pos::test
