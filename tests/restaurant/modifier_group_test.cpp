// Modifier groups, their modifiers and product links through the commands.
#include <gtest/gtest.h>

#include <regex>

#include "menu_test_support.hpp"

namespace pos::restaurant {
namespace {

class ModifierGroups : public test::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    sign_in("Amal", "admin");
  }

  std::int64_t add_group(const std::string& group_json) {
    const auto answer = call_text("add_modifier_group", R"({"group":)" + group_json + "}");
    EXPECT_EQ(answer.rfind("ERR", 0), std::string::npos) << group_json << " -> " << answer;
    return answer.rfind("ERR", 0) == 0 ? -1 : std::stoll(answer);
  }
};

// Public ids and database times vary; the rest of the answer is exact.
std::string steady(const std::string& answer) {
  return std::regex_replace(
      std::regex_replace(answer, std::regex(R"("public_id":"[^"]*")"), R"("public_id":"P")"),
      std::regex(R"("created_at":"[^"]*")"), R"("created_at":"T")");
}

TEST_F(ModifierGroups, AnEmptyObjectMakesADefaultGroup) {
  const auto id = add_group("{}");
  const auto list = call_text("get_all_modifier_groups");
  EXPECT_TRUE(std::regex_search(list, std::regex(R"("public_id":"modgrp_1772359200250_[0-9a-f]{8}")"))) << list;
  EXPECT_EQ(steady(list), R"([{"created_at":"T","id":)" + std::to_string(id) +
                              R"(,"is_required":false,"max_selections":1,"min_selections":0,"modifiers":[],)"
                              R"("name":"","public_id":"P","selection_type":"single"}])");

  // Not an object at all: the same defaults, with a fresh random part.
  add_group("[1,2]");
  EXPECT_EQ(scalar_int("SELECT COUNT(DISTINCT public_id) FROM modifier_groups"), 2);
}

TEST_F(ModifierGroups, ModifierPricesAreReadKeyByKey) {
  struct Case {
    const char* modifier;
    std::int64_t cents;
  };
  const Case cases[] = {
      {R"({"price":1.5})", 150},
      {R"({"price_cents":120,"price":9})", 120},
      {R"({"price_cents":2.0,"price":3})", 300},  // 2.0 is no integer: the price decides
      {R"({"price":"2"})", 0},
      {R"({"price":0.125})", 13},
      {R"({"price":-0.125})", -13},
      {R"({"price_cents":-40})", -40},
      {R"({"price":1e30})", INT64_MAX},
      {R"({"price_cents":9223372036854775808,"price":1})", 100},
      {R"({})", 0},
      {R"("not an object")", 0},
  };
  for (const auto& c : cases) {
    const auto id = add_group(std::string(R"({"modifiers":[)") + c.modifier + "]}");
    EXPECT_EQ(scalar_int("SELECT price_cents FROM modifiers WHERE group_id = " + std::to_string(id)), c.cents)
        << c.modifier;
  }
}

TEST_F(ModifierGroups, TheListShowsLiveGroupsAndModifiersByName) {
  const auto pizza = add_group(
      R"({"name":"size","selection_type":"multiple","is_required":true,"min_selections":1,"max_selections":3,)"
      R"("modifiers":[{"name":"large","price":2,"is_default":true},{"name":"Small","is_active":false},"x"]})");
  add_group(R"({"name":"Cooking","is_required":"yes","min_selections":1.0})");
  const auto gone = add_group(R"({"name":"Gone"})");
  ASSERT_EQ(call_text("delete_modifier_group", R"({"groupId":)" + std::to_string(gone) + "}"), "null");

  const auto list = steady(call_text("get_all_modifier_groups"));
  const auto m = scalar_int("SELECT MIN(id) FROM modifiers");
  EXPECT_EQ(list,
            R"([{"created_at":"T","id":2,"is_required":false,"max_selections":1,"min_selections":0,"modifiers":[],)"
            R"("name":"Cooking","public_id":"P","selection_type":"single"},)"
            R"({"created_at":"T","id":)" + std::to_string(pizza) +
                R"(,"is_required":true,"max_selections":3,"min_selections":1,"modifiers":[)"
                R"({"id":)" + std::to_string(m + 2) + R"(,"name":"","price_cents":0,"is_default":false,"is_active":true},)"
                R"({"id":)" + std::to_string(m + 1) + R"(,"name":"Small","price_cents":0,"is_default":false,"is_active":false},)"
                R"({"id":)" + std::to_string(m) + R"(,"name":"large","price_cents":200,"is_default":true,"is_active":true}],)"
                R"("name":"size","public_id":"P","selection_type":"multiple"}])");

  // A stored NULL maximum reads as one choice.
  exec("UPDATE modifier_groups SET max_selections = NULL WHERE id = 2");
  EXPECT_NE(call_text("get_all_modifier_groups").find(R"("id":2,"is_required":false,"max_selections":1,"min_selections":0,"modifiers":[],"name":"Cooking")"),
            std::string::npos);
}

TEST_F(ModifierGroups, ChangingKeepsWhatIsNotGivenAndIsAllOrNothing) {
  const auto id = add_group(R"({"name":"Size","min_selections":1,"modifiers":[{"name":"S"},{"name":"L"}]})");
  const auto group = std::to_string(id);
  const auto first_modifier = scalar_int("SELECT MIN(id) FROM modifiers");

  EXPECT_EQ(call_text("update_modifier_group", R"({"groupId":)" + group + R"(,"data":{"name":"Sizes","min_selections":null}})"),
            "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM modifier_groups WHERE name = 'Sizes' AND min_selections = 1"), 1);
  EXPECT_EQ(scalar_int("SELECT MIN(id) FROM modifiers WHERE deleted_at IS NULL"), first_modifier);

  // A refused selection type changes nothing, not even the modifiers.
  EXPECT_EQ(call_text("update_modifier_group",
                      R"({"groupId":)" + group + R"(,"data":{"selection_type":"some","modifiers":[{"name":"M"}]}})")
                .rfind("ERR: CHECK constraint failed", 0),
            0u);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM modifiers WHERE deleted_at IS NULL"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM modifiers"), 2);

  EXPECT_EQ(call_text("update_modifier_group", R"({"groupId":)" + group + R"(,"data":{"modifiers":[]}})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM modifiers WHERE deleted_at IS NULL"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM modifiers"), 2);

  // Adding with a refused type writes nothing.
  EXPECT_EQ(call_text("add_modifier_group", R"({"group":{"selection_type":"any","modifiers":[{}]}})")
                .rfind("ERR: CHECK constraint failed", 0),
            0u);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM modifier_groups"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM modifiers"), 2);

  // A deleted or unknown group changes nothing, and says so.
  ASSERT_EQ(call_text("delete_modifier_group", R"({"groupId":)" + group + "}"), "null");
  const auto modifiers_before = scalar_int("SELECT COUNT(*) FROM modifiers");
  EXPECT_EQ(call_text("update_modifier_group", R"({"groupId":)" + group + R"(,"data":{"name":"Back","modifiers":[{}]}})"),
            "ERR: Query returned no rows");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM modifier_groups WHERE name = 'Sizes' AND deleted_at IS NOT NULL"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM modifiers"), modifiers_before);
  EXPECT_EQ(call_text("update_modifier_group", R"({"groupId":999,"data":{"name":"X"}})"), "ERR: Query returned no rows");
  EXPECT_EQ(call_text("update_modifier_group", R"({"groupId":999,"data":{"modifiers":[{}]}})"),
            "ERR: Query returned no rows");
  EXPECT_EQ(call_text("delete_modifier_group", R"({"groupId":999})"), "ERR: Query returned no rows");
}

TEST_F(ModifierGroups, AFailingModifierUndoesTheWholeChange) {
  exec("CREATE TRIGGER refuse_boom BEFORE INSERT ON modifiers WHEN NEW.name = 'boom' "
       "BEGIN SELECT RAISE(ABORT, 'refused modifier'); END");
  EXPECT_EQ(call_text("add_modifier_group", R"({"group":{"name":"G","modifiers":[{"name":"ok"},{"name":"boom"}]}})"),
            "ERR: refused modifier");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM modifier_groups"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM modifiers"), 0);

  const auto id = add_group(R"({"name":"G","modifiers":[{"name":"old"}]})");
  EXPECT_EQ(call_text("update_modifier_group", R"({"groupId":)" + std::to_string(id) +
                                                   R"(,"data":{"name":"H","modifiers":[{"name":"new"},{"name":"boom"}]}})"),
            "ERR: refused modifier");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM modifier_groups WHERE name = 'G'"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM modifiers WHERE name = 'old' AND deleted_at IS NULL"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM modifiers"), 1);
}

TEST_F(ModifierGroups, ProductLinksAreReplacedAsAWhole) {
  const auto g1 = add_group(R"({"name":"a"})");
  const auto g2 = add_group(R"({"name":"b"})");
  const auto g3 = add_group(R"({"name":"c"})");
  auto links = [&] {
    return scalar_int("SELECT COALESCE(SUM(group_id * group_id), 0) FROM product_modifier_links WHERE product_barcode = 'PZ'");
  };
  auto set = [&](const std::string& ids) {
    return call_text("set_product_modifier_groups", R"({"productBarcode":"PZ","groupIds":)" + ids + "}");
  };

  EXPECT_EQ(set("[" + std::to_string(g3) + "," + std::to_string(g1) + "]"), "null");
  EXPECT_EQ(links(), g3 * g3 + g1 * g1);
  const auto listed = call_text("get_product_modifier_groups", R"({"productBarcode":"PZ"})");
  EXPECT_TRUE(listed == "[" + std::to_string(g1) + "," + std::to_string(g3) + "]" ||
              listed == "[" + std::to_string(g3) + "," + std::to_string(g1) + "]")
      << listed;

  // A failing list leaves the links as they were.
  EXPECT_EQ(set("[" + std::to_string(g2) + "," + std::to_string(g2) + "]").rfind("ERR: UNIQUE constraint failed", 0), 0u);
  EXPECT_EQ(set("[" + std::to_string(g2) + ",999]"), "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(links(), g3 * g3 + g1 * g1);
  EXPECT_EQ(set("[2.0]").rfind("ERR: invalid args `groupIds`", 0), 0u);

  // A deleted group stays linked until the links are set again.
  ASSERT_EQ(call_text("delete_modifier_group", R"({"groupId":)" + std::to_string(g3) + "}"), "null");
  EXPECT_EQ(links(), g3 * g3 + g1 * g1);
  EXPECT_EQ(set("[]"), "null");
  EXPECT_EQ(links(), 0);
  EXPECT_EQ(call_text("get_product_modifier_groups", R"({"productBarcode":"PZ"})"), "[]");
}

TEST_F(ModifierGroups, ReadsNeedASessionAndChangesInventoryRights) {
  session_.clear();
  EXPECT_EQ(call_text("get_all_modifier_groups"), "ERR: Authentication required");
  EXPECT_EQ(call_text("get_product_modifier_groups", R"({"productBarcode":"PZ"})"), "ERR: Authentication required");
  const auto user = sign_in("Sara", "cashier");
  set_override(user.id, "inventory.manage", false);
  EXPECT_EQ(call_text("add_modifier_group", R"({"group":{}})"), "ERR: Permission denied: inventory.manage");
  EXPECT_EQ(call_text("add_modifier_group", "{}").rfind("ERR: invalid args `group`", 0), 0u);
  EXPECT_EQ(call_text("get_all_modifier_groups"), "[]");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM modifier_groups"), 0);
}

}  // namespace
}  // namespace pos::restaurant
