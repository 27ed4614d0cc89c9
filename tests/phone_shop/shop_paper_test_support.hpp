// A store database in a temp folder with the paper commands of the phone
// shop registered, the data folder pointed at the temp folder, and a clock
// the test may move.
#pragma once

#include <chrono>
#include <string>

#include "commands/commands_test_support.hpp"
#include "json/json.hpp"
#include "phone/shop/phone_shop_commands.hpp"

namespace pos::test {

class ShopPaperTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    services_.data_dir = dir_.path();
    now_ = kPinnedNow;
    services_.clock = [this] { return now_; };
    commands::CommandTable table;
    phone::register_phone_shop_paper_commands(table);
    start(std::move(table));
  }

  // The answer parsed; a failure fails the test and answers null.
  json::Value call_ok(const std::string& name, const std::string& body) {
    std::string text = call_text(name, body);
    EXPECT_FALSE(text.starts_with("ERR: ")) << name << " " << body << ": " << text;
    auto parsed = json::parse_json_value_text(text);
    return parsed ? *parsed : json::Value();
  }

  std::string text_at(const json::Value& value, std::string_view key) {
    const json::Value* member = value.get(key);
    return member != nullptr && member->is_string() ? member->as_string() : std::string("<missing>");
  }
  std::int64_t int_at(const json::Value& value, std::string_view key) {
    const json::Value* member = value.get(key);
    return member != nullptr && member->is_integer() ? *member->get_i64() : -999;
  }

  void advance(std::chrono::milliseconds step) { now_ += step; }

  std::chrono::system_clock::time_point now_;
};

}  // namespace pos::test
