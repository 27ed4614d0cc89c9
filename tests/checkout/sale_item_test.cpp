// The sale line as the screen sends it: required fields in their order, the
// trailing optional ones that an array may leave off.
#include <gtest/gtest.h>

#include "checkout/sale_item.hpp"
#include "checkout/sale_store.hpp"

namespace pos::checkout {
namespace {

TEST(SaleItemRecord, ReadsObjectsAndArraysWithTheirRefusals) {
  struct Case {
    const char* text;
    const char* failure;  // null: reads
  };
  for (const Case& c : {
           Case{R"({"product_id":1,"barcode":"b","product_name":"n","quantity":1,"unit_price":1,"subtotal":1})",
                "missing field `sale_id`"},
           Case{R"({"sale_id":0,"product_id":1,"barcode":"b","product_name":"n","quantity":2.0,"unit_price":1,)"
                R"("subtotal":1})",
                "invalid type: floating point `2.0`, expected i32"},
           Case{R"({"sale_id":0,"product_id":1,"barcode":"b","product_name":"n","quantity":3000000000,)"
                R"("unit_price":1,"subtotal":1})",
                "invalid value: integer `3000000000`, expected i32"},
           Case{R"({"sale_id":0,"product_id":1,"barcode":"b","product_name":"n","quantity":1,"unit_price":1,)"
                R"("subtotal":1,"serials":["A1",2]})",
                "invalid type: integer `2`, expected a string"},
           Case{R"({"sale_id":0,"product_id":1,"barcode":"b","product_name":"n","quantity":-1,"unit_price":12,)"
                R"("subtotal":1,"serials":[],"mutuelle_coverage_percent":70})",
                nullptr},
           Case{R"([null,0,1,"b","n",1,1.5,1.5])", nullptr},
           Case{R"([null,0,1,"b","n",1,1.5])", "invalid length 7, expected struct SaleItem with 21 elements"},
       }) {
    auto read = json::from_value<SaleItem>(*json::parse_json_value_text(c.text));
    if (c.failure == nullptr) {
      EXPECT_TRUE(read) << c.text << ": " << read.error().message;
    } else {
      ASSERT_FALSE(read) << c.text;
      EXPECT_EQ(read.error().message, c.failure) << c.text;
    }
  }
}

TEST(SaleItemRecord, WritesAllTwentyOneKeysInOrder) {
  SaleItem item;
  item.barcode = "b";
  item.serials = std::vector<std::string>{};
  EXPECT_EQ(json::to_text(item),
            R"({"id":null,"sale_id":0,"product_id":0,"barcode":"b","product_name":"","quantity":0,"unit_price":0.0,)"
            R"("subtotal":0.0,"imei":null,"serial_number":null,"warranty_months":null,"condition_snapshot":null,)"
            R"("phone_registration_id":null,"serials":[],"variant_id":null,"variant_size":null,"variant_color":null,)"
            R"("batch_id":null,"dispensed_by":null,"device_status":null,"mutuelle_coverage_percent":null})");
}

TEST(SaleItemRecord, SerialsAreKeptAsACompactJsonList) {
  EXPECT_EQ(join_list_to_text({}), std::nullopt);
  EXPECT_EQ(join_list_to_text({"SN 1", "a\"b\\c", "tab\there", "é"}),
            std::optional<std::string>(R"(["SN 1","a\"b\\c","tab\there","é"])"));
}

}  // namespace
}  // namespace pos::checkout
