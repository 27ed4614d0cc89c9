// Scanner carts: the record's JSON text, the cart commands over the one map,
// and the cart checkout's guards and cart handling.
#include <gtest/gtest.h>

#include <limits>

#include "cart_fixture.hpp"
#include "checkout/shopping_cart.hpp"
#include "json/json.hpp"

namespace pos::test {
namespace {

using checkout::CartItem;
using checkout::ShoppingCart;

TEST(ShoppingCartRecord, WritesTheWholeProductAndNullForNoPrice) {
  catalog::Product cable;
  cable.id = 7;
  cable.barcode = "619";
  cable.name = "Câble USB-C";
  cable.price = 4.5;
  const std::string product = json::to_text(cable);
  struct Case {
    const char* name;
    ShoppingCart cart;
    std::string text;
  };
  const Case cases[] = {
      {"empty cart, whole total keeps a fraction", ShoppingCart{"dev-1", {}, 25.0},
       R"({"device_id":"dev-1","items":[],"total":25.0})"},
      {"total not a number", ShoppingCart{"dev-1", {}, std::numeric_limits<double>::quiet_NaN()},
       R"({"device_id":"dev-1","items":[],"total":null})"},
      {"lines with and without a custom price",
       ShoppingCart{"scanner \"A\"", {{cable, 2, std::nullopt}, {cable, 1, 9.99}}, 1e16},
       R"({"device_id":"scanner \"A\"","items":[{"product":)" + product +
           R"(,"quantity":2,"custom_price":null},{"product":)" + product +
           R"(,"quantity":1,"custom_price":9.99}],"total":1e+16})"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::to_text(c.cart), c.text) << c.name;
  EXPECT_EQ(product.rfind(R"({"id":7,"barcode":"619","name":"Câble USB-C","price":4.5,)", 0), 0u) << product;
}

TEST_F(CartTest, ScansBuildOneCartPerDeviceAndCommandsEditIt) {
  EXPECT_EQ(call_text("get_shopping_carts"), "ERR: Authentication required");
  sign_in("Amal", "cashier");
  EXPECT_EQ(call_text("get_shopping_carts"), "{}");

  insert_product("A1", "Tea", 250);
  insert_product("B2", "Cup", 1000);
  scan("dev-1", "A1");
  scan("dev-1", "B2");
  scan("dev-1", "A1");
  scan("dev-2", "B2");
  auto all = carts();
  ASSERT_EQ(all.size(), 2u);
  const auto& cart = all.at("dev-1");
  EXPECT_EQ(cart.device_id, "dev-1");
  ASSERT_EQ(cart.items.size(), 2u);
  EXPECT_EQ(cart.items[0].product.barcode, "A1");
  EXPECT_EQ(cart.items[0].quantity, 2);
  EXPECT_DOUBLE_EQ(cart.total, 15.0);
  const auto listed = json::parse_json_value_text(call_text("get_shopping_carts"));
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->get("dev-1")->get("total")->kind(), json::Value::Kind::Real);

  struct Step {
    const char* command;
    std::string body;
    std::string answer;
    double total_after;  // of dev-1
  };
  const Step steps[] = {
      {"update_cart_item_quantity", R"({"deviceId":"dev-1","barcode":"A1","newQuantity":3})", "null", 17.5},
      {"update_cart_item_quantity", R"({"deviceId":"dev-1","barcode":"ZZ","newQuantity":2})",
       "ERR: Item not found in cart", 17.5},
      {"update_cart_item_quantity", R"({"deviceId":"dev-1","barcode":"ZZ","newQuantity":0})", "null", 17.5},
      {"update_cart_item_quantity", R"({"deviceId":"nope","barcode":"A1","newQuantity":0})",
       "ERR: No cart found for device", 17.5},
      {"remove_cart_item", R"({"deviceId":"dev-1","barcode":"ZZ"})", "null", 17.5},
      {"remove_cart_item", R"({"deviceId":"nope","barcode":"A1"})", "ERR: No cart found for device", 17.5},
      {"update_cart_item_quantity", R"({"deviceId":"dev-1","barcode":"B2","newQuantity":-3})", "null", 7.5},
      {"remove_cart_item", R"({"deviceId":"dev-1","barcode":"A1"})", "null", 0.0},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(call_text(s.command, s.body), s.answer) << s.command << " " << s.body;
    EXPECT_DOUBLE_EQ(carts().at("dev-1").total, s.total_after) << s.command << " " << s.body;
  }
  // The emptied cart stays until it is cleared; clearing twice is harmless.
  EXPECT_TRUE(carts().at("dev-1").items.empty());
  EXPECT_EQ(call_text("clear_cart", R"({"deviceId":"dev-1"})"), "null");
  EXPECT_EQ(call_text("clear_cart", R"({"deviceId":"dev-1"})"), "null");
  EXPECT_EQ(carts().count("dev-1"), 0u);
  scan("dev-1", "B2");
  EXPECT_EQ(carts().at("dev-1").items.size(), 1u);

  session_.clear();
  EXPECT_EQ(call_text("clear_cart", R"({"deviceId":"dev-2"})"), "ERR: Authentication required");
  EXPECT_EQ(carts().count("dev-2"), 1u);
}

TEST_F(CartTest, CustomPriceNeedsTheOverrideOrBothApprovalRights) {
  insert_product("A1", "Tea", 1000);
  scan("dev-1", "A1");
  scan("dev-1", "A1");
  scan("dev-1", "A1");
  const auto user = sign_in("Amal", "cashier");  // no price override of its own
  auto set_price = [&](const std::string& price) {
    return call_text("set_cart_item_price",
                     R"({"deviceId":"dev-1","barcode":"A1","customPrice":)" + price + "}");
  };
  EXPECT_EQ(set_price("9"), "ERR: Permission denied: checkout.price_override");
  EXPECT_EQ(set_price("null"), "null");  // back to the product's price needs nothing more

  set_override(user.id, "remote_approvals.request", true);
  set_override(user.id, "remote_approvals.price_changes", true);
  const auto before = denied_rows();
  for (const char* refused : {"9.9995", "10", "11"}) {
    EXPECT_EQ(set_price(refused), "ERR: Permission denied: checkout.price_override") << refused;
  }
  EXPECT_EQ(denied_rows(), before);  // this refusal is not audited
  EXPECT_DOUBLE_EQ(carts().at("dev-1").total, 30.0);
  EXPECT_EQ(set_price("9"), "null");
  EXPECT_DOUBLE_EQ(carts().at("dev-1").total, 27.0);

  set_override(user.id, "checkout.price_override", true);
  EXPECT_EQ(set_price("-2"), "null");
  EXPECT_DOUBLE_EQ(carts().at("dev-1").total, -6.0);
  EXPECT_EQ(set_price("null"), "null");
  EXPECT_DOUBLE_EQ(carts().at("dev-1").total, 30.0);
  EXPECT_EQ(call_text("set_cart_item_price", R"({"deviceId":"dev-1","barcode":"B2","customPrice":1})"),
            "ERR: Item not found in cart");
  EXPECT_EQ(call_text("set_cart_item_price", R"({"deviceId":"dev-9","barcode":"A1"})"),
            "ERR: No cart found for device");
}

TEST_F(CartTest, CheckoutGuardsRunFirstAndAFailedSaleKeepsTheCart) {
  insert_product("A1", "Tea", 250);
  sign_in("Walid", "waiter");  // checkout only
  struct Case {
    std::string body;
    std::string answer;
  };
  const Case refused[] = {
      {R"({"deviceId":"dev-1","discountAmount":0.01})", "ERR: Permission denied: checkout.discount"},
      {R"({"deviceId":"dev-1","paymentMethod":"  Store CREDIT "})", "ERR: Permission denied: checkout.credit_payment"},
      {R"({"deviceId":"dev-1","paymentMethod":"gift_card"})", "ERR: Permission denied: checkout.gift_card_payment"},
      {R"({"deviceId":"dev-1","appliedGiftCardAmount":5})", "ERR: Permission denied: checkout.gift_card_payment"},
      {R"({"deviceId":"dev-1","splitPayments":[{"method":"cash","amount":1,"amountReceived":1,"changeGiven":0},)"
       R"({"method":"gift_card","amount":1,"amountReceived":1,"changeGiven":0}]})",
       "ERR: Permission denied: checkout.gift_card_payment"},
      // Every guard passes: then the missing cart.
      {R"({"deviceId":"dev-1","paymentMethod":"cash","discountAmount":0})", "ERR: No cart found for device"},
  };
  for (const auto& c : refused) EXPECT_EQ(call_text("checkout_cart", c.body), c.answer) << c.body;

  // A sale that cannot be recorded leaves the cart as it was.
  scan("dev-1", "A1");
  const auto before = carts();
  EXPECT_EQ(call_text("checkout_cart", R"({"deviceId":"dev-1","subtotalOverride":99})").rfind("ERR: ", 0), 0u);
  EXPECT_EQ(carts(), before);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0);
}

TEST_F(CartTest, CheckoutRefusesLinesBelowTheCatalogueWithoutRights) {
  insert_product("A1", "Tea", 1000);
  scan("dev-1", "A1");
  checkout::shopping_carts().write([](checkout::CartMap& carts) {
    carts.at("dev-1").items[0].custom_price = 8.0;
    carts.at("dev-1").total = 8.0;
  });
  const auto user = sign_in("Amal", "cashier");
  const auto denied_before = denied_rows();
  EXPECT_EQ(call_text("checkout_cart", R"({"deviceId":"dev-1","paymentMethod":"cash"})"),
            "ERR: Permission denied: enable the required Checkout price/discount permission or Telegram approvals "
            "for this employee.");
  EXPECT_EQ(denied_rows(), denied_before + 1);

  // With both approval rights the sale waits for an approval it must name.
  set_override(user.id, "remote_approvals.request", true);
  set_override(user.id, "remote_approvals.price_changes", true);
  EXPECT_EQ(call_text("checkout_cart", R"({"deviceId":"dev-1","paymentMethod":"cash"})"),
            "ERR: REMOTE_APPROVAL_REQUIRED");
  EXPECT_EQ(call_text("checkout_cart", R"({"deviceId":"dev-1","approvalRequestId":"  "})"),
            "ERR: REMOTE_APPROVAL_REQUIRED");
  EXPECT_EQ(carts().at("dev-1").items.size(), 1u);
}

TEST_F(CartTest, CheckoutSellsTheCheckedLinesAndEmptiesTheCart) {
  insert_product("A1", "Tea", 250);
  insert_product("B2", "Cup", 1000);
  scan("dev-1", "A1");
  scan("dev-1", "A1");
  scan("dev-1", "A1");
  scan("dev-1", "B2");
  const auto user = sign_in("Amal", "admin");
  EXPECT_EQ(call_text("set_cart_item_price", R"({"deviceId":"dev-1","barcode":"A1","customPrice":2})"), "null");
  // The catalogue price changes after the scan: the copied price is sold.
  exec("UPDATE products SET price = 12, price_cents = 1200 WHERE barcode = 'B2'");

  const auto answer = call_text("checkout_cart", R"({"deviceId":"dev-1","paymentMethod":"cash","amountReceived":20})");
  const auto sale_id = scalar_int("SELECT MAX(id) FROM sales");
  EXPECT_EQ(answer, std::to_string(sale_id));
  EXPECT_EQ(scalar_int("SELECT cashier_id FROM sales WHERE id = " + std::to_string(sale_id)), user.id);
  EXPECT_EQ(scalar_int("SELECT total_amount_cents FROM sales WHERE id = " + std::to_string(sale_id)), 1600);
  EXPECT_EQ(scalar_int("SELECT subtotal_cents FROM sale_items WHERE barcode = 'A1'"), 600);
  EXPECT_EQ(scalar_int("SELECT unit_price_cents FROM sale_items WHERE barcode = 'B2'"), 1000);
  EXPECT_EQ(carts().count("dev-1"), 0u);
  EXPECT_EQ(call_text("checkout_cart", R"({"deviceId":"dev-1","paymentMethod":"cash"})"),
            "ERR: No cart found for device");
}

}  // namespace
}  // namespace pos::test
