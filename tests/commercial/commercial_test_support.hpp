// A store database with every commercial command registered, an admin signed
// in, the clock pinned (2026-03-01T10:00:00.250Z) and the local zone one hour
// east of UTC, plus builders of document arguments.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "commands/commands_test_support.hpp"
#include "commercial/commercial_commands.hpp"

namespace pos::test {

class CommercialTest : public CommandsTest {
 protected:
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) saved_zone_ = zone;
    ::setenv("TZ", "Etc/GMT-1", 1);
    ::tzset();
    CommandsTest::SetUp();
    commands::CommandTable table;
    commercial::register_commercial_commands(table);
    start(std::move(table));
    sign_in("Amina", "admin");
  }

  void TearDown() override {
    CommandsTest::TearDown();
    if (saved_zone_) ::setenv("TZ", saved_zone_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

  // Argument builders and answer readers, also for helpers outside the fixture.
 public:
  // One line as the page sends it.
  static json::Value line(const std::string& description, double quantity, double unit_price, std::int64_t vat_rate = 20,
                          double discount = 0, double total = 0, std::int64_t order = 0) {
    return json::Value::object({{"line_order", json::Value(order)},
                                {"description", json::Value(description)},
                                {"quantity", json::Value(quantity)},
                                {"unit_price", json::Value(unit_price)},
                                {"discount_amount", json::Value(discount)},
                                {"vat_rate", json::Value(vat_rate)},
                                {"total_amount", json::Value(total)}});
  }

  // A new document of `kind` with one line of 2 x 50.00 at 20 %, no id, no
  // number, no payments key.
  static json::Value document(const std::string& kind = "invoice", const std::string& status = "draft") {
    return json::Value::object({{"public_id", json::Value("")},
                                {"kind", json::Value(kind)},
                                {"status", json::Value(status)},
                                {"party_role", json::Value("customer")},
                                {"party_id", json::Value("")},
                                {"party_name", json::Value("Atlas Trading")},
                                {"document_number", json::Value("")},
                                {"currency", json::Value("DH")},
                                {"issued_at", json::Value("2026-03-01")},
                                {"due_at", json::Value("2026-03-31")},
                                {"subtotal_amount", json::Value(0.0)},
                                {"discount_amount", json::Value(0.0)},
                                {"vat_0_amount", json::Value(0.0)},
                                {"vat_7_amount", json::Value(0.0)},
                                {"vat_10_amount", json::Value(0.0)},
                                {"vat_14_amount", json::Value(0.0)},
                                {"vat_20_amount", json::Value(0.0)},
                                {"total_amount", json::Value(0.0)},
                                {"paid_amount", json::Value(0.0)},
                                {"balance_due", json::Value(0.0)},
                                {"legal_mentions", json::Value("")},
                                {"notes", json::Value("")},
                                {"payment_schedule_json", json::Value("[]")},
                                {"party_snapshot_json", json::Value("{\"name\":\"Atlas Trading\"}")},
                                {"company_snapshot_json", json::Value("")},
                                {"created_by", json::Value("")},
                                {"created_at", json::Value("")},
                                {"updated_at", json::Value("")},
                                {"lines", json::Value::array({line("Consulting", 2, 50)})}});
  }

  static void set(json::Value& object, const std::string& key, json::Value value) {
    object.as_object().set(key, std::move(value));
  }

  static std::string body(const std::string& key, const json::Value& value) {
    return json::json_value_to_text(json::Value::object({{key, value}}));
  }

 protected:
  std::string save_text(const json::Value& doc) { return call_text("save_commercial_document", body("document", doc)); }

  // Saves and answers the stored document; fails the test on a refusal.
  json::Value save(const json::Value& doc) { return parsed(save_text(doc)); }

 public:
  static json::Value parsed(const std::string& text) {
    auto value = json::parse_json_value_text(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(json::Value());
  }

  static std::string str(const json::Value& object, const std::string& key) {
    const auto* member = object.get(key);
    if (!member) return "<absent>";
    if (member->is_null()) return "<null>";
    if (const auto* text = member->get_string()) return *text;
    return json::json_value_to_text(*member);
  }

 protected:
  std::string by_id(const std::string& command, const std::string& public_id, const std::string& extra = "") {
    return call_text(command, R"({"publicId":")" + public_id + "\"" + extra + "}");
  }

  std::string pay(const std::string& public_id, double amount, const std::string& method = "bank_transfer") {
    return call_text("add_commercial_document_payment",
                     json::json_value_to_text(json::Value::object(
                         {{"publicId", json::Value(public_id)},
                          {"payment", json::Value::object({{"payment_date", json::Value("2026-03-02")},
                                                           {"payment_method", json::Value(method)},
                                                           {"reference", json::Value("")},
                                                           {"amount", json::Value(amount)},
                                                           {"notes", json::Value("")}})}})));
  }

  // The dispatcher keeps its own copy of the services.
  void pin_clock(std::chrono::system_clock::time_point at) {
    services_.clock = [at] { return at; };
    dispatcher_->services().clock = services_.clock;
  }

  std::optional<std::string> saved_zone_;
};

}  // namespace pos::test
