// Special orders through the command handler: the checks of a save, the
// reference and state stamps, versions, the audit trail and the work queue.
#include <vector>

#include "rentals_test_support.hpp"

namespace pos::test {
namespace {

class SpecialOrdersTest : public RentalsTest {
 protected:
  std::string save(const std::string& fields) {
    return call_text("bookstore_save_special_order",
                     R"({"order":{"customer_name":"Nadia","title":"Le Petit Prince","status":"requested",)"
                     R"("notification_method":"none","notification_status":"not_required","quantity":1,)"
                     R"("deposit_cents":0)" + fields + "}}");
  }
  std::string column(std::int64_t id, const std::string& name) {
    auto g = guard();
    auto value = db::query_row(*g, "SELECT COALESCE(" + name + ", '<null>') FROM bookstore_special_orders WHERE id = ?1",
                               {id}, db::read_text);
    return value ? *value : "<no row>";
  }
  std::string queue(const std::string& args) {
    const auto text = call_text("bookstore_list_special_orders", args);
    std::string out = text.substr(text.rfind("\"total\":") + 8);
    out.pop_back();
    out += ":";
    for (std::size_t at = text.find(R"("reference":")"); at != std::string::npos; at = text.find(R"("reference":")", at + 1)) {
      out += " " + text.substr(at + 21, 2);
    }
    return out;
  }
};

TEST_F(SpecialOrdersTest, ASaveRefusesWhatItCannotStore) {
  add_product("BOOK", 1);
  exec("INSERT INTO suppliers (name) VALUES ('Live'), ('Gone'); UPDATE suppliers SET deleted_at = '2026-01-01' WHERE name = 'Gone'");
  struct Case {
    std::string fields, error;  // empty error: saved
  };
  const std::vector<Case> cases = {
      {R"(,"customer_name":"  ")", "Customer name and requested title are required"},
      {R"(,"customer_name":" )" + std::string(200, 'n') + " \"", ""},
      {R"(,"customer_name":")" + std::string(201, 'n') + "\"", "Special order text is too long"},
      {R"(,"title":")" + std::string(501, 't') + "\"", "Special order text is too long"},
      {R"(,"quantity":0)", "Invalid quantity or deposit"},
      {R"(,"quantity":1000)", "Invalid quantity or deposit"},
      {R"(,"deposit_cents":-1)", "Invalid quantity or deposit"},
      {R"(,"customer_phone":")" + std::string(65, '1') + "\"", "Customer phone exceeds 64 characters"},
      {R"(,"author":")" + std::string(501, 'a') + "\"", "Author exceeds 500 characters"},
      {R"(,"expected_date":"2026-13-01")", "Expected date must use YYYY-MM-DD"},
      {R"(,"expected_date":"2026/03/01")", "Expected date must use YYYY-MM-DD"},
      {R"(,"expected_date":"2023-02-29")", "Expected date must use YYYY-MM-DD"},
      {R"(,"expected_date":"   ")", ""},
      {R"(,"status":"Ready")", "Invalid special order status"},
      {R"(,"notification_method":"pigeon")", "Invalid notification method"},
      {R"(,"notification_status":"done")", "Invalid notification status"},
      {R"(,"notification_status":"pending")", "Notification method and status are inconsistent"},
      {R"(,"notification_method":"sms")", "Notification method and status are inconsistent"},
      {R"(,"notification_method":"sms","notification_status":"pending","customer_phone":"  ")",
       "The selected notification method requires a customer phone"},
      {R"(,"notification_method":"email","notification_status":"pending")", "Email notification requires a customer email"},
      {R"(,"isbn13":"978-0-306-40615-8")", "Invalid ISBN-13 checksum"},
      {R"(,"product_barcode":" NOPE")", "The linked special-order product does not exist"},
      {R"(,"product_barcode":"  ")", "FOREIGN KEY constraint failed"},
      {R"(,"supplier_id":2)", "The selected supplier does not exist"},
      {R"(,"supplier_id":1,"product_barcode":"BOOK")", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields.substr(0, 80));
    const auto before = scalar_int("SELECT COUNT(*) FROM bookstore_special_orders");
    const auto answer = save(c.fields);
    if (c.error.empty()) {
      EXPECT_EQ(answer.substr(0, 6), "{\"id\":");
    } else {
      EXPECT_EQ(answer, "ERR: " + c.error);
      EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM bookstore_special_orders"), before);
    }
  }
}

TEST_F(SpecialOrdersTest, ReferencesStampsVersionsAndAudit) {
  exec("INSERT INTO sqlite_sequence (name, seq) VALUES ('bookstore_special_orders', 41)");
  const auto made = save(R"(,"status":"completed","notification_method":"sms","notification_status":"sent",)"
                         R"("customer_phone":"0550","isbn13":"978 0 306 40615 7","created_by":"mallory",)"
                         R"("reference":"MINE","ready_at":"1999","expected_date":" 2026-04-01")");
  EXPECT_EQ(made.substr(0, 45), R"({"id":42,"reference":"BSO-000042","customer_i)");
  EXPECT_EQ(column(42, "isbn13"), "9780306406157");
  EXPECT_EQ(column(42, "created_by"), "boss");
  EXPECT_EQ(column(42, "expected_date"), " 2026-04-01");
  EXPECT_EQ(column(42, "ready_at"), "<null>");
  EXPECT_EQ(column(42, "ordered_at"), "<null>");
  EXPECT_NE(column(42, "completed_at"), "<null>");
  EXPECT_NE(column(42, "notified_at"), "<null>");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'bookstore.special_order.created' AND user = 'boss' "
                       "AND severity = 'medium' AND entity_id = '42' AND details = '{\"deposit_cents\":0,"
                       "\"previous_status\":null,\"quantity\":1,\"reference\":\"BSO-000042\",\"status\":\"completed\"}'"),
            1);
  // Back to ready: stamped once, completed stays; the first times are kept.
  exec("UPDATE bookstore_special_orders SET completed_at = 'first', notified_at = 'first' WHERE id = 42");
  const auto ready = save(R"(,"id":42,"version":1,"status":"ready","notification_method":"sms",)"
                          R"("notification_status":"sent","customer_phone":"0550")");
  EXPECT_NE(ready.find(R"("version":2})"), std::string::npos);
  EXPECT_EQ(column(42, "completed_at"), "first");
  EXPECT_EQ(column(42, "notified_at"), "first");
  EXPECT_NE(column(42, "ready_at"), "<null>");
  EXPECT_EQ(column(42, "reference"), "BSO-000042");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'bookstore.special_order.updated' AND "
                       "severity = 'medium' AND details LIKE '%\"previous_status\":\"completed\"%'"),
            1);
  EXPECT_NE(save(R"(,"id":42,"version":2,"status":"ready")").find(R"("version":3})"), std::string::npos);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'bookstore.special_order.updated' AND severity = 'info'"), 1);
  EXPECT_EQ(save(R"(,"id":42,"version":2)"), "ERR: Special order changed elsewhere; reload before saving");
  EXPECT_EQ(save(R"(,"id":7,"version":1)"), "ERR: Special order changed elsewhere; reload before saving");
  exec("UPDATE sqlite_sequence SET seq = 1233333 WHERE name = 'bookstore_special_orders'");
  EXPECT_EQ(save("").substr(0, 44), R"({"id":1233334,"reference":"BSO-1233334","cus)");
}

TEST_F(SpecialOrdersTest, TheQueueShowsReadyOrdersFirst) {
  // Ids 11.. so the two digits after "BSO-00000" name each order.
  exec("INSERT INTO sqlite_sequence (name, seq) VALUES ('bookstore_special_orders', 10)");
  struct Order {
    std::string status, expected, title;
  };
  const std::vector<Order> orders = {{"requested", "", "Alpha"},          {"ready", "\"2026-05-01\"", "Beta"},
                                     {"completed", "", "Gamma"},          {"ready", "\"2026-04-01\"", "Delta"},
                                     {"ready", "", "ÉTÉ"},                {"arrived", "", "Zeta"},
                                     {"cancelled", "", "Eta"},            {"ordered", "\"2026-01-01\"", "Theta 50%"}};
  for (const auto& o : orders) {
    ASSERT_EQ(save(R"(,"status":")" + o.status + R"(","title":")" + o.title + "\"" +
                   (o.expected.empty() ? "" : R"(,"expected_date":)" + o.expected))
                  .substr(0, 2),
              "{\"");
  }
  // Later orders were requested later.
  exec("UPDATE bookstore_special_orders SET requested_at = printf('2026-01-%02d 09:00:00', id - 10)");
  EXPECT_EQ(queue(R"({"offset":0,"limit":50})"), "8: 14 12 15 16 18 11 17 13");
  EXPECT_EQ(queue(R"({"status":" all ","offset":0,"limit":50})"), "8: 14 12 15 16 18 11 17 13");
  EXPECT_EQ(queue(R"({"status":"All","offset":0,"limit":50})"), "0:");
  EXPECT_EQ(queue(R"({"status":" ready ","offset":1,"limit":1})"), "3: 12");
  EXPECT_EQ(queue(R"({"status":"ready","offset":-3,"limit":0})"), "3: 14");
  // ASCII letters fold; "ÉTÉ" holds no "eta".
  EXPECT_EQ(queue(R"({"query":"ETA","offset":0,"limit":500})"), "4: 12 16 18 17");
  EXPECT_EQ(queue(R"({"query":"bso-000011","offset":0,"limit":5})"), "1: 11");
}

}  // namespace
}  // namespace pos::test
