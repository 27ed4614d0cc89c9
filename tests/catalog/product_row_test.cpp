// The product record's three forms: JSON in, the row read back, JSON out.
#include <gtest/gtest.h>

#include "catalog/product_row.hpp"
#include "catalog_test_support.hpp"
#include "db/value_helpers.hpp"

namespace pos::test {
namespace {

TEST(ProductRecord, ReadsTheFormWithItsDefaultsAndRefusals) {
  auto p = json::from_value<catalog::Product>(
      *json::parse_json_value_text(R"({"barcode":"b","name":"n","price":2,"stock_quantity":1,"category":"c",)"
                                   R"("min_stock":5,"unknown":[1],"cost_price":null})"));
  ASSERT_TRUE(p) << p.error().message;
  EXPECT_EQ(p->product_type, "physical");
  EXPECT_EQ(p->price, 2.0);
  EXPECT_FALSE(p->cost_price);

  struct Case {
    const char* text;
    const char* failure;
  };
  for (const Case& c : {
           Case{R"({"barcode":"b","name":"n","stock_quantity":1,"category":"c","min_stock":5})", "missing field `price`"},
           Case{R"({"barcode":"b","name":"n","price":1,"stock_quantity":1.5,"category":"c","min_stock":5})",
                "invalid type: floating point `1.5`, expected i32"},
           Case{R"({"barcode":"b","name":"n","price":1,"stock_quantity":1,"category":"c","min_stock":5,)"
                R"("product_type":null})",
                "invalid type: null, expected a string"},
       }) {
    auto read = json::from_value<catalog::Product>(*json::parse_json_value_text(c.text));
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().message, c.failure) << c.text;
  }
}

TEST(ProductRecord, AmountsBecomeCentsHalfAwayFromZero) {
  struct Case {
    double amount;
    std::int64_t cents;
  };
  for (const Case& c : {Case{0.125, 13}, Case{2.675, 268}, Case{1.005, 100}, Case{-0.125, -13}, Case{0, 0},
                        Case{1e300, INT64_MAX}, Case{-1e300, INT64_MIN}, Case{std::nan(""), 0}})
    EXPECT_EQ(db::amount_to_cents(c.amount), c.cents) << c.amount;
}

class ProductRowTest : public CatalogTest {};

TEST_F(ProductRowTest, ReadsPricesFromCentsWithTheOlderRealColumnAsFallback) {
  exec("INSERT INTO products (barcode, name, price, price_cents, cost_price, cost_price_cents, stock_quantity, "
       "category, min_stock) VALUES ('a', 'A', 4.5, 0, NULL, NULL, 1, 'General', 5), "
       "('b', 'B', 0, 0, 1.25, NULL, 1, 'General', 5), ('c', 'C', 9.99, 1999, 2, 200, 1, 'General', 5)");
  insert_phone_registration("c");
  auto g = guard();
  auto rows = db::query_rows(*g, std::string(catalog::kProductSelectSql) + "FROM products ORDER BY barcode", {},
                             catalog::read_product_list_row);
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].price, 4.5);
  EXPECT_FALSE((*rows)[0].cost_price);
  EXPECT_EQ((*rows)[1].price, 0.0);
  EXPECT_EQ((*rows)[1].cost_price, 1.25);
  EXPECT_EQ((*rows)[2].price, 19.99);
  EXPECT_EQ((*rows)[2].cost_price, 2.0);
  EXPECT_EQ((*rows)[0].phone_linked, 0);
  EXPECT_EQ((*rows)[2].phone_linked, 1);

  const std::string text = catalog::write_product_json((*rows)[2]);
  EXPECT_EQ(text.rfind(R"({"id":3,"barcode":"c","name":"C","price":19.99,"cost_price":2.0,"stock_quantity":1,)", 0),
            0u)
      << text;
  EXPECT_NE(text.find(R"("product_type":"physical","requires_serial":1,"phone_linked":1})"), std::string::npos)
      << text;
  EXPECT_EQ(catalog::write_product_json(std::nullopt), "null");
}

TEST_F(ProductRowTest, AStoredRealStockFailsTheRead) {
  exec("INSERT INTO products (barcode, name, price, stock_quantity, category, min_stock) "
       "VALUES ('a', 'A', 1, 2.5, 'General', 5)");
  auto g = guard();
  auto rows = db::query_rows(*g, std::string(catalog::kProductSelectSql) + "FROM products", {},
                             catalog::read_product_list_row);
  EXPECT_FALSE(rows);
}

}  // namespace
}  // namespace pos::test
