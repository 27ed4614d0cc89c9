// Prepaid voucher codes through the command handler: import, counts, void,
// lists, and the codes a sale hands out.
#include <gtest/gtest.h>

#include "checkout/checkout_commands.hpp"
#include "checkout/checkout_test_support.hpp"
#include "customers/customer_commands.hpp"

namespace pos::test {
namespace {

constexpr const char* kArgs = "ERR: invalid args `input` for command `voucher_import`: ";

class VoucherTest : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    commands::CommandTable table;
    checkout::register_checkout_commands(table);
    customers::register_voucher_commands(table);
    start(std::move(table));
    admin_ = sign_in("Amal", "admin");
    product_ = insert_product("CARD-10", 1000, 0);
  }
  std::string import(std::int64_t product, const std::string& codes, const std::string& extra = "") {
    return call_text("voucher_import", R"({"input":{"product_id":)" + std::to_string(product) + R"(,"codes":)" +
                                           codes + extra + "}}");
  }
  std::string list(const std::string& extra = "") {
    return call_text("voucher_list_for_product", R"({"productId":)" + std::to_string(product_) + extra + "}");
  }
  std::int64_t listed_count(const std::string& extra) {
    const auto text = list(extra);
    std::int64_t count = 0;
    for (std::size_t at = text.find(R"("batch_id")"); at != std::string::npos; at = text.find(R"("batch_id")", at + 1))
      ++count;
    return count;
  }
  commands::SessionUser admin_;
  std::int64_t product_ = 0;
};

TEST_F(VoucherTest, ImportAddsEachNewTrimmedCodeOnceAndMakesAVoucherProduct) {
  EXPECT_EQ(import(product_, R"([{"code":" A1 ","serial":"S1","face_value_cents":1000,"expires_at":"2027-01"},)"
                             R"({"code":"A1"},{"code":"  "}])",
                   R"(,"label":"March","cost_per_unit_cents":950,"source":"Provider")"),
            "1");
  EXPECT_EQ(text_value("SELECT product_type FROM products WHERE id = " + std::to_string(product_)), "prepaid_voucher");
  EXPECT_EQ(text_value("SELECT group_concat(label || ':' || qty_imported || ':' || cost_per_unit_cents || ':' || source "
                       "|| ':' || imported_by) FROM voucher_batches"),
            "March:1:950:Provider:" + std::to_string(admin_.id));
  EXPECT_EQ(import(product_, R"([{"code":"A1"}])"), "0");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM voucher_batches WHERE qty_imported = 0"), 1);
  // The array forms read by position; another product may hold the same code.
  const auto other = insert_product("CARD-20", 2000, 0);
  EXPECT_EQ(call_text("voucher_import", R"({"input":[)" + std::to_string(other) + R"(,[["A1"],["B2",null,2000]]]})"),
            "2");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM voucher_codes WHERE code = 'A1'"), 2);

  struct Refusal {
    std::string answer;
    std::string expected;
  };
  for (const auto& r : std::vector<Refusal>{
           {import(product_, "[]"), "ERR: Invalid parameter name: voucher import requires at least one code"},
           {import(999, R"([{"code":"Z"}])"), "ERR: Invalid parameter name: product 999 not found"},
           {import(product_, R"([{"code":"Z","face_value_cents":null}])"), std::string(kArgs) + "invalid type: null, expected i64"},
           {import(product_, R"([[]])"),
            std::string(kArgs) + "invalid length 0, expected struct VoucherCodeInput with 4 elements"},
           {import(product_, R"([{"serial":"S"}])"), std::string(kArgs) + "missing field `code`"},
       })
    EXPECT_EQ(r.answer, r.expected);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM voucher_batches"), 3);

  const auto first = list();
  EXPECT_EQ(first,
            R"([{"batch_id":1,"code":"A1","created_at":")" +
                text_value("SELECT created_at FROM voucher_codes WHERE id = 1") +
                R"(","expires_at":"2027-01","face_value_cents":1000,"id":1,"notes":null,"product_id":)" +
                std::to_string(product_) +
                R"(,"serial":"S1","sold_at":null,"sold_by":null,"sold_sale_id":null,"sold_sale_item_id":null,)"
                R"("status":"available"}])");

  const auto cashier = sign_in("Nadia", "cashier");
  set_override(cashier.id, "products.edit", false);
  EXPECT_EQ(import(product_, R"([{"code":"C3"}])"), "ERR: Permission denied: products.edit");
  EXPECT_EQ(list(), first);
}

TEST_F(VoucherTest, VoidTakesOnlyAnAvailableCodeAndTheCountsFollow) {
  ASSERT_EQ(import(product_, R"([{"code":"V1"},{"code":"V2"},{"code":"V3"},{"code":"V4"},{"code":"V5"},{"code":"V6"}])"),
            "6");
  exec("UPDATE voucher_codes SET status = 'sold', sold_sale_id = 77 WHERE id IN (5, 6)");
  exec("UPDATE voucher_codes SET notes = 'box 2' WHERE id = 2");
  struct Case {
    std::string body;
    std::string answer;
  };
  for (const auto& c : std::vector<Case>{
           {R"({"voucherId":1,"reason":"damaged"})", "null"},
           {R"({"voucherId":1,"reason":"again"})", "ERR: Invalid parameter name: Voucher code is not available (status: voided)"},
           {R"({"voucherId":2})", "null"},
           {R"({"voucherId":5,"reason":"x"})", "ERR: Invalid parameter name: Voucher code is not available (status: sold)"},
           {R"({"voucherId":99})", "ERR: Query returned no rows"},
       })
    EXPECT_EQ(call_text("voucher_void", c.body), c.answer) << c.body;
  EXPECT_EQ(text_value("SELECT group_concat(id || ':' || status || ':' || COALESCE(notes, '-'), ' | ') FROM "
                       "(SELECT * FROM voucher_codes WHERE id IN (1, 2, 5) ORDER BY id)"),
            "1:voided: [voided: damaged] | 2:voided:box 2 [voided: ] | 5:sold:-");
  EXPECT_EQ(call_text("voucher_stats", R"({"productId":)" + std::to_string(product_) + "}"),
            R"({"available":2,"expired":0,"product_id":)" + std::to_string(product_) +
                R"(,"sold":2,"total":6,"voided":2})");
  EXPECT_EQ(call_text("voucher_stats", R"({"productId":424242})"),
            R"({"available":0,"expired":0,"product_id":424242,"sold":0,"total":0,"voided":0})");

  // Filters are exact; listings run newest first.
  EXPECT_EQ(list(R"(,"statusFilter":"Available")"), "[]");
  EXPECT_EQ(listed_count(R"(,"statusFilter":"")"), 6);
  const auto voided = list(R"(,"statusFilter":"voided")");
  EXPECT_LT(voided.find(R"("code":"V2")"), voided.find(R"("code":"V1")")) << voided;
  EXPECT_EQ(listed_count(R"(,"statusFilter":"voided")"), 2);
  EXPECT_EQ(call_text("voucher_get_for_sale", R"({"saleId":77})").find(R"("code":"V5")") <
                call_text("voucher_get_for_sale", R"({"saleId":77})").find(R"("code":"V6")"),
            true);
  EXPECT_EQ(call_text("voucher_get_for_sale", R"({"saleId":78})"), "[]");

  // Lists need only a session; voiding needs product editing.
  const auto cashier = sign_in("Nadia", "cashier");
  set_override(cashier.id, "products.edit", false);
  EXPECT_EQ(listed_count(""), 6);
  EXPECT_EQ(call_text("voucher_void", R"({"voucherId":3})"), "ERR: Permission denied: products.edit");
  session_.clear();
  EXPECT_EQ(list(), "ERR: Authentication required");
}

TEST_F(VoucherTest, ListLimitsAreClamped) {
  std::string codes = "[";
  for (int i = 0; i < 5100; ++i) codes += (i ? "," : "") + std::string(R"({"code":"L)") + std::to_string(i) + R"("})";
  ASSERT_EQ(import(product_, codes + "]"), "5100");
  struct Case {
    std::string extra;
    std::int64_t count;
  };
  for (const auto& c : std::vector<Case>{{"", 500},
                                         {R"(,"limit":0)", 500},
                                         {R"(,"limit":-3)", 500},
                                         {R"(,"limit":20)", 20},
                                         {R"(,"limit":10000)", 5000}})
    EXPECT_EQ(listed_count(c.extra), c.count) << c.extra;
}

TEST_F(VoucherTest, ASaleHandsOutTheOldestAvailableCodes) {
  ASSERT_EQ(import(product_, R"([{"code":"S1"},{"code":"S2"},{"code":"S3"}])"), "3");
  ASSERT_EQ(call_text("voucher_void", R"({"voucherId":1})"), "null");
  const auto sale = call_text(
      "create_sale_with_payment",
      R"({"deviceId":"till-1","paymentMethod":"cash","items":[{"sale_id":0,"product_id":)" + std::to_string(product_) +
          R"(,"barcode":"CARD-10","product_name":"Card 10","quantity":2,"unit_price":10.0,"subtotal":20.0}]})");
  ASSERT_EQ(sale.rfind("ERR", 0), std::string::npos) << sale;
  const auto sold = call_text("voucher_get_for_sale", R"({"saleId":)" + sale + "}");
  EXPECT_LT(sold.find(R"("code":"S2")"), sold.find(R"("code":"S3")")) << sold;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM voucher_codes WHERE status = 'sold' AND sold_by = " +
                       std::to_string(admin_.id) + " AND sold_sale_id = " + sale),
            2);
}

}  // namespace
}  // namespace pos::test
