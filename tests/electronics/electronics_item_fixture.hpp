// A store database with the item commands of the electronics register behind
// the command handler, and small readers of what they wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "commands/commands_test_support.hpp"
#include "db/statement.hpp"
#include "electronics/electronics_commands.hpp"
#include "json/json.hpp"

namespace pos::electronics::test {

class ElectronicsItemTest : public pos::test::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    register_item_commands(table);
    start(std::move(table));
  }

  // electronics_register_create with a device object text, a product text
  // ("null" for none) and a key.
  std::string create(const std::string& device, const std::string& product = "null", const std::string& key = "") {
    return call_text("electronics_register_create", R"({"device":)" + device + R"(,"product":)" + product +
                                                        R"(,"idempotencyKey":")" + key + R"("})");
  }

  // Registers an item that must be accepted and answers its id.
  std::int64_t create_ok(const std::string& device, const std::string& product = "null") {
    const std::string answer = create(device, product);
    auto parsed = json::parse_json_value_text(answer);
    EXPECT_TRUE(parsed && parsed->get("id")) << answer;
    if (!parsed || !parsed->get("id")) return -1;
    return parsed->get("id")->get_i64().value_or(-1);
  }

  std::string update(std::int64_t id, const std::string& patch, std::int64_t expected_version) {
    return call_text("electronics_register_update", R"({"id":)" + std::to_string(id) + R"(,"patch":)" + patch +
                                                        R"(,"expectedVersion":)" +
                                                        std::to_string(expected_version) + "}");
  }

  std::string remove(std::int64_t id, std::int64_t expected_version, bool hard,
                     const std::optional<std::string>& reason = std::nullopt) {
    std::string body = R"({"id":)" + std::to_string(id) + R"(,"expectedVersion":)" +
                       std::to_string(expected_version) + R"(,"hard":)" + (hard ? "true" : "false");
    if (reason) body += R"(,"reason":")" + *reason + R"(")";
    return call_text("electronics_register_delete", body + "}");
  }

  // The first column of the first row as text ("NULL" for a null, "<none>"
  // when there is no row).
  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_optional_row(*g, sql, {}, [](const db::Row& row) -> Result<std::string> {
      auto v = TRY(row.get_value(0));
      if (std::holds_alternative<db::SqlNull>(v)) return std::string("NULL");
      if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
      if (auto* s = std::get_if<std::string>(&v)) return *s;
      return std::string("<other>");
    });
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value && *value ? **value : std::string("<none>");
  }

  std::string item_text(std::int64_t id, const std::string& expression) {
    return text("SELECT " + expression + " FROM electronics_register WHERE id=" + std::to_string(id));
  }

  // A member of a JSON answer, written back as compact text.
  static std::string member(const std::string& answer, const std::string& key) {
    auto parsed = json::parse_json_value_text(answer);
    if (!parsed) return "<not json: " + answer + ">";
    const json::Value* value = parsed->get(key);
    return value ? json::json_value_to_text(*value) : "<missing>";
  }

  void add_product(const std::string& barcode, std::int64_t stock) {
    exec("INSERT INTO products (barcode, name, price, stock_quantity) VALUES ('" + barcode + "', 'P', 1, " +
         std::to_string(stock) + ")");
  }
  std::int64_t stock_of(const std::string& barcode) {
    return scalar_int("SELECT stock_quantity FROM products WHERE barcode='" + barcode + "'");
  }
};

}  // namespace pos::electronics::test
