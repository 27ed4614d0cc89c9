// Stock-take sessions: creation and its snapshot lines, the status moves and
// the list with its running totals, through the command handler.
#include <gtest/gtest.h>

#include "stock/stock_take_time.hpp"
#include "stock_test_support.hpp"

namespace pos::stock {
namespace {

class StockTakeSessions : public test::TickingStockTest {
 protected:
  // Answers the new session number, or the failure text.
  std::string create(const std::string& fields) {
    auto text = call_text("create_stock_take_session", R"({"startedBy":"Mallory","notes":"")" + fields + "}");
    if (text.size() > 2 && text.front() == '"') return text.substr(1, text.size() - 2);
    return text;
  }
  std::string session_text(const std::string& number, const std::string& column) {
    return text_value("SELECT " + column + " FROM stock_take_sessions WHERE session_number = '" + number + "'");
  }
  std::string lines_of(const std::string& number) {
    auto g = guard();
    std::string out;
    auto done = db::for_each_row(*g,
                                 "SELECT l.product_barcode, l.expected_qty, l.counted FROM stock_take_lines l "
                                 "JOIN stock_take_sessions s ON s.id = l.session_id WHERE s.session_number = ?1 "
                                 "ORDER BY l.id",
                                 std::array<db::Param, 1>{number}, [&](const db::Row& row) -> Result<void> {
                                   out += TRY(row.get_text(0)) + "=" + std::to_string(TRY(row.get_int64(1))) +
                                          (TRY(row.get_int64(2)) ? "c" : "") + " ";
                                   return {};
                                 });
    EXPECT_TRUE(done) << done.error().message;
    return out;
  }
  std::string status(const std::string& number, const std::string& to) {
    return call_text("set_stock_take_session_status", R"({"sessionNumber":")" + number + R"(","status":")" + to + "\"}");
  }
};

TEST_F(StockTakeSessions, CreationNormalisesItsInputsAndRecordsTheSignedInUser) {
  EXPECT_EQ(create(""), "ERR: Authentication required");
  const auto user = sign_in("Nadia", "warehouse");
  add_product("A", 4, 100);

  const auto plain = create(R"(,"mode":"Snapshot","priority":"HIGH","strategy":"Guided","name":"   ")");
  ASSERT_EQ(plain.rfind("ST-", 0), 0u) << plain;
  EXPECT_GE(std::stoll(plain.substr(3)), unix_millis(test::kPinnedNow));
  EXPECT_LT(std::stoll(plain.substr(3)), unix_millis(test::kPinnedNow) + 100);
  EXPECT_EQ(session_text(plain, "mode || '|' || priority || '|' || strategy || '|' || approval_required || '|' || "
                                "status || '|' || assignees_json || '|' || scope_json || '|' || name"),
            "scan|normal|blind|1|open|[]|{}|Stock take " + plain);
  EXPECT_EQ(session_text(plain, "started_by"), "Nadia");  // not the name the screen sent
  EXPECT_EQ(session_text(plain, "location"), "<null>");
  EXPECT_EQ(session_text(plain, "started_at"), session_text(plain, "last_activity_at"));
  EXPECT_EQ(lines_of(plain), "");

  const auto full = create(R"(,"mode":"snapshot","priority":"low","strategy":"guided","name":"  Aisle 3 ",)"
                           R"("location":"Back","assigneesJson":"[\"Sam\"]","approvalRequired":false)");
  EXPECT_EQ(session_text(full, "mode || '|' || priority || '|' || strategy || '|' || approval_required || '|' || "
                               "name || '|' || location || '|' || assignees_json"),
            "snapshot|low|guided|0|  Aisle 3 |Back|[\"Sam\"]");
  EXPECT_EQ(lines_of(full), "A=4 ");

  set_override(user.id, "inventory.adjust", false);
  EXPECT_EQ(create(""), "ERR: Permission denied: inventory.adjust");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM stock_take_sessions"), 2);
}

TEST_F(StockTakeSessions, SnapshotTakesTheProductsOfItsScopeInNameOrder) {
  sign_in("Nadia", "warehouse");
  exec("INSERT INTO suppliers (id, name) VALUES (1, 'North'), (2, 'South')");
  add_product("C", 3, 100);
  add_product("A", 7, 100);
  add_product("B", 5, 100);
  add_product("D", 2, 100);
  exec("UPDATE products SET name = 'Zest' WHERE barcode = 'A'");
  exec("UPDATE products SET category = 'Drinks', supplier_id = 1 WHERE barcode IN ('B', 'C')");
  exec("UPDATE products SET category = 'Drinks' WHERE barcode = 'D'");
  exec("UPDATE products SET supplier_id = 2 WHERE barcode = 'A'");

  struct Case {
    const char* scope;
    const char* lines;
  } cases[] = {
      {R"({})", "B=5 C=3 D=2 A=7 "},
      {R"(not json)", "B=5 C=3 D=2 A=7 "},
      {R"({\"categories\":[\"Drinks\"],\"supplierIds\":[1]})", "B=5 C=3 "},
      {R"({\"categories\":\"Drinks\"})", "B=5 C=3 D=2 A=7 "},  // not a list: no filter
      {R"({\"supplierIds\":[2,\"1\"]})", "A=7 "},                 // products without supplier left out
      {R"({\"barcodes\":[\"D\",\"A\"],\"categories\":[\"Drinks\",7]})", "D=2 "},
      {R"({\"barcodes\":[\"nothing\"]})", ""},
  };
  for (const auto& c : cases) {
    const auto number = create(std::string(R"(,"mode":"snapshot","scopeJson":")") + c.scope + "\"");
    EXPECT_EQ(lines_of(number), c.lines) << c.scope;
  }
  EXPECT_EQ(text_value("SELECT scope_json FROM stock_take_sessions WHERE scope_json LIKE 'not%'"), "not json");
  // A scope that matches nothing leaves nothing to count: review at once.
  const auto empty = create(R"(,"mode":"snapshot","scopeJson":"{\"barcodes\":[\"nothing\"]}")");
  EXPECT_EQ(status(empty, "review"), "null");
  EXPECT_EQ(session_text(empty, "status"), "review");

  // A stock beyond 32 bits fails the creation and leaves nothing behind.
  exec("UPDATE products SET stock_quantity = 5000000000 WHERE barcode = 'D'");
  const auto before = scalar_int("SELECT COUNT(*) FROM stock_take_sessions");
  EXPECT_EQ(create(R"(,"mode":"snapshot")").rfind("ERR: ", 0), 0u);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM stock_take_sessions"), before);
}

TEST_F(StockTakeSessions, StatusMovesFollowTheAllowedTransitionsOnly) {
  sign_in("Nadia", "warehouse");
  add_product("A", 1, 100);
  add_product("B", 2, 100);
  add_product("C", 3, 100);
  const auto number = create(R"(,"mode":"snapshot")");
  const auto at = stock_take_time_text(test::kPinnedNow);

  EXPECT_EQ(status(number, "review"), "ERR: Invalid parameter name: 3 products remain uncounted");
  EXPECT_EQ(status(number, "committed"), "ERR: Invalid parameter name: Invalid stock-take status");
  EXPECT_EQ(status(number, "open"), "ERR: Query returned no rows");  // already open
  EXPECT_EQ(status(number, "paused"), "null");
  EXPECT_EQ(session_text(number, "status || '|' || paused_at"), "paused|" + at);
  EXPECT_EQ(status(number, "paused"), "ERR: Query returned no rows");
  EXPECT_EQ(status(number, "open"), "null");
  EXPECT_EQ(session_text(number, "status || '|' || COALESCE(paused_at, 'none')"), "open|none");

  exec("UPDATE stock_take_lines SET counted = 1");
  EXPECT_EQ(status(number, "review"), "null");
  EXPECT_EQ(session_text(number, "status || '|' || review_started_at"), "review|" + at);
  EXPECT_EQ(status(number, "paused"), "ERR: Query returned no rows");
  EXPECT_EQ(session_text(number, "status"), "review");
  EXPECT_EQ(status(number, "open"), "null");  // back to recount

  const auto cancel = [&](const std::string& n) {
    return call_text("cancel_stock_take_session", R"({"sessionNumber":")" + n + "\"}");
  };
  EXPECT_EQ(cancel(number), "null");
  EXPECT_EQ(session_text(number, "status || '|' || cancelled_at"), "cancelled|" + at);
  EXPECT_EQ(cancel(number), "ERR: Query returned no rows");
  EXPECT_EQ(status(number, "open"), "ERR: Query returned no rows");
  EXPECT_EQ(cancel("ST-404"), "ERR: Query returned no rows");
  EXPECT_EQ(status("ST-404", "review"), "ERR: Query returned no rows");
  EXPECT_EQ(session_text(number, "status"), "cancelled");

  // The uncounted check comes before the status condition.
  const auto other = create(R"(,"mode":"snapshot")");
  EXPECT_EQ(cancel(other), "null");
  EXPECT_EQ(status(other, "review"), "ERR: Invalid parameter name: 3 products remain uncounted");
}

TEST_F(StockTakeSessions, ListShowsTheNewestHundredWithTheTotalsOfTheirLines) {
  EXPECT_EQ(call_text("list_stock_take_sessions"), "ERR: Authentication required");
  const auto user = sign_in("Nadia", "warehouse");
  add_product("A", 10, 250);  // cost 2.50
  add_product("B", 10, 100);
  add_product("C", 10, 100);
  exec("UPDATE products SET cost_price = NULL WHERE barcode = 'B'");  // price 2.00 counts
  const auto number = create(R"(,"mode":"snapshot","name":"Front")");
  exec("UPDATE stock_take_lines SET counted = 1, counted_qty = 7, variance = -3 WHERE product_barcode = 'A'");
  exec("UPDATE stock_take_lines SET counted = 1, counted_qty = 11, variance = 1, approved = 1 "
       "WHERE product_barcode = 'B'");
  exec("INSERT INTO stock_take_lines (session_id, product_barcode, product_name, counted, counted_qty, variance) "
       "SELECT id, 'GONE', 'Gone', 1, 2, 2 FROM stock_take_sessions");
  exec("UPDATE stock_take_sessions SET started_at = '2026-01-01 00:00:00'");
  const auto newest = create("");

  auto answer = call("list_stock_take_sessions");
  ASSERT_TRUE(answer.result && *answer.result) << text_of(answer);
  const auto& list = (*answer.result)->as_array();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(*list[0].get("session_number")->get_string(), newest);
  for (const auto* key : {"total_products", "counted_products", "variance_count", "net_variance",
                          "pending_approvals"})
    EXPECT_EQ(list[0].get(key)->get_i64(), 0) << key;
  EXPECT_EQ(list[0].get("financial_impact")->get_f64(), 0.0);
  const auto& front = list[1];
  EXPECT_EQ(*front.get("name")->get_string(), "Front");
  EXPECT_EQ(front.get("approval_required")->as_bool(), true);
  EXPECT_EQ(front.get("total_products")->get_i64(), 4);
  EXPECT_EQ(front.get("counted_products")->get_i64(), 3);
  EXPECT_EQ(front.get("variance_count")->get_i64(), 3);
  EXPECT_EQ(front.get("net_variance")->get_i64(), 0);
  EXPECT_DOUBLE_EQ(*front.get("financial_impact")->get_f64(), -3 * 2.5 + 1 * 2.0);
  EXPECT_EQ(front.get("pending_approvals")->get_i64(), 2);

  for (int i = 0; i < 120; ++i)
    exec("INSERT INTO stock_take_sessions (session_number, started_at) VALUES ('OLD-" + std::to_string(i) +
         "', '2025-01-01 00:00:00')");
  auto many = call("list_stock_take_sessions");
  ASSERT_TRUE(many.result && *many.result);
  EXPECT_EQ((*many.result)->as_array().size(), 100u);
  EXPECT_EQ(*(*many.result)->as_array()[0].get("session_number")->get_string(), newest);
  EXPECT_EQ(*(*many.result)->as_array()[5].get("name")->get_string(), "Stock take " +
            *(*many.result)->as_array()[5].get("session_number")->get_string());

  set_override(user.id, "inventory", false);
  EXPECT_EQ(call_text("list_stock_take_sessions"), "ERR: Permission denied: inventory");
}

}  // namespace
}  // namespace pos::stock
