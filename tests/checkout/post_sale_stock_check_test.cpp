// The stock check after a sale: which products are reported, and how.
#include <gtest/gtest.h>

#include "checkout/post_sale_stock_check.hpp"
#include "stock_test_support.hpp"

namespace pos::checkout {
namespace {

class PostSaleStockCheck : public test::StockTest {
 protected:
  std::vector<std::string> check(const std::vector<SaleItem>& lines) {
    std::vector<std::string> raised;
    check_stock_after_sale(*db_, 1, lines, [&](std::string_view type, const json::Value& event) {
      raised.push_back(std::string(type) + " " + json::json_value_to_text(event));
    });
    return raised;
  }
};

TEST_F(PostSaleStockCheck, EachLineIsWeighedAgainstItsMinimum) {
  struct Case {
    std::int64_t stock, min_stock;
    std::string raised;
  };
  for (const auto& c : std::vector<Case>{
           {0, 5, R"(stock.out {"barcode":"B","product":"Name B"})"},
           {-2, 5, R"(stock.out {"barcode":"B","product":"Name B"})"},
           {0, 0, R"(stock.out {"barcode":"B","product":"Name B"})"},
           {3, 5, R"(stock.low {"barcode":"B","min_stock":5,"product":"Name B","remaining":3})"},
           {5, 5, R"(stock.low {"barcode":"B","min_stock":5,"product":"Name B","remaining":5})"},
           {6, 5, ""},
       }) {
    exec("DELETE FROM products");
    const auto id = add_product("B", c.stock);
    exec("UPDATE products SET min_stock = " + std::to_string(c.min_stock));
    const auto raised = check({line(id, "B", 1)});
    EXPECT_EQ(raised, c.raised.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.raised})
        << c.stock << "/" << c.min_stock;
  }
}

TEST_F(PostSaleStockCheck, UnreadableLinesAreSkippedAndRepeatsAreRaisedAgain) {
  const auto gone = add_product("G", 0);
  exec("DELETE FROM products WHERE id = " + std::to_string(gone));
  const auto low = add_product("L", 1);
  EXPECT_EQ(check({line(gone, "G", 1), line(low, "L", 1), line(low, "L", 1)}),
            (std::vector<std::string>{R"(stock.low {"barcode":"L","min_stock":5,"product":"Name L","remaining":1})",
                                      R"(stock.low {"barcode":"L","min_stock":5,"product":"Name L","remaining":1})"}));
  EXPECT_TRUE(check({}).empty());
}

}  // namespace
}  // namespace pos::checkout
