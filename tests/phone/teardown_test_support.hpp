// A store database with the donor and teardown commands, and small seeders
// for handsets, their cycles and the part products they are salvaged into.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "commands/commands_test_support.hpp"
#include "phone/phone_commands.hpp"

namespace pos::test {

class TeardownTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    // A fixed zone one hour east of UTC, so wall-clock texts are known.
    const char* zone = std::getenv("TZ");
    saved_zone_ = zone ? std::optional<std::string>(zone) : std::nullopt;
    setenv("TZ", "XYZ-1", 1);
    tzset();
    commands::CommandTable table;
    phone::register_teardown_commands(table);
    start(std::move(table));
    sign_in("Amina", "admin");
  }
  void TearDown() override {
    if (saved_zone_) setenv("TZ", saved_zone_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

  // The teardown's wall-clock time under the pinned clock.
  static constexpr const char* kTornDownAt = "2026-03-01 11:00:00";

  // A handset held by the shop: cycle 1 open and its product on the shelf.
  std::int64_t add_handset(const std::string& imei, const std::string& barcode = "", int for_parts = 0,
                           const std::string& status = "clear") {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO phone_registrations (imei, purchase_date, seller_name, seller_phone, seller_cin, brand, model, "
        "connection_type, source_device_id, product_barcode, acquired_for_parts, device_status) "
        "VALUES (?1, '2026-01-01', 'Seller', '0600000000', 'AB1', 'Acme', 'P20', 'manual', 'dev', ?2, ?3, ?4)",
        {imei, barcode.empty() ? std::optional<std::string>() : barcode, for_parts, status});
    EXPECT_TRUE(done) << done.error().message;
    const auto id = db::last_insert_rowid(*g);
    done = db::conn_execute(*g,
                            "INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number, status) "
                            "VALUES (?1, 1, 'in_stock')",
                            {id});
    EXPECT_TRUE(done) << done.error().message;
    if (!barcode.empty()) {
      done = db::conn_execute(*g,
                              "INSERT INTO products (barcode, name, price, stock_quantity) VALUES (?1, 'Handset', 100, 1)",
                              {barcode});
      EXPECT_TRUE(done) << done.error().message;
    }
    return id;
  }

  // A part product with `stock` on hand at `cost_cents` (none: no cost yet).
  void add_part(const std::string& barcode, std::int64_t stock, std::optional<std::int64_t> cost_cents,
                const std::string& name = "Part") {
    auto g = guard();
    std::optional<double> cost;
    if (cost_cents) cost = static_cast<double>(*cost_cents) / 100.0;
    auto done = db::conn_execute(*g,
                                 "INSERT INTO products (barcode, name, price, stock_quantity, cost_price, "
                                 "cost_price_cents) VALUES (?1, ?2, 50, ?3, ?4, ?5)",
                                 {barcode, name, stock, cost, cost_cents});
    ASSERT_TRUE(done) << done.error().message;
  }

  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, [](const db::Row& row) -> Result<std::string> {
      auto v = TRY(row.get_value(0));
      if (auto* s = std::get_if<std::string>(&v)) return *s;
      if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
      if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
      return std::string("NULL");
    });
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<error>");
  }

  std::string create(const std::string& input) { return call_text("phone_teardown_create", "{\"input\":" + input + "}"); }

  std::string reverse(std::int64_t id, const std::string& reason = "Wrong handset") {
    return call_text("phone_teardown_reverse", "{\"teardownId\":" + std::to_string(id) +
                                                   ",\"operator\":\"Someone Else\",\"reason\":\"" + reason + "\"}");
  }

 private:
  std::optional<std::string> saved_zone_;
};

}  // namespace pos::test
