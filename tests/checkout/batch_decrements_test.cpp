// The batches a sale names must add up to what its batch-tracked lines sell,
// belong to the line's product, and hold the units taken.
#include <cmath>

#include <gtest/gtest.h>

#include "checkout/stock_stages.hpp"
#include "checkout/stock_test_support.hpp"
#include "json/json.hpp"

namespace pos::checkout {
namespace {

class BatchDecrements : public test::StockTest {
 protected:
  std::int64_t add_batch(const std::string& barcode, const std::string& label, double quantity) {
    auto g = guard();
    auto done = db::conn_execute(*g, "INSERT INTO product_batches (product_barcode, batch_id, quantity) VALUES (?1, ?2, ?3)",
                                 {barcode, label, quantity});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }
  double batch_quantity(std::int64_t id) {
    auto g = guard();
    return db::query_row(*g, "SELECT quantity FROM product_batches WHERE id = ?1", {id},
                         [](const db::Row& row) { return row.get_double(0); })
        .value_or(-1);
  }
};

TEST_F(BatchDecrements, MatchSoldQuantitiesAndTakeFromTheRows) {
  const auto syrup = add_product("SYRUP", 10);
  add_product("PILLS", 10);
  const auto lot_a = add_batch("SYRUP", "LOT-A", 5);
  const auto pills = add_batch("PILLS", "P-1", 5);
  const auto thin = add_batch("SYRUP", "LOT-T", 1.5);
  const std::string a = std::to_string(lot_a), t = std::to_string(thin);

  struct Case {
    std::vector<SaleItem> lines;
    std::optional<std::vector<BatchDecrement>> decrements;
    std::string failure;  // empty: passes
  };
  const auto sold = [&](std::int32_t qty, std::optional<std::string> batch) { return line(syrup, "SYRUP", qty, std::nullopt, batch); };
  for (const Case& c : {
           Case{{sold(2, std::nullopt), sold(1, "  ")}, std::nullopt, ""},
           Case{{sold(2, "LOT-A")}, std::nullopt, "Batch-tracked sale items require batch decrements"},
           Case{{sold(2, "LOT-A")}, {{{lot_a, 1.5, "SYRUP"}}},
                "Batch decrement quantity for SYRUP / LOT-A does not match sold quantity"},
           Case{{sold(2, "LOT-A")}, {{{lot_a, 2, "SYRUP"}, {pills, 1, "PILLS"}}},
                "Batch decrement for PILLS / P-1 has no matching sale item"},
           Case{{sold(2, "LOT-A")}, {{{pills, 2, "SYRUP"}}},
                "Invalid parameter name: Batch " + std::to_string(pills) + " belongs to product PILLS, not SYRUP"},
           Case{{sold(2, "LOT-A")}, {{{9999, 2, "SYRUP"}}}, "Invalid parameter name: Batch 9999 not found"},
           Case{{sold(2, "LOT-A")}, {{{lot_a, 0, "SYRUP"}}}, "Batch decrement quantity must be positive"},
           Case{{sold(2, "LOT-A")}, {{{lot_a, std::nan(""), "SYRUP"}}}, "Batch decrement quantity must be positive"},
           Case{{sold(2, "LOT-T")}, {{{thin, 2, "SYRUP"}}},
                "Invalid parameter name: Batch " + t + " was just sold by another cashier (available: 1.5, needed: "
                "2). Please rescan."},
       }) {
    SaleRequest request;
    request.items = c.lines;
    request.batch_decrements = c.decrements;
    EXPECT_EQ(in_sale([&](db::Connection& conn) { return apply_batch_decrements(conn, request); }), c.failure)
        << c.failure;
  }
  EXPECT_EQ(batch_quantity(lot_a), 5);  // every refusal left the rows alone

  // Three units of LOT-A over two lines, named by three decrements of the
  // one row. The product's own count is not touched.
  SaleRequest request;
  request.items = {line(syrup, "SYRUP", 1, std::nullopt, "LOT-A"), line(syrup, "SYRUP", 2, std::nullopt, "LOT-A")};
  request.batch_decrements = {{lot_a, 1.25, "SYRUP"}, {lot_a, 0.75, "SYRUP"}, {lot_a, 1, "SYRUP"}};
  EXPECT_EQ(in_sale([&](db::Connection& conn) { return apply_batch_decrements(conn, request); }), "");
  EXPECT_EQ(batch_quantity(lot_a), 2);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'SYRUP'"), 10);
}

TEST(BatchDecrementRecord, ReadsObjectsAndArrays) {
  const auto list = json::from_text<std::vector<BatchDecrement>>(
      R"([{"product_barcode":"B","qty":2,"batch_id":7,"extra":1},[8,1.5,"C"]])");
  ASSERT_TRUE(list) << list.error().message;
  EXPECT_EQ(*list, (std::vector<BatchDecrement>{{7, 2.0, "B"}, {8, 1.5, "C"}}));
  for (const auto& [text, failure] : {
           std::pair{R"({"batch_id":7,"qty":1})", "missing field `product_barcode`"},
           std::pair{R"([2.0,1,"B"])", "invalid type: floating point `2.0`, expected i64"},
           std::pair{R"([7,1])", "invalid length 2, expected struct BatchDecrement with 3 elements"},
           std::pair{R"("x")", "invalid type: string \"x\", expected struct BatchDecrement"},
       }) {
    const auto read = json::from_value<BatchDecrement>(*json::parse_json_value_text(text));
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error().message, failure) << text;
  }
}

}  // namespace
}  // namespace pos::checkout
