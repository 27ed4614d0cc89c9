// A store database with the checkout and the deletion commands registered,
// and helpers that sell through the real checkout or seed sales by SQL.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "checkout/checkout_test_support.hpp"
#include "sales/sales_commands.hpp"

namespace pos::test {

class DeletionTest : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    // The checkout's stock check may still notify after a test ends: the
    // record it writes to is shared, not the fixture's.
    services_.dispatch_notification = [rec = notifications_](std::string_view type, const json::Value& event) {
      if (!type.starts_with("sale.refunded") && !type.starts_with("sale.void")) return;
      std::lock_guard lock(rec->mutex);
      rec->lines.push_back(std::string(type) + " " + json::json_value_to_text(event));
    };
    commands::CommandTable table;
    checkout::register_checkout_commands(table);
    sales::register_deletion_commands(table);
    start(std::move(table));
  }

  static std::string item(std::int64_t product_id, const std::string& barcode, int quantity, int price,
                          const std::string& extra = "") {
    return R"({"sale_id":0,"product_id":)" + std::to_string(product_id) + R"(,"barcode":")" + barcode +
           R"(","product_name":"Item )" + barcode + R"(","quantity":)" + std::to_string(quantity) +
           R"(,"unit_price":)" + std::to_string(price) + R"(,"subtotal":)" + std::to_string(price * quantity) +
           extra + "}";
  }

  // A cash sale through the checkout; answers the sale id as text.
  std::string sell(const std::string& items, const std::string& extra = "") {
    const auto answer = call_text("create_sale_with_payment",
                                  R"({"deviceId":"till-1","paymentMethod":"cash","items":[)" + items + "]" + extra + "}");
    EXPECT_EQ(answer.rfind("ERR", 0), std::string::npos) << answer;
    return answer;
  }

  // A sale of one line of `product_id` written by plain SQL; answers its id.
  std::int64_t seed_sale(std::int64_t product_id, int quantity, std::int64_t unit_cents,
                         const std::string& sale_columns = "", const std::string& sale_values = "") {
    const auto total = unit_cents * quantity;
    exec("INSERT INTO sales (device_id, total_amount, total_amount_cents, items_count" + sale_columns +
         ") VALUES ('till-1', " + std::to_string(total / 100.0) + ", " + std::to_string(total) + ", " +
         std::to_string(quantity) + sale_values + ")");
    const auto sale = scalar_int("SELECT MAX(id) FROM sales");
    exec("INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, unit_price_cents, "
         "subtotal, subtotal_cents) SELECT " + std::to_string(sale) + ", id, barcode, name, " +
         std::to_string(quantity) + ", " + std::to_string(unit_cents / 100.0) + ", " + std::to_string(unit_cents) +
         ", " + std::to_string(total / 100.0) + ", " + std::to_string(total) + " FROM products WHERE id = " +
         std::to_string(product_id));
    return sale;
  }

  std::string delete_sale(std::int64_t sale_id, const std::string& extra = "") {
    return call_text("delete_sale", R"({"saleId":)" + std::to_string(sale_id) + extra + "}");
  }

  struct Notifications {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  std::vector<std::string> deletion_notifications() {
    std::lock_guard lock(notifications_->mutex);
    return notifications_->lines;
  }
  std::shared_ptr<Notifications> notifications_ = std::make_shared<Notifications>();

  std::int64_t stock_of(std::int64_t product_id) {
    return scalar_int("SELECT stock_quantity FROM products WHERE id = " + std::to_string(product_id));
  }
};

}  // namespace pos::test
