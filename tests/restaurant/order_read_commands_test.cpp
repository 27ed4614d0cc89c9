// A table's active order through the command handler: signed-in staff only.
#include <gtest/gtest.h>

#include "restaurant_test_support.hpp"

namespace pos::restaurant {
namespace {

class OrderReadCommands : public test::RestaurantTest {};

TEST_F(OrderReadCommands, ATablesActiveOrderOrNull) {
  const auto table = insert_table(insert_floor(), 4);
  const auto body = R"({"tableId":)" + std::to_string(table) + "}";
  EXPECT_EQ(call_text("restaurant_get_active_order_for_table", body), "ERR: Authentication required");
  sign_in("Lina", "waiter");
  EXPECT_EQ(call_text("restaurant_get_active_order_for_table", body), "null");
  insert_order("ord-1", {.table_id = table});
  const auto answer = call_text("restaurant_get_active_order_for_table", body);
  EXPECT_EQ(answer.rfind(R"({"id":)", 0), 0u) << answer;
  EXPECT_NE(answer.find(R"("public_id":"ord-1")"), std::string::npos) << answer;
  EXPECT_EQ(call_text("restaurant_get_active_order_for_table", R"({"tableId":"4"})").rfind("ERR: invalid args", 0), 0u);
}

}  // namespace
}  // namespace pos::restaurant
