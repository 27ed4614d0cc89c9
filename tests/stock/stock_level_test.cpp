// Low stock, dead stock and restock recommendations on a clock pinned at
// 2026-03-01 10:00 UTC.
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "levels_test_support.hpp"
#include "stock/restock_store.hpp"
#include "stock/stock_level_clock.hpp"
#include "stock/stock_level_store.hpp"

namespace pos::stock {
namespace {

using test::LevelsTest;

class StockLevels : public LevelsTest {};

TEST_F(StockLevels, LowStockListsProductsAtOrBelowTheirMinimum) {
  insert_product({.barcode = "AT", .stock = 5, .min_stock = 5});
  insert_product({.barcode = "ABOVE", .stock = 6, .min_stock = 5});
  insert_product({.barcode = "ZERO", .stock = 0, .min_stock = 0});
  insert_product({.barcode = "NEG", .stock = -1, .min_stock = 0});
  EXPECT_EQ(call_text("get_low_stock_products"), "ERR: Authentication required");
  sign_in("Nadia", "cashier");
  std::string order;
  const auto low = call_value("get_low_stock_products");
  for (const auto& product : low.as_array())
    order += product.get("barcode")->as_string() + ":" + json::json_value_to_text(*product.get("stock_quantity")) + " ";
  EXPECT_EQ(order, "NEG:-1 ZERO:0 AT:5 ");
  // The whole product record, in its declared key order.
  EXPECT_EQ(call_text("get_low_stock_products").rfind(R"([{"id":4,"barcode":"NEG","name":"Product NEG","price":5.0,)", 0), 0u);
}

TEST_F(StockLevels, DeadStockListsWhatHasNotSoldSinceTheCutoff) {
  const auto never = insert_product({.barcode = "NEVER", .stock = 4, .cost_price = 2.5});
  insert_product({.barcode = "NOCOST", .stock = 4});
  const auto recent = insert_product({.barcode = "RECENT", .stock = 2});
  const auto old = insert_product({.barcode = "OLD", .stock = 3, .cost_price = 1.0});
  const auto gone = insert_product({.barcode = "GONE", .stock = 0});
  const auto unpaid = insert_product({.barcode = "UNPAID", .stock = 1});
  const auto t_form = insert_product({.barcode = "TFORM", .stock = 1});
  const auto t_edge = insert_product({.barcode = "TEDGE", .stock = 1});
  insert_sale(recent, "RECENT", 1, "2026-02-19 10:00:00");
  insert_sale(old, "OLD", 1, "2026-01-01 09:00:00");
  insert_sale(old, "OLD", 1, "2026-01-15 10:00:00");  // its last sale: 45 days back
  insert_sale(gone, "GONE", 1, "2025-01-01 10:00:00");
  // Any sale of the barcode counts, unpaid or voided.
  insert_sale(unpaid, "UNPAID", 1, "2026-02-25 10:00:00", "unpaid", "voided");
  insert_sale(t_form, "TFORM", 1, "2026-01-15T10:00:00.5Z");
  insert_sale(t_edge, "TEDGE", 1, "2026-01-30T09:59:59");  // one second before the cut-off

  EXPECT_EQ(call_text("list_dead_stock", R"({"daysThreshold":30})"), "ERR: Authentication required");
  const auto user = sign_in("Karim", "cashier");
  set_override(user.id, "inventory", false);
  EXPECT_EQ(call_text("list_dead_stock", R"({"daysThreshold":30})"), "ERR: Permission denied: inventory");
  sign_in("Amel", "admin");
  for (const auto* body : {R"({"daysThreshold":30.0})", "{}", R"({"daysThreshold":"30"})"})
    EXPECT_EQ(call_text("list_dead_stock", body).rfind("ERR: invalid args `daysThreshold`", 0), 0u) << body;

  EXPECT_EQ(call_text("list_dead_stock", R"({"daysThreshold":30})"),
            R"([{"barcode":"NEVER","category":"General","cost_value":10.0,"days_since":9999,"id":)" +
                std::to_string(never) + R"(,"last_sale_date":"Never","name":"Product NEVER","stock_quantity":4},)" +
                R"({"barcode":"NOCOST","category":"General","cost_value":0.0,"days_since":9999,"id":2,)"
                R"("last_sale_date":"Never","name":"Product NOCOST","stock_quantity":4},)"
                R"({"barcode":"OLD","category":"General","cost_value":3.0,"days_since":45,"id":)" +
                std::to_string(old) + R"(,"last_sale_date":"2026-01-15 10:00:00","name":"Product OLD","stock_quantity":3},)" +
                R"({"barcode":"TFORM","category":"General","cost_value":0.0,"days_since":45,"id":)" +
                std::to_string(t_form) + R"(,"last_sale_date":"2026-01-15T10:00:00.5Z","name":"Product TFORM","stock_quantity":1},)" +
                R"({"barcode":"TEDGE","category":"General","cost_value":0.0,"days_since":30,"id":)" +
                std::to_string(t_edge) + R"(,"last_sale_date":"2026-01-30T09:59:59","name":"Product TEDGE","stock_quantity":1}])");

  // A threshold below zero puts the cut-off in the future: every stocked product.
  EXPECT_EQ(call_value("list_dead_stock", R"({"daysThreshold":-1})").as_array().size(), 7u);
  for (const auto* body : {R"({"daysThreshold":9223372036854775807})", R"({"daysThreshold":-9223372036854775808})",
                           R"({"daysThreshold":800000})"})
    EXPECT_EQ(call_text("list_dead_stock", body), "ERR: Dead-stock threshold is out of range") << body;
}

TEST_F(StockLevels, SaleTimesReadInEitherFormAndAsUtc) {
  const auto now = test::kPinnedNow;
  struct Case {
    std::string text;
    std::int64_t days;
  };
  for (const auto& c : std::vector<Case>{
           {"2026-01-15 10:00:00", 45},
           {"2026-01-15T10:00:00", 45},
           {"2026-01-15 10:00:01", 44},
           {"2026-01-15T10:00:00.999+00:00", 45},
           {"2026-01-15T12:00:01+02:00", 44},
           {"2026-01-15T08:00:01-02:00", 44},
           {"2026-03-03 10:00:00", -1},  // later than now
           {"2026-02-30 10:00:00", 0},  // no such day
           {"2026-01-15", 0},
           {"yesterday", 0},
           {"2026-01-15 10:00:00 extra", 0},
       })
    EXPECT_EQ(days_since_sale(c.text, now), c.days) << c.text;
  EXPECT_EQ(utc_sql_time(now), "2026-03-01 10:00:00");
  EXPECT_EQ(dead_stock_cutoff(now, 30).value_or("?"), "2026-01-30 10:00:00");
}

TEST_F(StockLevels, RestockJudgesEachProductFromItsLastThirtyDays) {
  struct Case {
    std::string barcode;
    std::int64_t stock, min_stock, sold;
    std::string expected;  // rate, days, order, priority; empty when not listed
  };
  const std::vector<Case> cases = {
      {"OUT", 0, 5, 0, "0.0 0.0 10 Critical"},
      {"NEG", -2, 5, 0, "0.0 0.0 12 High"},
      {"IDLE", 4, 5, 0, "0.0 999.0 6 Low"},
      {"LOW", 3, 5, 15, "0.5 6.0 12 High"},
      {"MED", 8, 5, 30, "1.0 8.0 22 Medium"},
      {"SLOW", 10, 5, 3, "0.1 100.0 0 Low"},
      {"PLENTY", 11, 5, 0, ""},
  };
  for (const auto& c : cases) {
    const auto id = insert_product({.barcode = c.barcode, .stock = c.stock, .min_stock = c.min_stock});
    if (c.sold > 0) insert_sale(id, c.barcode, c.sold, "2026-02-20 08:00:00");
    if (c.barcode == "SLOW") {
      // None of these count: unpaid, voided, older than 30 days.
      insert_sale(id, c.barcode, 100, "2026-02-20 08:00:00", "unpaid");
      insert_sale(id, c.barcode, 100, "2026-02-20 08:00:00", "paid", "voided");
      insert_sale(id, c.barcode, 100, "2026-01-30 09:59:59");
    }
  }
  EXPECT_EQ(call_text("get_restock_recommendations"), "ERR: Authentication required");
  sign_in("Nadia", "cashier");
  const auto list = call_value("get_restock_recommendations").as_array();
  std::map<std::string, std::string> judged;
  std::string order;
  for (const auto& r : list) {
    const auto barcode = r.get("barcode")->as_string();
    judged[barcode] = json::json_value_to_text(*r.get("avg_daily_sales")) + " " +
                      json::json_value_to_text(*r.get("days_until_stockout")) + " " +
                      json::json_value_to_text(*r.get("recommended_order_quantity")) + " " +
                      r.get("priority")->as_string();
    order += barcode + " ";
  }
  for (const auto& c : cases) {
    if (c.expected.empty()) EXPECT_FALSE(judged.contains(c.barcode)) << c.barcode;
    else EXPECT_EQ(judged[c.barcode], c.expected) << c.barcode;
  }
  // Out of stock first (in either order: neither sells), then at or below the
  // minimum, then up to twice it; fastest sellers first within each group.
  EXPECT_TRUE(order == "OUT NEG LOW IDLE MED SLOW " || order == "NEG OUT LOW IDLE MED SLOW ") << order;
  EXPECT_NE(call_text("get_restock_recommendations")
                .find(R"({"product_id":1,"barcode":"OUT","name":"Product OUT","category":"General","current_stock":0,)"
                      R"("min_stock":5,"avg_daily_sales":0.0,"days_until_stockout":0.0,"recommended_order_quantity":10,)"
                      R"("priority":"Critical"})"),
            std::string::npos);

  // The twin for outside tools keeps the first rows, 1 to 50 of them.
  EXPECT_EQ(query_restock_candidates(*db_, 0, test::kPinnedNow).value().size(), 1u);
  EXPECT_EQ(query_restock_candidates(*db_, 3, test::kPinnedNow).value().at(2).barcode, "LOW");
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
       "INSERT INTO products (barcode, name, price, stock_quantity, min_stock) SELECT 'Q' || i, 'Q', 1, 0, 1 FROM n");
  EXPECT_EQ(query_restock_candidates(*db_, 500, test::kPinnedNow).value().size(), 50u);
}

TEST_F(StockLevels, RestockJudgementHoldsAtTheEdges) {
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    std::int32_t stock, minimum;
    double rate, days;
    std::int32_t order;
    std::string priority;
  };
  for (const auto& c : std::vector<Case>{
           {0, 5, 0.4, 0.0, 12, "Critical"},
           {4, 5, 0.5, 8.0, 11, "High"},
           {8, 5, 0.5, 16.0, 7, "Low"},
           {8, 5, 2.0, 4.0, 52, "High"},
           {3, 2, 0.0, 999.0, 1, "Low"},
           {-3, 0, 0.0, 0.0, 3, "High"},
           {20, 5, 1.5, 20.0 / 1.5, 25, "Medium"},
           {0, kMax, 0.0, 0.0, kMax, "Critical"},    // twice the minimum saturates
           {kMin, 5, 0.0, 0.0, kMax, "High"},        // the order saturates, never wraps negative
           {5, 1, 1e300, 5.0 / 1e300, kMax - 5, "High"},
       }) {
    ReorderRecommendation r;
    r.current_stock = c.stock;
    r.min_stock = c.minimum;
    r.avg_daily_sales = c.rate;
    judge_restock(r);
    EXPECT_DOUBLE_EQ(r.days_until_stockout, c.days) << c.stock << "/" << c.minimum << "/" << c.rate;
    EXPECT_EQ(r.recommended_order_quantity, c.order) << c.stock << "/" << c.minimum << "/" << c.rate;
    EXPECT_EQ(r.priority, c.priority) << c.stock << "/" << c.minimum << "/" << c.rate;
  }
}

}  // namespace
}  // namespace pos::stock
