// A store database with the register's read-side commands, and seeding of
// handsets and their acquisition cycles by plain SQL.
#pragma once

#include <cstdint>
#include <string>

#include "commands/commands_test_support.hpp"
#include "phone/phone_commands.hpp"

namespace pos::phone::test {

class LookupTest : public pos::test::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    register_registration_lookup_commands(table);
    register_more(table);
    start(std::move(table));
  }

  // Commands of other areas a test drives alongside.
  virtual void register_more(commands::CommandTable&) {}

  // A registration with the required columns filled, then `assignments`
  // ("imei = '1', deleted_at = 'x'") applied. Answers its id.
  std::int64_t add_handset(const std::string& assignments = "") {
    exec("INSERT INTO phone_registrations (purchase_date, seller_name, seller_phone, seller_cin, brand, model, "
         "connection_type, source_device_id) VALUES ('2026-01-05', 'Karim', '0550 11 22 33', 'AB123', 'Acme', "
         "'Nova 5', 'manual', '')");
    const auto id = scalar_int("SELECT MAX(id) FROM phone_registrations");
    if (!assignments.empty())
      exec("UPDATE phone_registrations SET " + assignments + " WHERE id = " + std::to_string(id));
    return id;
  }

  // The next acquisition cycle of the registration, then `assignments`
  // applied ("status = 'sold', sale_price_cents = 100"). Answers its id.
  std::int64_t add_cycle(std::int64_t registration, const std::string& assignments = "") {
    const auto reg = std::to_string(registration);
    exec("INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number) SELECT " + reg +
         ", COALESCE(MAX(cycle_number), 0) + 1 FROM phone_acquisition_cycles WHERE phone_registration_id = " + reg);
    const auto id = scalar_int("SELECT MAX(id) FROM phone_acquisition_cycles");
    if (!assignments.empty())
      exec("UPDATE phone_acquisition_cycles SET " + assignments + " WHERE id = " + std::to_string(id));
    return id;
  }

  std::string text_value(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_text);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<none>");
  }

  // One member of a JSON answer as compact text ("<absent>" when missing);
  // `path` names nested members with "/".
  static std::string member(const std::string& answer, const std::string& path) {
    auto parsed = json::parse_json_value_text(answer);
    if (!parsed) return "<not json: " + answer + ">";
    const json::Value* at = &*parsed;
    std::size_t start = 0;
    while (at != nullptr && start <= path.size()) {
      const auto end = path.find('/', start);
      const auto key = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (at->is_array()) {
        const auto index = static_cast<std::size_t>(std::stoul(key));
        at = index < at->as_array().size() ? &at->as_array()[index] : nullptr;
      } else {
        at = at->get(key);
      }
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return at != nullptr ? json::json_value_to_text(*at) : "<absent>";
  }
};

}  // namespace pos::phone::test
