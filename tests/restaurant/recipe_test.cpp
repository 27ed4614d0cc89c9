// Recipes and their costing through the commands.
#include <gtest/gtest.h>

#include <regex>

#include "menu_test_support.hpp"

namespace pos::restaurant {
namespace {

class Recipes : public test::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    sign_in("Amal", "admin");
  }

  std::int64_t add_recipe(const std::string& recipe_json) {
    const auto answer = call_text("add_recipe", R"({"recipe":)" + recipe_json + "}");
    EXPECT_EQ(answer.rfind("ERR", 0), std::string::npos) << recipe_json << " -> " << answer;
    return answer.rfind("ERR", 0) == 0 ? -1 : std::stoll(answer);
  }

  std::string update(std::int64_t id, const std::string& recipe_json) {
    return call_text("update_recipe", R"({"recipeId":)" + std::to_string(id) + R"(,"recipe":)" + recipe_json + "}");
  }

  std::int64_t total_of(std::int64_t id) {
    return scalar_int("SELECT total_cost_cents FROM recipes WHERE id = " + std::to_string(id));
  }
};

std::string steady(const std::string& answer) {
  return std::regex_replace(answer, std::regex(R"re("(created_at|updated_at)":"[^"]*")re"), R"("$1":"T")");
}

TEST_F(Recipes, BatchCostIsTheSameWhenAddingAndUpdating) {
  struct Case {
    const char* ingredients;
    std::int64_t total;
  };
  const Case cases[] = {
      {R"([{"quantity":2,"cost_per_unit":2.5}])", 500},
      {R"([{"quantity":3,"cost_per_unit":0.333}])", 99},  // 33 cents, three times
      {R"([{"quantity":0.5,"cost_per_unit":0.25}])", 13},  // 12.5 rounds away from zero
      {R"([{"quantity":2,"cost_per_unit":"2.5"}])", 0},
      {R"([{"quantity":"2","cost_per_unit":2.5}])", 0},
      {R"([{"quantity":1,"cost_per_unit":4},{"quantity":-1,"cost_per_unit":1}])", 300},
      {R"([{"quantity":1,"cost_per_unit":-2}])", -200},
      {R"([])", 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto id = add_recipe(R"({"product_barcode":"B)" + std::to_string(++n) + R"(","ingredients":)" + c.ingredients + "}");
    EXPECT_EQ(total_of(id), c.total) << "adding " << c.ingredients;
    exec("UPDATE recipes SET total_cost_cents = -1 WHERE id = " + std::to_string(id));
    EXPECT_EQ(update(id, R"({"ingredients":)" + std::string(c.ingredients) + "}"), "null");
    EXPECT_EQ(total_of(id), c.total) << "updating " << c.ingredients;
  }
}

TEST_F(Recipes, AddReadsEachKeyOnItsOwnAndAnswersTheWholeRecord) {
  const auto id = add_recipe(
      R"({"product_barcode":"BURGER","product_name":"Burger","prep_time_minutes":10,"instructions":"Grill",)"
      R"("total_cost_cents":1,"legacy_id":"x","ingredients":[{"product_barcode":"BUN","product_name":"Bun",)"
      R"("quantity":2,"unit":"pc","cost_per_unit":2.5},7]})");
  EXPECT_EQ(steady(call_text("get_recipe_by_barcode", R"({"barcode":"BURGER"})")),
            R"({"id":)" + std::to_string(id) +
                R"(,"product_barcode":"BURGER","product_name":"Burger","yield_quantity":1.0,"yield_unit":null,)"
                R"("prep_time_minutes":10,"instructions":"Grill","total_cost_cents":500,"food_cost_percent":0.0,)"
                R"("legacy_id":null,"created_at":"T","updated_at":"T","ingredients":[)"
                R"({"cost_per_unit":2.5,"product_barcode":"BUN","product_name":"Bun","quantity":2.0,"unit":"pc"},)"
                R"({"cost_per_unit":0.0,"product_barcode":"","product_name":"","quantity":0.0,"unit":null}]})");

  struct Case {
    const char* prep;
    std::int64_t stored;
  };
  int n = 0;
  for (const auto& c : {Case{"10.5", 0}, Case{R"("10")", 0}, Case{"1e1", 0}, Case{"12", 12}}) {
    const auto other = add_recipe(R"({"product_barcode":"P)" + std::to_string(++n) + R"(","prep_time_minutes":)" + c.prep + "}");
    EXPECT_EQ(scalar_int("SELECT prep_time_minutes FROM recipes WHERE id = " + std::to_string(other)), c.stored) << c.prep;
  }

  // One barcode, one recipe: nothing of a refused add is written.
  const auto rows = scalar_int("SELECT COUNT(*) FROM recipe_ingredients");
  EXPECT_EQ(call_text("add_recipe", R"({"recipe":{"product_barcode":"BURGER","ingredients":[{}]}})"),
            "ERR: UNIQUE constraint failed: recipes.product_barcode");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM recipe_ingredients"), rows);
}

TEST_F(Recipes, UpdateKeepsWhatIsNotGiven) {
  const auto id = add_recipe(
      R"({"product_barcode":"SOUP","product_name":"Soup","yield_quantity":4,"yield_unit":"bowl",)"
      R"("ingredients":[{"product_barcode":"LEEK","quantity":2,"cost_per_unit":1}]})");
  exec("UPDATE recipes SET updated_at = '2000-01-01 00:00:00'");
  EXPECT_EQ(update(id, R"({"instructions":"Stir","yield_unit":null,"product_barcode":"OTHER","yield_quantity":"5"})"),
            "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM recipes WHERE product_barcode = 'SOUP' AND product_name = 'Soup' AND "
                       "yield_quantity = 4 AND yield_unit = 'bowl' AND instructions = 'Stir' AND total_cost_cents = 200 "
                       "AND updated_at > '2000-01-01 00:00:00'"),
            1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM recipe_ingredients WHERE recipe_id = " + std::to_string(id)), 1);

  EXPECT_EQ(update(id, R"({"ingredients":[]})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM recipe_ingredients WHERE recipe_id = " + std::to_string(id)), 0);
  EXPECT_EQ(total_of(id), 0);

  // An unknown recipe changes nothing, and says so.
  EXPECT_EQ(update(999, R"({"ingredients":[{"quantity":1}]})"), "ERR: Query returned no rows");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM recipe_ingredients"), 0);
  EXPECT_EQ(update(999, R"({"instructions":"x"})"), "ERR: Query returned no rows");
}

TEST_F(Recipes, AFailingIngredientUndoesTheWholeChange) {
  exec("CREATE TRIGGER refuse_boom BEFORE INSERT ON recipe_ingredients WHEN NEW.product_barcode = 'boom' "
       "BEGIN SELECT RAISE(ABORT, 'refused ingredient'); END");
  EXPECT_EQ(call_text("add_recipe", R"({"recipe":{"product_barcode":"A","ingredients":[{"product_barcode":"ok"},{"product_barcode":"boom"}]}})"),
            "ERR: refused ingredient");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM recipes"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM recipe_ingredients"), 0);

  const auto id = add_recipe(R"({"product_barcode":"A","instructions":"old","ingredients":[{"product_barcode":"ok","quantity":1,"cost_per_unit":1}]})");
  EXPECT_EQ(update(id, R"({"instructions":"new","ingredients":[{"product_barcode":"boom","quantity":5,"cost_per_unit":5}]})"),
            "ERR: refused ingredient");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM recipes WHERE instructions = 'old' AND total_cost_cents = 100"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM recipe_ingredients WHERE product_barcode = 'ok'"), 1);
}

TEST_F(Recipes, SoftDeletedRecipesLeaveTheReadsButKeepTheirBarcode) {
  EXPECT_EQ(call_text("get_all_recipes"), "[]");
  const auto tea = add_recipe(R"({"product_barcode":"TEA","product_name":"tea"})");
  add_recipe(R"({"product_barcode":"ZEST","product_name":"Zest"})");
  add_recipe(R"({"product_barcode":"APPLE","product_name":"apple"})");
  const auto names = [&] {
    const auto list = call_text("get_all_recipes");
    std::string out;
    static const std::regex name(R"re("product_name":"([^"]*)","yield)re");
    for (std::sregex_iterator it(list.begin(), list.end(), name), end;
         it != end; ++it)
      out += (*it)[1].str() + " ";
    return out;
  };
  EXPECT_EQ(names(), "Zest apple tea ");

  exec("UPDATE recipes SET deleted_at = '2000-01-01 00:00:00' WHERE id = " + std::to_string(tea));
  EXPECT_EQ(call_text("delete_recipe", R"({"recipeId":)" + std::to_string(tea) + "}"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM recipes WHERE deleted_at > '2000-01-01 00:00:00'"), 1);
  EXPECT_EQ(call_text("delete_recipe", R"({"recipeId":999})"), "ERR: Query returned no rows");
  EXPECT_EQ(names(), "Zest apple ");
  EXPECT_EQ(call_text("get_recipe_by_barcode", R"({"barcode":"TEA"})"), "null");
  EXPECT_EQ(call_text("get_recipe_by_barcode", R"({"barcode":" ZEST "})"), "null");
  EXPECT_EQ(call_text("add_recipe", R"({"recipe":{"product_barcode":"TEA"}})"),
            "ERR: UNIQUE constraint failed: recipes.product_barcode");

  // A deleted recipe is no longer changed: neither its header nor its ingredients.
  const auto cost_before = scalar_int("SELECT total_cost_cents FROM recipes WHERE id = " + std::to_string(tea));
  EXPECT_EQ(update(tea, R"({"product_name":"Chai","ingredients":[{"quantity":1,"cost_per_unit":3}]})"),
            "ERR: Query returned no rows");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM recipes WHERE product_name = 'tea' AND total_cost_cents = " +
                       std::to_string(cost_before)),
            1);
  EXPECT_EQ(names(), "Zest apple ");
}

TEST_F(Recipes, ReadsNeedASessionAndChangesInventoryRights) {
  session_.clear();
  EXPECT_EQ(call_text("get_all_recipes"), "ERR: Authentication required");
  EXPECT_EQ(call_text("get_recipe_by_barcode", R"({"barcode":"A"})"), "ERR: Authentication required");
  const auto user = sign_in("Sara", "cashier");
  set_override(user.id, "inventory.manage", false);
  EXPECT_EQ(call_text("add_recipe", R"({"recipe":{}})"), "ERR: Permission denied: inventory.manage");
  EXPECT_EQ(call_text("delete_recipe", R"({"recipeId":1})"), "ERR: Permission denied: inventory.manage");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM recipes"), 0);
}

}  // namespace
}  // namespace pos::restaurant
