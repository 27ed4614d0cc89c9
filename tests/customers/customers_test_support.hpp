// Every customer command over a real store database; customers and the rows
// around them are seeded with plain SQL.
#pragma once

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>

#include "commands/commands_test_support.hpp"
#include "customers/customer_commands.hpp"

namespace pos::test {

class CustomersTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    customers::register_customer_commands(table);
    start(std::move(table));
  }

  // Inserts one live customer with the table's defaults for everything not
  // named and answers its row id.
  std::int64_t add_customer(const std::string& customer_id, const std::string& name, const std::string& phone = "") {
    auto g = guard();
    auto done = db::conn_execute(*g, "INSERT INTO customers (customer_id, name, phone) VALUES (?1, ?2, ?3)",
                                 {customer_id, name, phone});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }
};

}  // namespace pos::test
