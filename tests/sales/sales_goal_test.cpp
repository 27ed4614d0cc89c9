// The sales-goal figures: progress toward a goal, expenses between two days,
// the status of a goal text and the archive of finished goals.
#include <gtest/gtest.h>

#include "commands/commands_test_support.hpp"
#include "db/settings.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "sales/sales_goal.hpp"

namespace pos::sales {
namespace {

const WallClock kClock = [] { return test::kPinnedNow; };
constexpr std::string_view kNowText = "2026-03-01T10:00:00.250+00:00";

class SalesGoal : public test::CommandsTest {
 protected:
  void archive(std::string_view goal, std::string_view status) {
    auto g = guard();
    auto done = append_goal_history(*g, goal, status, kClock);
    ASSERT_TRUE(done) << done.error().message;
  }

  json::Array history() {
    auto g = guard();
    auto text = db::read_setting_on(*g, "goal_history");
    EXPECT_TRUE(text && *text);
    auto parsed = json::parse_json_value_text(text && *text ? **text : "null");
    EXPECT_TRUE(parsed && parsed->is_array());
    return parsed && parsed->is_array() ? parsed->as_array() : json::Array{};
  }

  static std::string text(const json::Value& value) { return json::json_value_to_text(value); }
};

TEST_F(SalesGoal, StatusFieldIsReadOnlyFromAStringStatus) {
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {R"({"status":"achieved","days":3})", "achieved"},
      {R"({"status":""})", ""},
      {R"({"status":3})", std::nullopt},
      {R"({"status":null})", std::nullopt},
      {R"(["status"])", std::nullopt},
      {"not json", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [goal, expected] : cases) EXPECT_EQ(json_status_field(goal), expected) << goal;
}

TEST_F(SalesGoal, DayOfATimeTextIsTheDayOfItsOwnOffset) {
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"2024-05-01T23:30:00-02:00", "2024-05-01"},  // 2024-05-02 in UTC
      {"2024-05-01T00:30:00+05:00", "2024-05-01"},
      {"  2024-05-01T10:00:00.123456Z \n", "2024-05-01"},
      {"2024-05-01 10:00:00", "2024-05-01"},
      {"2024-05-01", "2024-05-01"},
      {"2024-02-29whatever", "2024-02-29"},
      {"2023-02-29 10:00:00", std::nullopt},
      {"01/05/2024", std::nullopt},
      {"2024-05-0", std::nullopt},
      {"2024-05-1é", std::nullopt},  // the tenth byte ends inside a character
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(date_of_time_text(text), expected) << text;
}

TEST_F(SalesGoal, ExpensesRunFromTheStartDayToTheDayBeforeTheEnd) {
  exec("INSERT INTO expenses (expense_id, date, category, amount, amount_cents) VALUES "
       "('e1', '2024-04-30', 'rent', 1.00, 100), ('e2', '2024-05-01', 'rent', 2.00, 200), "
       "('e3', '2024-05-15', 'power', 12.34, 0), "  // an older row: cents from the amount
       "('e4', '2024-05-31', 'rent', 4.00, 400), ('e5', '2024-06-01', 'rent', 8.00, 800)");
  using Bound = std::optional<std::string>;
  const struct {
    Bound start, end;
    std::int64_t cents;
  } cases[] = {
      {"2024-05-01T00:00:00+00:00", "2024-06-01T00:00:00+00:00", 200 + 1234 + 400},
      {"2024-05-01T00:00:00+00:00", "2024-06-01", 200 + 1234 + 400},
      {"2024-05-01T00:00:00+00:00", "2024-06-01T00:00:01+00:00", 200 + 1234 + 400 + 800},
      {"2024-05-01 08:00:00", "2024-05-31T23:00:00-05:00", 200 + 1234 + 400},  // the end's own day
      {"2024-05-15T00:00:00+00:00", "2024-05-15T00:00:00+00:00", 0},
      {"2024-06-01", "2024-05-01", 0},
      {std::nullopt, "2024-06-01", 0},
      {"2024-05-01", std::nullopt, 0},
      {"someday", "2024-06-01", 0},
      {"2024-05-01", "later", 0},
  };
  for (const auto& c : cases) {
    auto g = guard();
    const auto sum = sum_expenses_cents_between(*g, c.start, c.end);
    ASSERT_TRUE(sum) << sum.error().message;
    EXPECT_EQ(*sum, c.cents) << c.start.value_or("-") << " .. " << c.end.value_or("-");
  }
}

TEST_F(SalesGoal, ProgressIsLineProfitLessReturnsAndExpensesOfTheWindow) {
  exec(R"(
    INSERT INTO products (id, barcode, name, price, cost_price, cost_price_cents) VALUES
      (1, 'A', 'Tea', 5, 3, 300), (2, 'B', 'Gift wrap', 10, 0, 0), (3, 'C', 'Kettle', 20, 10, 1000);
    INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, payment_status,
                       subtotal, subtotal_cents, discount_amount, discount_amount_cents) VALUES
      (1, '2024-05-10 12:00:00', 'till', 18, 1800, 3, 'paid', 20, 2000, 2, 200),
      (2, '2024-05-20 09:00:00', 'till', 0, 0, 1, 'paid', 5, 500, 8, 800),
      (3, '2024-05-21 09:00:00', 'till', 10, 1000, 1, 'unpaid', 10, 1000, 0, 0),
      (4, '2024-06-01 00:00:00', 'till', 10, 1000, 1, 'paid', 10, 1000, 0, 0),
      (5, '2024-05-02 09:00:00', 'till', 8, 0, 1, 'paid', NULL, NULL, 0, 0);
    INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal,
                            subtotal_cents, cost_price_cents_at_sale, item_status) VALUES
      (1, 1, 'A', 'Tea', 2, 5, 10, 1000, NULL, 'served'),   -- 1000 - 100 share - 2 x 300 = 300
      (1, 2, 'B', 'Gift wrap', 1, 10, 10, 1000, NULL, NULL), -- no cost: left out
      (1, 1, 'A', 'Tea', 1, 5, 5, 500, NULL, 'voided'),
      (2, 3, 'C', 'Kettle', 1, 5, 5, 500, 400, NULL),        -- discount above the line: 0 - 400
      (3, 1, 'A', 'Tea', 1, 10, 10, 1000, NULL, NULL),       -- unpaid
      (4, 1, 'A', 'Tea', 1, 10, 10, 1000, NULL, NULL),       -- on the end bound
      (5, 1, 'A', 'Tea', 1, 8, 8, 0, NULL, NULL);            -- older row: 800 - 300
    INSERT INTO returns (original_sale_id, product_barcode, product_name, quantity, refund_amount,
                         refund_amount_cents, status, completed_at) VALUES
      (1, 'A', 'Tea', 1, 5, 500, 'COMPLETED', '2024-05-25 10:00:00'),  -- takes back 500 - 300
      (1, 'A', 'Tea', 1, 5, 500, 'COMPLETED', '2024-06-02 10:00:00');
    INSERT INTO expenses (expense_id, date, category, amount, amount_cents) VALUES
      ('e1', '2024-05-15', 'power', 1.5, 150), ('e2', '2024-06-01', 'rent', 999, 99900);
  )");
  const auto progress = goal_sales_progress_query(*db_, "2024-05-01T00:00:00+00:00", "2024-06-01T00:00:00+00:00");
  ASSERT_TRUE(progress) << progress.error().message;
  // gross 300 - 400 + 500 = 400; less 200 returned and 150 of expenses
  EXPECT_DOUBLE_EQ(*progress, 0.5);

  const auto empty = goal_sales_progress_query(*db_, "2023-01-01T00:00:00+00:00", "2023-02-01T00:00:00+00:00");
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_EQ(*empty, 0.0);
}

TEST_F(SalesGoal, ArchiveWrapsOddGoalsAndNeverLowersAStatus) {
  archive("not a goal", "expired");
  archive("[1,2]", "canceled");
  auto list = history();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(text(list[0]), std::string(R"({"archived_at":")") + std::string(kNowText) + R"(","completed_at":")" +
                               std::string(kNowText) + R"(","raw_goal_json":"not a goal","status":"expired"})");
  EXPECT_EQ(text(*list[1].get("raw_goal")), "[1,2]");
  EXPECT_EQ(*list[1].get("status")->get_string(), "canceled");

  const std::string goal_a = R"({"created_at":"2026-01-01T00:00:00+00:00","target_profit":100,"days":30})";
  archive(goal_a, "achieved");
  archive(goal_a, "canceled");  // lower: the achieved entry stays
  archive(R"({"created_at":"2026-02-01T00:00:00+00:00","target_profit":50,"completed_at":null})", "expired");
  archive(R"({"created_at":"2026-02-01T00:00:00+00:00","target_profit":60,"completed_at":"2026-02-20T08:00:00+00:00"})",
          "achieved");  // higher: replaces in place
  archive(R"({"target_profit":5})", "canceled");
  archive(R"({"target_profit":5})", "canceled");  // no created_at: appended again
  archive(R"({"created_at":"","target_profit":7})", "achieved");

  list = history();
  ASSERT_EQ(list.size(), 7u);
  EXPECT_EQ(*list[2].get("status")->get_string(), "achieved");
  EXPECT_EQ(*list[2].get("target_profit")->get_i64(), 100);
  EXPECT_EQ(*list[3].get("status")->get_string(), "achieved");
  EXPECT_EQ(*list[3].get("target_profit")->get_i64(), 60);
  EXPECT_EQ(*list[3].get("completed_at")->get_string(), "2026-02-20T08:00:00+00:00");  // kept as given
  EXPECT_EQ(*list[4].get("target_profit")->get_i64(), 5);
  EXPECT_EQ(*list[5].get("target_profit")->get_i64(), 5);
  EXPECT_EQ(*list[6].get("target_profit")->get_i64(), 7);
  for (const auto& entry : list) EXPECT_EQ(*entry.get("archived_at")->get_string(), kNowText);

  // Equal rank replaces with the newer data.
  archive(R"({"created_at":"2026-01-01T00:00:00+00:00","target_profit":101})", "achieved");
  list = history();
  ASSERT_EQ(list.size(), 7u);
  EXPECT_EQ(*list[2].get("target_profit")->get_i64(), 101);
}

TEST_F(SalesGoal, ArchiveKeepsTheNewestFiftyAndRestartsABrokenHistory) {
  exec("INSERT INTO settings (key, value) VALUES ('goal_history', '{broken')");
  archive(R"({"created_at":"g-new"})", "achieved");
  ASSERT_EQ(history().size(), 1u);

  json::Array full;
  for (int i = 0; i < 50; ++i) full.push_back(json::Value::object({{"created_at", json::Value("g" + std::to_string(i))}}));
  {
    auto g = guard();
    ASSERT_TRUE(db::write_setting_on(*g, "goal_history", json::json_value_to_text(json::Value(std::move(full)))));
  }
  archive(R"({"created_at":"g50"})", "expired");
  const auto list = history();
  ASSERT_EQ(list.size(), 50u);
  EXPECT_EQ(*list.front().get("created_at")->get_string(), "g1");
  EXPECT_EQ(*list.back().get("created_at")->get_string(), "g50");
}

}  // namespace
}  // namespace pos::sales
