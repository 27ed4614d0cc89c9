// The patient, prescription, DCI and controlled-log commands (and the
// checkout, which writes the log at sale time) over a real store database,
// with a data folder in the fixture's temp folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "checkout/checkout_commands.hpp"
#include "commands/commands_test_support.hpp"
#include "pharmacy/pharmacy_commands.hpp"

namespace pos::test {

class RxTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    services_.data_dir = dir_.path() / "data";
    commands::CommandTable table;
    pharmacy::register_patient_commands(table);
    pharmacy::register_prescription_commands(table);
    pharmacy::register_dci_commands(table);
    pharmacy::register_controlled_log_commands(table);
    checkout::register_checkout_commands(table);
    start(std::move(table));
  }

  std::int64_t insert_product(const std::string& barcode, bool controlled = false) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO products (barcode, name, price, price_cents, stock_quantity, "
                                 "is_controlled) VALUES (?1, ?2, 10, 1000, 100, ?3)",
                                 {barcode, "Product " + barcode, controlled ? 1 : 0});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  void set_setting(const std::string& key, const std::string& value) {
    auto g = guard();
    auto done = db::conn_execute(*g, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", {key, value});
    ASSERT_TRUE(done) << done.error().message;
  }

  // The first column of the first row as text, "<null>" for NULL.
  std::string text_value(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, [](const db::Row& row) -> Result<std::string> {
      auto v = TRY(row.get_value(0));
      if (std::holds_alternative<db::SqlNull>(v)) return std::string("<null>");
      if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
      if (auto* s = std::get_if<std::string>(&v)) return *s;
      return std::string("<other>");
    });
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<error>");
  }

  std::filesystem::path write_file(const std::string& name, const std::string& bytes) {
    const auto path = dir_.path() / name;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
  }

  // A JSON string literal of `text` (the tests' paths and texts hold no
  // characters that need escaping beyond these).
  static std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out + "\"";
  }
};

}  // namespace pos::test
