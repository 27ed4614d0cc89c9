// A store database with the supplier commands registered, a terminal channel
// that records what devices would be sent, and small seeding helpers.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "commands/broadcast_channel.hpp"
#include "commands/commands_test_support.hpp"
#include "purchasing/purchasing_commands.hpp"

namespace pos::test {

class SupplierTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    services_.terminal_updates = std::make_shared<commands::BroadcastChannel>();
    device_ = services_.terminal_updates->subscribe();
    commands::CommandTable table;
    purchasing::register_supplier_commands(table);
    start(std::move(table));
  }

  std::string call_text(const std::string& name, const std::string& body = "{}") {
    return text_of(call(name, body));
  }

  std::string scalar_text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_optional_text);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value && *value ? **value : "<null>";
  }

  // The next text a device would receive, or "<none>".
  std::string next_device_text() { return device_->try_receive().value_or("<none>"); }

  void insert_product(const std::string& barcode, std::optional<std::int64_t> cost_cents, std::int64_t stock = 0,
                      std::optional<std::int64_t> supplier_id = std::nullopt, double price = 10.0) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO products (barcode, name, price, cost_price_cents, stock_quantity, "
                                 "supplier_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                 {barcode, "Item " + barcode, price, cost_cents, stock, supplier_id});
    ASSERT_TRUE(done) << done.error().message;
  }

  std::shared_ptr<commands::BroadcastChannel::Receiver> device_;
};

}  // namespace pos::test
