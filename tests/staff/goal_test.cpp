// The shop's profit goal through its commands, and the plan toward a target.
#include <algorithm>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "alert_test_support.hpp"
#include "json/json.hpp"

namespace pos::test {
namespace {

class GoalTest : public AlertCommandsTest {
 protected:
  // A product with its price, cost and stock in cents and units.
  std::int64_t add_product(const std::string& barcode, std::int64_t price_cents, std::int64_t cost_cents,
                           std::int64_t stock) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO products (barcode, name, price, price_cents, cost_price, cost_price_cents, "
                                 "stock_quantity, category, min_stock) VALUES (?1, ?1, ?2 / 100.0, ?2, ?3 / 100.0, ?3, "
                                 "?4, 'General', 0)",
                                 {barcode, price_cents, cost_cents, stock});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }
  // One paid sale of one line at `timestamp_sql` (an SQL expression).
  void sell(std::int64_t product_id, std::int64_t quantity, std::int64_t line_cents, const std::string& timestamp_sql) {
    exec(fmt::format(
        "INSERT INTO sales (timestamp, device_id, total_amount, items_count, payment_status, subtotal, subtotal_cents) "
        "VALUES ({0}, 'till', {1} / 100.0, 1, 'paid', {1} / 100.0, {1});"
        "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, "
        "subtotal_cents) SELECT last_insert_rowid(), id, barcode, name, {2}, {1} / 100.0 / {2}, {1} / 100.0, {1} "
        "FROM products WHERE id = {3};",
        timestamp_sql, line_cents, quantity, product_id));
  }
  json::Value history() {
    const std::string answer = call_text("get_goal_history");
    auto outer = json::parse_json_value_text(answer);
    EXPECT_TRUE(outer && outer->is_string()) << answer;
    auto list = json::parse_json_value_text(outer->as_string());
    EXPECT_TRUE(list) << outer->as_string();
    return list.value_or(json::Value());
  }
  std::string save(const std::string& goal_text) {
    return call_text("save_goal", json::to_text(json::Value::object({{"goalJson", json::Value(goal_text)}})));
  }
  json::Value plan(const std::string& body) {
    const std::string answer = call_text("calculate_goal_plan", body);
    auto parsed = json::parse_json_value_text(answer);
    EXPECT_TRUE(parsed) << answer;
    return parsed.value_or(json::Value());
  }
};

// kPinnedNow is 2026-03-01T10:00:00.250Z.
TEST_F(GoalTest, GoalsRunUntilReachedExpiredOrCanceled) {
  sign_in("owner", "admin");
  EXPECT_EQ(call_text("get_active_goal"), "null");
  EXPECT_EQ(call_text("cancel_goal"), "null");
  EXPECT_EQ(call_text("get_goal_history"), "null");

  // Running while short of the target and before its end: answered unchanged.
  const std::string running =
      R"({"target_profit":15,"days":1,"created_at":"2026-03-01T09:00:00+01:00","status":"active","note":"x"})";
  EXPECT_EQ(save(running), "null");
  EXPECT_EQ(call_text("get_active_goal"), json::to_text(json::Value(running)));

  // Profit of exactly the target inside the window: achieved, archived once.
  const auto product = add_product("A", 2000, 500, 10);
  sell(product, 1, 1500, "'2026-02-28 07:59:59'");  // before the goal began
  sell(product, 1, 2000, "'2026-03-01 09:00:00'");
  EXPECT_EQ(call_text("get_active_goal"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM settings WHERE key = 'active_goal'"), 0);
  json::Value list = history();
  ASSERT_EQ(list.as_array().size(), 1u);
  const json::Value& achieved = list.as_array()[0];
  EXPECT_EQ(achieved.get("status")->as_string(), "achieved");
  EXPECT_EQ(achieved.get("completed_at")->as_string(), "2026-03-01T10:00:00.250+00:00");
  EXPECT_EQ(achieved.get("archived_at")->as_string(), "2026-03-01T10:00:00.250+00:00");
  EXPECT_EQ(achieved.get("note")->as_string(), "x");

  // A cancelled copy of the same goal never lowers the achieved entry.
  EXPECT_EQ(save(running), "null");
  EXPECT_EQ(call_text("cancel_goal"), "null");
  list = history();
  ASSERT_EQ(list.as_array().size(), 1u);
  EXPECT_EQ(list.as_array()[0].get("status")->as_string(), "achieved");

  // Past its end without the target (a real "days" counts as one day, a zero
  // target is never reached): expired, keeping a completed_at already set.
  EXPECT_EQ(save(R"({"target_profit":0,"days":1.5,"created_at":"2026-02-28T10:00:00.250+00:00",)"
                 R"("completed_at":"kept"})"),
            "null");
  EXPECT_EQ(call_text("get_active_goal"), "null");
  list = history();
  ASSERT_EQ(list.as_array().size(), 2u);
  EXPECT_EQ(list.as_array()[1].get("status")->as_string(), "expired");
  EXPECT_EQ(list.as_array()[1].get("completed_at")->as_string(), "kept");

  // A goal without an offset is never judged; cancelling a text that is no
  // JSON archives it wrapped; a goal saved final goes straight to history.
  const std::string no_offset = R"({"target_profit":1,"days":1,"created_at":"2020-01-01 00:00:00"})";
  EXPECT_EQ(save(no_offset), "null");
  EXPECT_EQ(call_text("get_active_goal"), json::to_text(json::Value(no_offset)));
  EXPECT_EQ(save("not json"), "null");
  EXPECT_EQ(call_text("get_active_goal"), R"("not json")");
  EXPECT_EQ(call_text("cancel_goal"), "null");
  EXPECT_EQ(save(R"({"created_at":"c1","status":"canceled"})"), "null");
  EXPECT_EQ(call_text("get_active_goal"), "null");
  list = history();
  ASSERT_EQ(list.as_array().size(), 4u);
  EXPECT_EQ(list.as_array()[2].get("raw_goal_json")->as_string(), "not json");
  EXPECT_EQ(list.as_array()[2].get("status")->as_string(), "canceled");
  EXPECT_EQ(list.as_array()[3].get("created_at")->as_string(), "c1");
}

TEST_F(GoalTest, GoalCommandsGuardTheirKeysAndTheSettingsStayTheirs) {
  sign_in("Omar", "waiter");
  EXPECT_EQ(save(R"({"days":1})"), "ERR: Permission denied: goal.create");
  EXPECT_EQ(call_text("cancel_goal"), "ERR: Permission denied: goal.cancel");
  EXPECT_EQ(call_text("get_active_goal"), "null");  // any signed-in user reads
  const std::string missing = call_text("save_goal");
  EXPECT_NE(missing.find("goalJson"), std::string::npos) << missing;
  const std::string real_days = call_text("calculate_goal_plan", R"({"targetProfit":1,"days":1.5})");
  EXPECT_NE(real_days.find("days"), std::string::npos) << real_days;
  session_.clear();
  EXPECT_EQ(call_text("get_goal_history"), "ERR: Authentication required");
}

TEST_F(GoalTest, PlanIsDeterministicAndAllocatesCoreBeforeBuffer) {
  sign_in("owner", "admin");
  const auto steady = add_product("steady", 1000, 600, 40);
  const auto rare = add_product("rare", 5000, 1000, 3);
  add_product("never", 3000, 1000, 5);
  const auto loss = add_product("loss", 500, 800, 50);
  add_product("nocost", 900, 0, 10);
  for (int day = 1; day <= 60; ++day) {
    const std::string at = fmt::format("datetime('now', '-{} days', '+1 hours')", day);
    sell(steady, 2, 2000, at);
    if (day % 20 == 0) sell(rare, 1, 5000, at);
    sell(loss, 1, 500, at);
  }
  const std::string body = R"({"targetProfit":50,"days":7})";
  const std::string first = call_text("calculate_goal_plan", body);
  EXPECT_EQ(call_text("calculate_goal_plan", body), first);  // equal inputs, equal bytes
  EXPECT_EQ(first.rfind(R"({"target_profit":50.0,"days":7,"status":)", 0), 0u) << first;

  const json::Value result = plan(body);
  EXPECT_EQ(result.get("total_products")->get_i64(), 5);
  EXPECT_EQ(result.get("products_without_cost")->get_i64(), 1);
  EXPECT_DOUBLE_EQ(*result.get("coverage_percent")->get_f64(), 80.0);
  EXPECT_DOUBLE_EQ(*result.get("remaining_net_profit_target")->get_f64(), 50.0);
  EXPECT_TRUE(result.get("period_start")->is_null());
  EXPECT_TRUE(result.get("calibration_note")->is_null());
  // Stock x unit profit over the costed products in stock.
  EXPECT_DOUBLE_EQ(*result.get("max_possible_profit")->get_f64(), 40 * 4.0 + 3 * 40.0 + 5 * 20.0 + 50 * -3.0);

  const auto& items = result.get("items")->as_array();
  ASSERT_FALSE(items.empty());
  const std::string tiers = [&] {
    std::string t;
    for (const auto& item : items) t += item.get("tier")->as_string().substr(0, 1);
    return t;
  }();
  // Core items, then buffer, then stretch.
  const auto rank = [](char tier) { return tier == 'c' ? 0 : tier == 'b' ? 1 : 2; };
  EXPECT_TRUE(std::is_sorted(tiers.begin(), tiers.end(), [&](char a, char b) { return rank(a) < rank(b); })) << tiers;
  EXPECT_NE(tiers.find('b'), std::string::npos) << tiers;
  EXPECT_EQ(items[0].get("tier")->as_string(), "core");
  EXPECT_EQ(items[0].get("barcode")->as_string(), "steady");
  double core_and_buffer = 0;
  for (const auto& item : items) {
    const std::string tier = item.get("tier")->as_string();
    EXPECT_NE(item.get("barcode")->as_string(), "nocost");
    if (tier != "stretch") {
      EXPECT_NE(item.get("barcode")->as_string(), "loss") << "a product sold below cost gets no counted units";
      core_and_buffer += *item.get("expected_profit")->get_f64();
    }
    if (item.get("barcode")->as_string() == "never") {
      EXPECT_EQ(item.get("feasibility")->as_string(), "unknown");
      EXPECT_TRUE(item.get("demand_evidence")->get("last_sold_at")->is_null());
    }
  }
  EXPECT_DOUBLE_EQ(*result.get("total_achievable_profit")->get_f64(), core_and_buffer);
  EXPECT_GE(core_and_buffer, 50.0);
  const std::string reason = items[0].get("fit_reason")->as_string();
  EXPECT_EQ(reason.rfind("Sold 60 in the last 30 days across 60 sale days; ", 0), 0u) << reason;
  const double p10 = *result.get("expected_profit_p10")->get_f64();
  EXPECT_LE(p10, *result.get("expected_profit_p50")->get_f64());
  EXPECT_LE(*result.get("expected_profit_p50")->get_f64(), *result.get("expected_profit_p90")->get_f64());

  // A different target draws differently but stays deterministic.
  EXPECT_NE(call_text("calculate_goal_plan", R"({"targetProfit":51,"days":7})"), first);
}

TEST_F(GoalTest, PlanEdgesOfTargetDaysAndPeriod) {
  sign_in("owner", "admin");
  // No product with a cost and stock: nothing to plan with.
  json::Value empty = plan(R"({"targetProfit":100,"days":0})");
  EXPECT_EQ(empty.get("days")->get_i64(), 1);
  EXPECT_EQ(empty.get("items")->as_array().size(), 0u);
  EXPECT_DOUBLE_EQ(*empty.get("plan_confidence")->get_f64(), 0.0);
  EXPECT_EQ(empty.get("status")->as_string(), "not_achievable");
  EXPECT_EQ(json::to_text(*empty.get("risk_warnings")),
            R"(["In the lower 10% of simulations, profit reaches 0.00, short of the 100.00 target.",)"
            R"("Limited demand evidence: treat Core as the best current path, not a guarantee."])");
  EXPECT_DOUBLE_EQ(*empty.get("coverage_percent")->get_f64(), 0.0);
  EXPECT_EQ(plan(R"({"targetProfit":1,"days":500})").get("days")->get_i64(), 365);

  const auto product = add_product("A", 2000, 500, 10);
  sell(product, 1, 2000, "datetime('now', '-1 days')");
  sell(product, 1, 2000, "datetime('now')");

  // A zero or negative target: nothing counted to plan, fully confident.
  for (const char* target : {"0", "-5"}) {
    json::Value none = plan(std::string(R"({"targetProfit":)") + target + R"(,"days":3})");
    EXPECT_DOUBLE_EQ(*none.get("target_profit")->get_f64(), 0.0);
    EXPECT_DOUBLE_EQ(*none.get("plan_confidence")->get_f64(), 1.0);
    EXPECT_EQ(none.get("status")->as_string(), "achievable");
    for (const auto& item : none.get("items")->as_array()) EXPECT_EQ(item.get("tier")->as_string(), "stretch");
    EXPECT_DOUBLE_EQ(*none.get("expected_profit_p50")->get_f64(), 0.0);
  }

  // One bound only: today's profit is the period's, the target stays whole,
  // the bound is echoed trimmed and the blank one is absent.
  json::Value one = plan(R"({"targetProfit":40,"days":3,"periodStart":" 2020-01-01T00:00:00+00:00 ","periodEnd":"  "})");
  EXPECT_DOUBLE_EQ(*one.get("today_realized_profit")->get_f64(), 15.0);
  EXPECT_DOUBLE_EQ(*one.get("period_realized_profit")->get_f64(), 15.0);
  EXPECT_DOUBLE_EQ(*one.get("remaining_net_profit_target")->get_f64(), 40.0);
  EXPECT_EQ(one.get("period_start")->as_string(), "2020-01-01T00:00:00+00:00");
  EXPECT_TRUE(one.get("period_end")->is_null());

  // Both bounds: the period's profit less its expenses reduces the target.
  exec("INSERT INTO expenses (expense_id, date, amount, amount_cents, category, description) "
       "VALUES ('e1', date('now', '-1 days'), 5, 500, 'rent', 'x')");
  const std::string bounds =
      R"("periodStart":"2000-01-01T00:00:00+00:00","periodEnd":"2999-01-01T00:00:00+00:00")";
  json::Value both = plan(R"({"targetProfit":40,"days":3,)" + bounds + "}");
  EXPECT_DOUBLE_EQ(*both.get("period_realized_profit")->get_f64(), 30.0);
  EXPECT_DOUBLE_EQ(*both.get("period_expenses")->get_f64(), 5.0);
  EXPECT_DOUBLE_EQ(*both.get("period_net_profit")->get_f64(), 25.0);
  EXPECT_DOUBLE_EQ(*both.get("remaining_net_profit_target")->get_f64(), 15.0);
  EXPECT_DOUBLE_EQ(*both.get("daily_profit_target")->get_f64(), 5.0);
  json::Value reached = plan(R"({"targetProfit":20,"days":3,)" + bounds + "}");
  EXPECT_DOUBLE_EQ(*reached.get("remaining_net_profit_target")->get_f64(), 0.0);
  EXPECT_EQ(reached.get("status")->as_string(), "achievable");
  for (const auto& item : reached.get("items")->as_array()) EXPECT_EQ(item.get("tier")->as_string(), "stretch");
}

}  // namespace
}  // namespace pos::test
