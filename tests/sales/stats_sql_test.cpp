// The shared cents and return-date expressions, and what completed returns
// take back of the profit.
#include <gtest/gtest.h>

#include "commands/commands_test_support.hpp"
#include "sales/stats_sql.hpp"

namespace pos::sales {
namespace {

class StatsSql : public test::CommandsTest {
 protected:
  std::int64_t cents(const std::string& sql) { return scalar_int(sql); }
};

TEST_F(StatsSql, CentsAndDatesFallBackOnOlderColumns) {
  exec("INSERT INTO products (id, barcode, name, price, cost_price, cost_price_cents) VALUES "
       "(1, 'A', 'a', 1, 12.5, NULL), (2, 'B', 'b', 1, 12.0, 0), (3, 'C', 'c', 1, NULL, NULL)");
  for (const auto& [id, expected] : std::vector<std::pair<int, std::int64_t>>{{1, 1250}, {2, 0}, {3, 0}})
    EXPECT_EQ(cents("SELECT " + product_cost_cents_sql("p") + " FROM products p WHERE id = " + std::to_string(id)),
              expected)
        << id;

  exec("INSERT INTO sales (id, device_id, total_amount, items_count) VALUES (1, 'till', 1, 1)");
  exec("INSERT INTO sale_items (id, sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, "
       "cost_price_cents_at_sale) VALUES (1, 1, 1, 'A', 'a', 1, 1, 1, 0), (2, 1, 1, 'A', 'a', 1, 1, 1, NULL), "
       "(3, 1, 3, 'C', 'c', 1, 1, 1, NULL)");
  for (const auto& [id, expected] : std::vector<std::pair<int, std::int64_t>>{{1, 0}, {2, 1250}, {3, 0}})
    EXPECT_EQ(cents("SELECT " + sale_item_cost_cents_sql("p") +
                    " FROM sale_items si LEFT JOIN products p ON p.id = si.product_id WHERE si.id = " +
                    std::to_string(id)),
              expected)
        << id;

  EXPECT_EQ(cents("SELECT " + refund_cents_sql("r") + " FROM (SELECT NULL AS refund_amount_cents, 5.5 AS refund_amount) r"),
            550);
  EXPECT_EQ(cents("SELECT " + refund_cents_sql("r") + " FROM (SELECT NULL AS refund_amount_cents, NULL AS refund_amount) r"),
            0);
  auto g = guard();
  const auto date = db::query_row(*g,
                                  "SELECT " + return_date_sql("r") +
                                      " FROM (SELECT '' AS completed_at, '2024-05-02 10:00:00' AS updated_at, "
                                      "'2024-05-01 09:00:00' AS created_at) r",
                                  {}, db::read_text);
  ASSERT_TRUE(date) << date.error().message;
  EXPECT_EQ(*date, "2024-05-02 10:00:00");
}

TEST_F(StatsSql, CompletedReturnsTakeBackRefundLessCostInTheirWindow) {
  exec("INSERT INTO products (id, barcode, name, price, cost_price, cost_price_cents) VALUES (1, 'A', 'a', 5, 3, 300)");
  exec("INSERT INTO sales (id, device_id, total_amount, items_count) VALUES (1, 'till', 10, 2)");
  exec("INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, "
       "cost_price_cents_at_sale) VALUES (1, 1, 'A', 'a', 2, 5, 10, 300)");
  const auto add_return = [&](const std::string& status, std::int64_t refund_cents, const std::string& completed_at) {
    exec("INSERT INTO returns (original_sale_id, product_barcode, product_name, quantity, refund_amount, "
         "refund_amount_cents, reason, status, completed_at, created_at) VALUES (1, 'A', 'a', 2, " +
         std::to_string(refund_cents / 100.0) + ", " + std::to_string(refund_cents) + ", 'DEFECTIVE', '" + status +
         "', '" + completed_at + "', '2024-05-01 08:00:00')");
  };
  add_return("COMPLETED", 1000, "2024-05-01 10:00:00");  // 1000 - 2 x 300
  add_return("completed", 500, "2024-05-01 11:00:00");   // below the goods' cost: 0
  add_return("PENDING", 1000, "2024-05-01 12:00:00");
  add_return("COMPLETED", 1000, "2024-05-02 00:00:00");  // on the end bound
  auto g = guard();
  const auto taken = sum_completed_returns(*g, "2024-05-01 00:00:00", "2024-05-02 00:00:00");
  ASSERT_TRUE(taken) << taken.error().message;
  EXPECT_EQ(*taken, 400);
}

}  // namespace
}  // namespace pos::sales
