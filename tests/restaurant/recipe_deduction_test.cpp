// Taking a sold dish's ingredients off stock after the sale, once per sale
// and ingredient, by what the stored sale needs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "menu_test_support.hpp"
#include "restaurant/whole_units.hpp"

namespace pos::restaurant {
namespace {

TEST(WholeUnits, RoundsUpAndSaturates) {
  struct Case {
    double amount;
    std::int32_t units;
  };
  const Case cases[] = {
      {0.2, 1}, {3.0, 3}, {3.001, 4}, {2147483646.5, 2147483647}, {1e12, 2147483647},
      {0.0, 0}, {-2.5, 0}, {std::nan(""), 0}, {std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(whole_units_up(c.amount), c.units) << c.amount;
}

class RecipeDeduction : public test::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    sign_in("Amal", "admin");
    add_product("BURGER", 0);
    add_product("FRIES", 0);
    add_product("BUN", 10);
    add_product("OIL", 5);
    add_product("SALT", 5);
    // A burger batch makes two: one bun and 0.3 oil per batch.
    exec("INSERT INTO recipes (id, product_barcode, product_name, yield_quantity) VALUES (1, 'BURGER', 'Burger', 2)");
    exec("INSERT INTO recipe_ingredients (recipe_id, product_barcode, product_name, quantity) VALUES "
         "(1, 'BUN', 'Bun', 1), (1, 'OIL', 'Oil', 0.3)");
    // Fries: a yield of 0 counts as 1; 0.25 oil each.
    exec("INSERT INTO recipes (id, product_barcode, product_name, yield_quantity) VALUES (2, 'FRIES', 'Fries', 0)");
    exec("INSERT INTO recipe_ingredients (recipe_id, product_barcode, product_name, quantity) VALUES "
         "(2, 'OIL', 'Oil', 0.25)");
    sale_ = add_sale();
    add_sale_line(sale_, "BURGER", 3);  // buns 1.5, oil 0.45
    add_sale_line(sale_, "FRIES", 2);   // oil 0.5
    job_ = add_job(sale_);
  }

  std::string deduct(std::int64_t job, std::int64_t sale, const std::string& barcode, const std::string& amount) {
    return call_text("apply_post_commit_recipe_deduction_once",
                     R"({"jobId":)" + std::to_string(job) + R"(,"saleId":)" + std::to_string(sale) +
                         R"(,"barcode":")" + barcode + R"(","deduction":)" + amount + "}");
  }

  std::int64_t effects() { return scalar_int("SELECT COUNT(*) FROM sale_post_commit_effects"); }

  std::int64_t sale_ = 0;
  std::int64_t job_ = 0;
};

TEST_F(RecipeDeduction, TakesWhatTheStoredSaleNeedsOncePerSaleAndIngredient) {
  // The caller's figure does not set the amount: 1.5 buns make 2 units.
  EXPECT_EQ(deduct(job_, sale_, "BUN", "99"), "null");
  EXPECT_EQ(stock_of("BUN"), 8);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_post_commit_effects WHERE effect_key = 'recipe:" +
                       std::to_string(sale_) + ":BUN' AND job_id = " + std::to_string(job_) +
                       " AND sale_id = " + std::to_string(sale_) + " AND kind = 'recipe_deduction'"),
            1);

  // Again, from the same or another job of the sale, with any amount: no change.
  const auto retry_job = add_job(sale_);
  EXPECT_EQ(deduct(job_, sale_, "BUN", "2"), "null");
  EXPECT_EQ(deduct(retry_job, sale_, "BUN", "0.5"), "null");
  EXPECT_EQ(stock_of("BUN"), 8);
  EXPECT_EQ(effects(), 1);

  // Shares across lines are summed in thousandths: 0.45 + 0.5 oil is one unit.
  EXPECT_EQ(deduct(job_, sale_, " OIL\\t\\u00a0", "0.95"), "null");
  EXPECT_EQ(stock_of("OIL"), 4);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_post_commit_effects WHERE effect_key = 'recipe:" +
                       std::to_string(sale_) + ":OIL'"),
            1);

  // Another sale deducts again; stock never goes below zero.
  const auto big = add_sale();
  add_sale_line(big, "BURGER", 40);
  EXPECT_EQ(deduct(add_job(big), big, "BUN", "20"), "null");
  EXPECT_EQ(stock_of("BUN"), 0);

  // An ingredient the sale does not use deducts nothing and records nothing.
  EXPECT_EQ(deduct(job_, sale_, "SALT", "3"), "null");
  EXPECT_EQ(stock_of("SALT"), 5);
  EXPECT_EQ(effects(), 3);
}

TEST_F(RecipeDeduction, NothingToDoLeavesTheWayOpenForALaterCall) {
  for (const auto* amount : {"0", "-1", "0.0"}) EXPECT_EQ(deduct(job_, sale_, "BUN", amount), "null") << amount;
  EXPECT_EQ(deduct(job_, sale_, "   ", "3"), "null");
  EXPECT_EQ(deduct(job_, sale_, "NOPE", "0"), "null");  // nothing read, so no failure either
  EXPECT_EQ(effects(), 0);
  EXPECT_EQ(stock_of("BUN"), 10);

  // A deleted recipe no longer counts.
  exec("UPDATE recipes SET deleted_at = datetime('now') WHERE id = 2");
  EXPECT_EQ(deduct(job_, sale_, "OIL", "1"), "null");
  EXPECT_EQ(stock_of("OIL"), 4);  // 0.45 oil of the burgers only
  EXPECT_EQ(deduct(job_, sale_, "BUN", "1"), "null");
  EXPECT_EQ(stock_of("BUN"), 8);
}

TEST_F(RecipeDeduction, RefusesAForeignJobAndAnUnknownIngredient) {
  const auto other_sale = add_sale();
  add_sale_line(other_sale, "BURGER", 1);
  const auto other_job = add_job(other_sale);
  const auto wrong_kind = add_job(sale_, "loyalty_points");
  const auto refused = [&](std::int64_t job) {
    return "ERR: Invalid parameter name: Post-commit job " + std::to_string(job) + " is not a recipe deduction of sale " +
           std::to_string(sale_);
  };
  EXPECT_EQ(deduct(other_job, sale_, "BUN", "1"), refused(other_job));
  EXPECT_EQ(deduct(wrong_kind, sale_, "BUN", "1"), refused(wrong_kind));
  EXPECT_EQ(deduct(999, sale_, "NOPE", "1"), refused(999));
  EXPECT_EQ(deduct(job_, sale_, " NOPE ", "1"), "ERR: Invalid parameter name: Recipe ingredient 'NOPE' not found");
  EXPECT_EQ(effects(), 0);
  EXPECT_EQ(stock_of("BUN"), 10);

  // Once the product exists the same call goes through.
  add_product("NOPE", 3);
  exec("INSERT INTO recipe_ingredients (recipe_id, product_barcode, product_name, quantity) VALUES (1, 'NOPE', 'n', 2)");
  EXPECT_EQ(deduct(job_, sale_, " NOPE ", "1"), "null");
  EXPECT_EQ(stock_of("NOPE"), 0);
}

TEST_F(RecipeDeduction, AFailedStockUpdateLeavesNoEffectBehind) {
  exec("CREATE TRIGGER refuse_stock BEFORE UPDATE OF stock_quantity ON products "
       "BEGIN SELECT RAISE(ABORT, 'stock locked'); END");
  EXPECT_EQ(deduct(job_, sale_, "BUN", "1"), "ERR: stock locked");
  EXPECT_EQ(effects(), 0);
  exec("DROP TRIGGER refuse_stock");
  EXPECT_EQ(deduct(job_, sale_, "BUN", "1"), "null");
  EXPECT_EQ(stock_of("BUN"), 8);
  EXPECT_EQ(effects(), 1);
}

TEST_F(RecipeDeduction, NeedsASignedInUserAllowedToCheckOut) {
  session_.clear();
  EXPECT_EQ(deduct(job_, sale_, "BUN", "1"), "ERR: Authentication required");
  const auto user = sign_in("Omar", "cashier");
  set_override(user.id, "checkout", false);
  EXPECT_EQ(deduct(job_, sale_, "BUN", "1"), "ERR: Permission denied: checkout");
  EXPECT_EQ(call_text("apply_post_commit_recipe_deduction_once", R"({"jobId":1,"saleId":1,"barcode":"BUN"})")
                .rfind("ERR: invalid args `deduction`", 0),
            0u);
  EXPECT_EQ(stock_of("BUN"), 10);
}

}  // namespace
}  // namespace pos::restaurant
