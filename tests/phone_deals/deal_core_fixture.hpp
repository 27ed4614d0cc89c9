// A store database with the deal commands (and the checkout's) registered, a
// signed-in user, and small helpers to write deal requests and read rows.
#pragma once

#include <string>

#include "checkout/checkout_commands.hpp"
#include "commands/command_table.hpp"
#include "json/json.hpp"
#include "phone/deals/phone_deal_commands.hpp"
#include "../commands/commands_test_support.hpp"

namespace pos::test {

class DealCoreTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    phone::register_phone_deal_commands(table);
    checkout::register_checkout_commands(table);
    start(std::move(table));
  }

  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_text);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<none>");
  }

  static json::Value parse(const std::string& text) {
    auto parsed = json::parse_json_value_text(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(json::Value());
  }
};

}  // namespace pos::test
