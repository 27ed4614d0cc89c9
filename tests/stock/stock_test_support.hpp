// The stock commands over a real store database, with a helper that seeds a
// product by plain SQL.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "commands/commands_test_support.hpp"
#include "stock/stock_commands.hpp"

namespace pos::test {

class StockTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    stock::register_stock_commands(table);
    start(std::move(table));
  }

  // A product named "Product <barcode>", priced at twice its cost.
  std::int64_t add_product(const std::string& barcode, std::int64_t stock, std::int64_t cost_cents) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO products (barcode, name, price, price_cents, cost_price, "
                                 "cost_price_cents, stock_quantity) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                 {barcode, "Product " + barcode, static_cast<double>(cost_cents) / 50.0,
                                  cost_cents * 2, static_cast<double>(cost_cents) / 100.0, cost_cents, stock});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::string call_text(const std::string& name, const std::string& body = "{}") {
    auto answer = call(name, body);
    if (!answer.taken) return "NOT TAKEN";
    if (!answer.result) return "NO ANSWER";
    if (!*answer.result) return "ERR: " + answer.result->error().message;
    return json::json_value_to_text(**answer.result);
  }

  std::string text_value(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_optional_text);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value ? value->value_or("<null>") : "<error>";
  }

  // A registered handset under that barcode.
  void register_handset(const std::string& barcode, const std::string& imei = "356938035643809") {
    exec("INSERT INTO phone_registrations (imei, purchase_date, seller_name, seller_phone, seller_cin, brand, model, "
         "connection_type, source_device_id, product_barcode) VALUES ('" + imei +
         "', '2026-01-01', 'S', '0600000000', 'AB1', 'X', 'Y', 'usb', 'dev', '" + barcode + "')");
  }
};

// A clock that moves one millisecond per reading, so that records stamped
// with milliseconds (session numbers) differ from call to call.
class TickingStockTest : public StockTest {
 protected:
  void SetUp() override {
    StockTest::SetUp();
    services_.clock = [ticks = ticks_] { return kPinnedNow + std::chrono::milliseconds(ticks->fetch_add(1)); };
    commands::CommandTable table;
    stock::register_stock_commands(table);
    start(std::move(table));
  }
  std::shared_ptr<std::atomic<std::int64_t>> ticks_ = std::make_shared<std::atomic<std::int64_t>>(0);
};

}  // namespace pos::test
