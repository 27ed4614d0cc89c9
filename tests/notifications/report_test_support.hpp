// A real store database for the bot's reports, with small seeding helpers.
#pragma once

#include <cstdint>
#include <string>

#include "../commands/commands_test_support.hpp"
#include "json/json.hpp"
#include "notifications/report_text.hpp"

namespace pos::test {

class ReportTest : public CommandsTest {
 protected:
  db::Database& db() { return *db_; }

  // A paid sale `hours_ago` hours before the database's now.
  std::int64_t add_sale(std::int64_t cents, std::int64_t items, const std::string& method = "cash",
                        double hours_ago = 1, const std::string& status = "paid") {
    auto g = guard();
    auto done = db::conn_execute(
        *g,
        "INSERT INTO sales (device_id, total_amount, total_amount_cents, items_count, payment_status, payment_method, "
        "timestamp) VALUES ('d', ?1 / 100.0, ?1, ?2, ?3, ?4, datetime('now', '-' || ?5 || ' minutes'))",
        {cents, items, status, method, static_cast<std::int64_t>(hours_ago * 60)});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  void add_line(std::int64_t sale_id, const std::string& name, double quantity, std::int64_t cents) {
    exec("INSERT OR IGNORE INTO products (id, barcode, name, price) VALUES (1, 'b', 'Line product', 0)");
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, "
                                 "unit_price, subtotal, subtotal_cents) VALUES (?1, 1, 'b', ?2, ?3, 0, ?4 / 100.0, ?4)",
                                 {sale_id, name, quantity, cents});
    EXPECT_TRUE(done) << done.error().message;
  }

  void set_currency(const std::string& code) {
    exec("INSERT OR REPLACE INTO settings (key, value) VALUES ('currency_code', '" + code + "')");
  }

  static std::string markup(const notifications::ReportReply& reply) { return json::to_text(reply.reply_markup); }
  static std::string markup(const json::Value& value) { return json::to_text(value); }
};

// One keyboard button as the JSON writer prints it.
inline std::string button(const std::string& text, const std::string& data) {
  return R"({"callback_data":")" + data + R"(","text":")" + text + R"("})";
}

}  // namespace pos::test
