// A store database with the workshop's commands registered, a signed-in
// owner, and seeders for the rows the workshop points at (service orders,
// products).
#pragma once

#include <cstdint>
#include <string>

#include "commands/commands_test_support.hpp"
#include "json/json.hpp"
#include "phone/shop/phone_shop_commands.hpp"

namespace pos::test {

class WorkshopTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    services_.data_dir = dir_.path();
    commands::CommandTable table;
    phone::register_phone_shop_workshop_commands(table);
    start(std::move(table));
    owner_ = sign_in("Ana", "admin");
  }

  std::int64_t add_service_order(const std::string& item = "Phone") {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO service_orders (ticket_number, customer_name, item_name, received_at) "
        "VALUES ((SELECT COALESCE(MAX(ticket_number), 0) + 1 FROM service_orders), 'Customer', ?1, "
        "'2026-03-01T09:00:00+00:00')",
        {item});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  void add_product(const std::string& barcode, std::int64_t stock) {
    auto g = guard();
    auto done = db::conn_execute(
        *g, "INSERT INTO products (barcode, name, price, stock_quantity) VALUES (?1, ?1, 1.0, ?2)", {barcode, stock});
    ASSERT_TRUE(done) << done.error().message;
  }

  std::int64_t stock_of(const std::string& barcode) {
    auto g = guard();
    auto value = db::query_row(*g, "SELECT stock_quantity FROM products WHERE barcode = ?1", {barcode}, db::read_int64);
    EXPECT_TRUE(value) << barcode << ": " << value.error().message;
    return value.value_or(-1);
  }

  std::string scalar_text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, [](const db::Row& row) { return row.get_text(0); });
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<error>");
  }

  // The parsed answer of a call that must succeed (null after a failure,
  // which the expectation reports).
  json::Value ok(const std::string& name, const std::string& body) {
    const auto text = call_text(name, body);
    EXPECT_FALSE(text.starts_with("ERR: ")) << name << " " << body << " -> " << text;
    auto parsed = json::parse_json_value_text(text);
    return parsed ? *parsed : json::Value();
  }

  static std::string text_member(const json::Value& record, std::string_view key) {
    const auto* member = record.get(key);
    return member && member->is_string() ? member->as_string() : "<not text>";
  }
  static std::int64_t int_member(const json::Value& record, std::string_view key) {
    const auto* member = record.get(key);
    return member ? member->get_i64().value_or(-1) : -1;
  }

  commands::SessionUser owner_;
};

}  // namespace pos::test
