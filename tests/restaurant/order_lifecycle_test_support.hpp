// Restaurant orders driven through their commands: seeding of products and
// sales, and short reads of what the commands left in the tables.
#pragma once

#include <cstdint>
#include <string>

#include "json/json.hpp"
#include "json/writer.hpp"
#include "restaurant_test_support.hpp"

namespace pos::test {

class OrderLifecycleTest : public RestaurantTest {
 protected:
  std::int64_t insert_product(const std::string& barcode, std::int64_t stock = 10) {
    auto g = guard();
    auto done = db::conn_execute(
        *g, "INSERT INTO products (barcode, name, price, price_cents, stock_quantity) VALUES (?1, ?1, 5, 500, ?2)",
        {barcode, stock});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  // A counter kitchen order kept on `sales`, or a plain paid sale.
  std::int64_t insert_sale(const std::string& payment_status, bool kitchen = true) {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO sales (device_id, total_amount, total_amount_cents, items_count, payment_status, kitchen_status) "
        "VALUES ('till', 5, 500, 1, ?1, ?2)",
        {payment_status, kitchen ? std::optional<std::string>("pending") : std::nullopt});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, [](const db::Row& row) -> Result<std::string> {
      auto text = TRY(row.get_optional_text(0));
      return text.value_or("<null>");
    });
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<failed>");
  }

  // Runs a command that answers a JSON object and gives its "id".
  std::int64_t id_of(const std::string& command, const std::string& body) {
    const auto answer = call_text(command, body);
    auto parsed = json::parse_json_value_text(answer);
    EXPECT_TRUE(parsed && parsed->get("id")) << command << " " << body << " -> " << answer;
    if (!parsed || !parsed->get("id")) return -1;
    return parsed->get("id")->get_i64().value_or(-1);
  }

  // The member `key` of the answer's object as JSON text ("<none>" when absent).
  static std::string member(const std::string& answer, const std::string& key) {
    auto parsed = json::parse_json_value_text(answer);
    if (!parsed || !parsed->get(key)) return "<none>";
    return json::json_value_to_text(*parsed->get(key));
  }

  // The order's event types, oldest first, comma-separated.
  std::string event_types(std::int64_t order_id) {
    return text("SELECT group_concat(event_type, ',') FROM (SELECT event_type FROM restaurant_order_events "
                "WHERE order_id = " + std::to_string(order_id) + " ORDER BY id)");
  }

  std::string last_payload(std::int64_t order_id, const std::string& type) {
    return text("SELECT event_payload_json FROM restaurant_order_events WHERE order_id = " +
                std::to_string(order_id) + " AND event_type = '" + type + "' ORDER BY id DESC LIMIT 1");
  }

  static std::string order_body(std::int64_t order_id, const std::string& rest = "") {
    return R"({"orderId":)" + std::to_string(order_id) + rest + "}";
  }
};

}  // namespace pos::test
