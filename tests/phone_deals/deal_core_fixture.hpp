// A store database with the deal commands (and the checkout's) registered, a
// signed-in user, and small helpers to write deal requests and read rows.
#pragma once

#include <chrono>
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
    // The deal clock moves only when a test moves it.
    services_.clock = [this] { return now_; };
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

  // The number of rows of each table a deal writes, to show that a refused
  // call left none.
  std::string deal_row_counts() {
    std::string out;
    for (const char* table : {"phone_deals", "phone_deal_parties", "phone_deal_lines", "phone_deal_settlements",
                              "phone_deal_installment_slices", "phone_deal_holdbacks", "phone_deal_collateral",
                              "phone_deal_consignments", "phone_deal_ledger_links", "phone_deal_operations",
                              "phone_deal_reference_sequence", "customer_credits", "credit_transactions"})
      out += std::string(table) + "=" + std::to_string(scalar_int(std::string("SELECT COUNT(*) FROM ") + table)) + " ";
    out += "audit=" + std::to_string(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action LIKE 'phone_deal.%'"));
    return out;
  }

  // The member of an answer text, as compact JSON.
  static std::string member(const std::string& answer, std::string_view key) {
    const json::Value value = parse(answer);
    const json::Value* m = value.get(key);
    return m == nullptr ? "<missing>" : json::json_value_to_text(*m);
  }
  static std::string id_of(const std::string& answer) {
    const json::Value value = parse(answer);
    const json::Value* m = value.get("id");
    return m != nullptr && m->is_string() ? m->as_string() : "<no id>";
  }

  // "phone_deal_create" with `input` under `key`.
  std::string create(const std::string& input, const std::string& key) {
    return call_text("phone_deal_create", R"({"input":)" + input + R"(,"idempotencyKey":")" + key + R"("})");
  }

  std::chrono::system_clock::time_point now_ = kPinnedNow;

  static json::Value parse(const std::string& text) {
    auto parsed = json::parse_json_value_text(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(json::Value());
  }
};

}  // namespace pos::test
