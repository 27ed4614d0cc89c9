// A store database with the handset register's commands and the catalogue's
// (whose stock commands pass through the handset guards), and small seeding
// helpers for registrations and their cycles.
#pragma once

#include <cstdint>
#include <string>

#include "catalog/catalog_commands.hpp"
#include "commands/commands_test_support.hpp"
#include "phone/phone_commands.hpp"

namespace pos::test {

class RegistrationTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    phone::register_registration_commands(table);
    catalog::register_catalog_commands(table);
    start(std::move(table));
  }

  // A bare registration row; answers its id.
  std::int64_t seed_registration(const std::string& imei, const std::string& barcode = "",
                                 const std::string& extra_columns = "", const std::string& extra_values = "") {
    exec("INSERT INTO phone_registrations (imei, purchase_date, seller_name, seller_phone, seller_cin, brand, model, "
         "model_number, serial_number, color, os_version, connection_type, source_device_id, product_barcode" +
         extra_columns + ") VALUES ('" + imei + "', '2026-01-01', 'Seller', '0600000000', 'AB1', 'Brand', 'Model', "
         "'M1', '', 'black', '17', 'manual', 'dev', " + (barcode.empty() ? std::string("NULL") : "'" + barcode + "'") +
         extra_values + ")");
    return scalar_int("SELECT MAX(id) FROM phone_registrations");
  }

  void seed_product(const std::string& barcode, std::int64_t stock) {
    exec("INSERT INTO products (barcode, name, price, price_cents, stock_quantity, category, min_stock) VALUES ('" +
         barcode + "', 'Handset " + barcode + "', 100, 10000, " + std::to_string(stock) + ", 'Phones', 0)");
  }

  void seed_cycle(std::int64_t registration, int number, const std::string& status,
                  const std::string& sold_at = "") {
    exec("INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number, status, sold_at) VALUES (" +
         std::to_string(registration) + ", " + std::to_string(number) + ", '" + status + "', " +
         (sold_at.empty() ? std::string("NULL") : "'" + sold_at + "'") + ")");
  }
};

}  // namespace pos::test
