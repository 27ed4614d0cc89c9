// The stock leaving with a sale, on a real store database inside the sale's
// transaction: reserved units are never sold, a variant line touches only
// the variant, vouchers go out lowest code first.
#include <gtest/gtest.h>

#include "checkout/stock_stages.hpp"
#include "checkout/stock_test_support.hpp"

namespace pos::checkout {
namespace {

class StockStages : public test::StockTest {};

TEST_F(StockStages, PreCheckWeighsEachLineAgainstStockLessReserved) {
  const auto held = add_product("HELD", 5, 3);
  const auto shirt = add_product("SHIRT", 0);
  const auto other = add_product("OTHER", 0);
  const auto red = add_variant("SHIRT", 4, 1);
  const auto retired = add_variant("SHIRT", 9, 0, false);
  const auto foreign = add_variant("OTHER", 9);
  const auto repair = add_product("REPAIR", 0, 0, "service");
  struct Case {
    SaleItem item;
    std::string failure;  // empty: passes
  };
  for (const Case& c : {
           Case{line(held, "HELD", 2), ""},
           Case{line(held, "HELD", 3),
                "Invalid parameter name: Insufficient stock for 'Name HELD': 5 in stock, 3 reserved, 2 available — "
                "need 3"},
           Case{line(999, "GONE", 1), "Invalid parameter name: Product 'Name GONE' not found in inventory"},
           Case{line(shirt, "SHIRT", 3, red), ""},
           Case{line(shirt, "SHIRT", 4, red),
                "Invalid parameter name: Insufficient variant stock for 'Name SHIRT': 4 in stock, 1 reserved, 3 "
                "available — need 4"},
           Case{line(shirt, "SHIRT", 1, retired), "Invalid parameter name: Variant 'Name SHIRT' not found in inventory"},
           Case{line(other, "OTHER", 1, red), "Invalid parameter name: Variant 'Name OTHER' not found in inventory"},
           Case{line(shirt, "SHIRT", 1, foreign), "Invalid parameter name: Variant 'Name SHIRT' not found in inventory"},
           Case{line(repair, "REPAIR", 40), ""},
       }) {
    auto checked = in_sale([&](db::Connection& c2) { return check_stock_availability(c2, {c.item}); });
    EXPECT_EQ(checked, c.failure) << c.item.barcode << " x" << c.item.quantity;
  }
}

TEST_F(StockStages, DecrementsTakeTheVariantOrTheProductAndCatchTheSecondLine) {
  const auto shirt = add_product("SHIRT", 7);
  const auto red = add_variant("SHIRT", 3);
  SaleRequest request;
  auto variant_line = line(shirt, "SHIRT", 2, red);
  EXPECT_EQ(in_sale([&](db::Connection& c) -> Result<void> {
              TRY(take_variant_stock(c, variant_line));
              EXPECT_TRUE(TRY(take_product_stock(c, request, variant_line, 1, 1)));
              return {};
            }),
            "");
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM product_variants WHERE id = " + std::to_string(red)), 1);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'SHIRT'"), 7);
  EXPECT_EQ(in_sale([&](db::Connection& c) { return take_variant_stock(c, variant_line); }),
            "Invalid parameter name: Insufficient variant stock for 'Name SHIRT': 1 available — need 2");
  exec("UPDATE product_variants SET is_active = 0");
  variant_line.quantity = 1;
  EXPECT_EQ(in_sale([&](db::Connection& c) { return take_variant_stock(c, variant_line); }),
            "Invalid parameter name: Variant " + std::to_string(red) + " not found or stock error for 'Name SHIRT'");

  // Two lines of 2 each pass the pre-check one by one against 3 available;
  // the second decrement is refused and the sale leaves the stock as it was.
  struct Case {
    std::int64_t id;
    std::string barcode;
    std::string failure;
  };
  for (const Case& c : {
           Case{add_product("FREE", 3), "FREE",
                "Invalid parameter name: Insufficient stock or missing product for 'Name FREE'"},
           Case{add_product("LAYAWAY", 4, 1), "LAYAWAY",
                "Invalid parameter name: Insufficient available stock for 'Name LAYAWAY': 2 total, 1 reserved "
                "(layaway), 1 available — need 2"},
       }) {
    const std::vector<SaleItem> lines{line(c.id, c.barcode, 2), line(c.id, c.barcode, 2)};
    EXPECT_EQ(in_sale([&](db::Connection& conn) -> Result<void> {
                TRY(check_stock_availability(conn, lines));
                for (const auto& item : lines) TRY(take_product_stock(conn, request, item, 1, 1));
                return {};
              }),
              c.failure);
  }
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'LAYAWAY'"), 4);
}

TEST_F(StockStages, VouchersGoOutLowestCodeFirstAndServicesTakeNoStock) {
  const auto card = add_product("CARD", 0, 0, "prepaid_voucher");
  const auto repair = add_product("REPAIR", 0, 0, "service");
  for (int id : {12, 7, 9, 3})
    exec("INSERT INTO voucher_codes (id, product_id, code, status) VALUES (" + std::to_string(id) + ", " +
         std::to_string(card) + ", 'C" + std::to_string(id) + "', '" + (id == 3 ? "sold" : "available") + "')");
  SaleRequest request;
  request.cashier_id = 42;
  const auto cards = line(card, "CARD", 3);
  const auto line_id = add_line_row(cards);
  EXPECT_EQ(in_sale([&](db::Connection& c) -> Result<void> {
              EXPECT_FALSE(TRY(take_product_stock(c, request, cards, *sale_id_, line_id)));
              EXPECT_FALSE(TRY(take_product_stock(c, request, line(repair, "REPAIR", 5), *sale_id_, line_id)));
              return {};
            }),
            "");
  const std::string sold_to_line =
      "SELECT group_concat(id) FROM (SELECT id FROM voucher_codes WHERE status = 'sold' AND sold_sale_item_id = " +
      std::to_string(line_id) + " AND sold_sale_id = " + std::to_string(*sale_id_) +
      " AND sold_by = 42 AND sold_at IS NOT NULL ORDER BY id)";
  EXPECT_EQ(scalar_text(sold_to_line), "7,9,12");
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'REPAIR'"), 0);

  // Two codes left for three units: refused, and none of the two is sold.
  exec("UPDATE voucher_codes SET status = 'available', sold_sale_id = NULL, sold_sale_item_id = NULL WHERE id IN (7, 9)");
  EXPECT_EQ(in_sale([&](db::Connection& c) { return take_product_stock(c, request, cards, *sale_id_, line_id); }),
            "Invalid parameter name: Out of voucher codes for 'Name CARD': only 2 of 3 units could be allocated");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM voucher_codes WHERE status = 'available'"), 2);
}

}  // namespace
}  // namespace pos::checkout
