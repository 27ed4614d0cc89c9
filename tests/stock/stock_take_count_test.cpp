// Counting a stock-take session, reviewing its variances and committing them
// onto the stock, through the command handler.
#include <gtest/gtest.h>

#include "stock/stock_take_time.hpp"
#include "stock_test_support.hpp"

namespace pos::stock {
namespace {

class StockTakeCounting : public test::TickingStockTest {
 protected:
  std::string create(const std::string& fields = "") {
    auto text = call_text("create_stock_take_session", R"({"startedBy":"x","notes":"")" + fields + "}");
    EXPECT_EQ(text.front(), '"') << text;
    return text.substr(1, text.size() - 2);
  }
  std::string count(const std::string& number, const std::string& lines_json) {
    return call_text("add_stock_take_lines_batch",
                     R"({"sessionNumber":")" + number + R"(","linesJson":)" + quoted(lines_json) + "}");
  }
  std::string status(const std::string& number, const std::string& to) {
    return call_text("set_stock_take_session_status", R"({"sessionNumber":")" + number + R"(","status":")" + to + "\"}");
  }
  std::string approve(const std::string& number, const std::string& ids) {
    return call_text("approve_stock_take_lines", R"({"sessionNumber":")" + number + R"(","lineIdsJson":")" + ids +
                                                     R"(","reviewedBy":"Mallory"})");
  }
  std::string commit(const std::string& number) {
    return call_text("commit_stock_take_session",
                     R"({"sessionNumber":")" + number + R"(","committedBy":"Mallory"})");
  }
  static std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
      if (ch == '"' || ch == '\\') out += '\\';
      out += ch;
    }
    return out + "\"";
  }
  // "barcode:expected/counted/variance[c][a]" per line, by line id.
  std::string lines(const std::string& number) {
    auto g = guard();
    std::string out;
    auto done = db::for_each_row(
        *g,
        "SELECT l.product_barcode, l.expected_qty, l.counted_qty, l.variance, l.counted, l.approved "
        "FROM stock_take_lines l JOIN stock_take_sessions s ON s.id = l.session_id "
        "WHERE s.session_number = ?1 ORDER BY l.id",
        std::array<db::Param, 1>{number}, [&](const db::Row& row) -> Result<void> {
          out += TRY(row.get_text(0)) + ":" + std::to_string(TRY(row.get_int64(1))) + "/" +
                 std::to_string(TRY(row.get_int64(2))) + "/" + std::to_string(TRY(row.get_int64(3))) +
                 (TRY(row.get_int64(4)) ? "c" : "") + (TRY(row.get_int64(5)) ? "a" : "") + " ";
          return {};
        });
    EXPECT_TRUE(done) << done.error().message;
    return out;
  }
  std::int64_t stock(const std::string& barcode) {
    return scalar_int("SELECT stock_quantity FROM products WHERE barcode = '" + barcode + "'");
  }
  std::string adjustments() {
    auto g = guard();
    std::string out;
    auto done = db::for_each_row(
        *g,
        "SELECT barcode, quantity_before, quantity_change, quantity_after, reason, cost_impact, adjusted_by, "
        "approved_by FROM inventory_adjustments ORDER BY id",
        std::span<const db::Param>{}, [&](const db::Row& row) -> Result<void> {
          char cost[32];
          std::snprintf(cost, sizeof cost, "%.2f", TRY(row.get_double(5)));
          out += TRY(row.get_text(0)) + ":" + std::to_string(TRY(row.get_int64(1))) + "/" +
                 std::to_string(TRY(row.get_int64(2))) + "/" + std::to_string(TRY(row.get_int64(3))) + " " +
                 TRY(row.get_text(4)) + " " + cost + " " + TRY(row.get_text(6)) + "/" + TRY(row.get_text(7)) + "; ";
          return {};
        });
    EXPECT_TRUE(done) << done.error().message;
    return out;
  }
};

TEST_F(StockTakeCounting, CommitsKeepTheSalesMadeSinceTheCount) {
  sign_in("Nadia", "warehouse");
  add_product("A", 10, 200);
  add_product("B", 10, 300);
  add_product("C", 4, 100);
  const auto number = create(R"(,"mode":"snapshot")");
  EXPECT_EQ(count(number, R"([{"barcode":"A","actual_quantity":10},{"product_barcode":" B ","counted_qty":9},)"
                          R"({"barcode":"C","actual_quantity":6,"counted_by":"Mallory","notes":"back shelf"}])"),
            "null");
  EXPECT_EQ(lines(number), "A:10/10/0c B:10/9/-1c C:4/6/2c ");
  EXPECT_EQ(text_value("SELECT counted_by || '|' || notes FROM stock_take_lines WHERE product_barcode = 'C'"),
            "Nadia|back shelf");

  // Sold after counting: two of A, three of B.
  exec("UPDATE products SET stock_quantity = stock_quantity - 2 WHERE barcode = 'A'");
  exec("UPDATE products SET stock_quantity = stock_quantity - 3 WHERE barcode = 'B'");

  EXPECT_EQ(commit(number), "ERR: Query returned no rows");  // not in review yet
  EXPECT_EQ(status(number, "review"), "null");
  EXPECT_EQ(commit(number), "ERR: Invalid parameter name: 2 variances still require approval");
  EXPECT_EQ(approve(number, "[]"), "null");
  EXPECT_EQ(lines(number), "A:10/10/0c B:10/9/-1ca C:4/6/2ca ");
  EXPECT_EQ(commit(number), "null");

  EXPECT_EQ(stock("A"), 8);  // no variance: the sales stand
  EXPECT_EQ(stock("B"), 6);  // 7 on the shelf, one missing
  EXPECT_EQ(stock("C"), 6);
  EXPECT_EQ(adjustments(), "B:7/-1/6 stock_take -3.00 Nadia/Nadia; C:4/2/6 stock_take 2.00 Nadia/Nadia; ");
  const auto prefix = "ADJ_ST_" + number + "_";
  EXPECT_EQ(text_value("SELECT adjustment_id FROM inventory_adjustments WHERE barcode = 'B'").rfind(prefix, 0), 0u);
  EXPECT_EQ(text_value("SELECT substr(adjustment_id, -2) || '|' || reason_details || '|' || batch_id "
                       "FROM inventory_adjustments WHERE barcode = 'C'"),
            "_1|Stock take " + number + "|" + number);
  EXPECT_EQ(text_value("SELECT status || '|' || committed_at FROM stock_take_sessions"),
            "committed|" + stock_take_time_text(test::kPinnedNow));

  // Final: no second commit, no more counts or approvals.
  EXPECT_EQ(commit(number), "ERR: Query returned no rows");
  EXPECT_EQ(count(number, R"([{"barcode":"A","actual_quantity":1}])"), "ERR: Query returned no rows");
  EXPECT_EQ(approve(number, "[]"), "ERR: Query returned no rows");
  EXPECT_EQ(stock("B"), 6);

  // A scan session: the line expects the stock at its first count.
  const auto scan = create();
  EXPECT_EQ(count(scan, R"([{"barcode":"A","actual_quantity":5}])"), "null");
  EXPECT_EQ(lines(scan), "A:8/5/-3c ");
  exec("UPDATE products SET stock_quantity = stock_quantity - 1 WHERE barcode = 'A'");  // sold one since
  EXPECT_EQ(status(scan, "review"), "null");
  EXPECT_EQ(approve(scan, "[]"), "null");
  EXPECT_EQ(commit(scan), "null");
  EXPECT_EQ(stock("A"), 4);
  EXPECT_EQ(text_value("SELECT quantity_before || '/' || quantity_change || '/' || quantity_after "
                       "FROM inventory_adjustments WHERE barcode = 'A'"),
            "7/-3/4");
}

TEST_F(StockTakeCounting, BatchesAreAppliedWholeOrNotAtAll) {
  sign_in("Nadia", "warehouse");
  add_product("A", 5, 100);
  add_product("B", 3, 100);
  const auto number = create();  // scan: lines come with the counts

  EXPECT_EQ(count(number, R"([{"barcode":"A","actual_quantity":2},{"barcode":"B","actual_quantity":1},)"
                          R"({"barcode":"NOPE","actual_quantity":1}])"),
            "ERR: Query returned no rows");
  EXPECT_EQ(lines(number), "");

  struct Case {
    const char* entry;
    const char* line;
  } cases[] = {
      {R"({"barcode":"A","actual_quantity":"4"})", "A:5/0/-5c "},
      {R"({"barcode":"A","actual_quantity":2.0})", "A:5/0/-5c "},
      {R"({"barcode":"A","actual_quantity":-4})", "A:5/0/-5c "},
      {R"({"barcode":"A","actual_quantity":2.5,"counted_qty":4})", "A:5/4/-1c "},
      {R"({"barcode":7,"product_barcode":" A ","actual_quantity":6})", "A:5/6/1c "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(count(number, std::string("[") + c.entry + "]"), "null") << c.entry;
    EXPECT_EQ(lines(number), c.line) << c.entry;
  }
  // Blank barcodes are skipped; a barcode twice keeps the later count.
  EXPECT_EQ(count(number, R"([{"barcode":"   ","actual_quantity":9},{"actual_quantity":9},)"
                          R"({"barcode":"B","actual_quantity":1},{"barcode":"B","actual_quantity":2}])"),
            "null");
  EXPECT_EQ(lines(number), "A:5/6/1c B:3/2/-1c ");

  // A batch resumes a paused session, also an empty or unreadable one.
  EXPECT_EQ(status(number, "paused"), "null");
  EXPECT_EQ(count(number, "not json"), "null");
  EXPECT_EQ(text_value("SELECT status || '|' || COALESCE(paused_at, 'none') FROM stock_take_sessions"), "open|none");
  EXPECT_EQ(status(number, "review"), "null");
  EXPECT_EQ(count(number, R"([{"barcode":"A","actual_quantity":1}])"), "ERR: Query returned no rows");
  EXPECT_EQ(lines(number), "A:5/6/1c B:3/2/-1c ");
}

TEST_F(StockTakeCounting, ApprovalsRecountsAndTheOrderOfTheChecksAtCommit) {
  sign_in("Nadia", "warehouse");
  for (const auto* barcode : {"A", "B", "C"}) add_product(barcode, 5, 100);
  const auto number = create(R"(,"mode":"snapshot")");
  EXPECT_EQ(count(number, R"([{"barcode":"A","actual_quantity":4},{"barcode":"B","actual_quantity":5}])"), "null");
  exec("UPDATE stock_take_sessions SET status = 'review'");  // as a reviewer who skipped the check would
  EXPECT_EQ(commit(number), "ERR: Invalid parameter name: 1 products remain uncounted");
  exec("UPDATE stock_take_sessions SET status = 'open'");

  EXPECT_EQ(count(number, R"([{"barcode":"C","actual_quantity":7}])"), "null");
  EXPECT_EQ(status(number, "review"), "null");
  const auto id_of = [&](const char* barcode) {
    return std::to_string(scalar_int(std::string("SELECT id FROM stock_take_lines WHERE product_barcode = '") +
                                     barcode + "'"));
  };
  // Named lines only; a line with no variance may be approved too.
  EXPECT_EQ(approve(number, "[" + id_of("A") + "," + id_of("B") + ",9999]"), "null");
  EXPECT_EQ(lines(number), "A:5/4/-1ca B:5/5/0ca C:5/7/2c ");
  EXPECT_EQ(text_value("SELECT reviewed_by FROM stock_take_lines WHERE product_barcode = 'A'"), "Nadia");
  EXPECT_EQ(commit(number), "ERR: Invalid parameter name: 1 variances still require approval");

  // Back to counting: a recount takes the approval away again.
  EXPECT_EQ(status(number, "open"), "null");
  EXPECT_EQ(count(number, R"([{"barcode":"A","actual_quantity":3}])"), "null");
  EXPECT_EQ(text_value("SELECT approved || '|' || COALESCE(reviewed_by, 'none') || '|' || COALESCE(reviewed_at, 'none') "
                       "FROM stock_take_lines WHERE product_barcode = 'A'"),
            "0|none|none");
  EXPECT_EQ(status(number, "review"), "null");
  EXPECT_EQ(approve(number, "not a list"), "null");  // every variance line
  EXPECT_EQ(lines(number), "A:5/3/-2ca B:5/5/0ca C:5/7/2ca ");
  EXPECT_EQ(commit(number), "null");
  EXPECT_EQ(stock("A"), 3);
  EXPECT_EQ(stock("C"), 7);

  // Without approval, counted lines are approved as they are counted.
  const auto quick = create(R"(,"approvalRequired":false)");
  EXPECT_EQ(count(quick, R"([{"barcode":"A","actual_quantity":1}])"), "null");
  EXPECT_EQ(lines(quick), "A:3/1/-2ca ");
  EXPECT_EQ(status(quick, "review"), "null");
  EXPECT_EQ(commit(quick), "null");
  EXPECT_EQ(stock("A"), 1);
}

TEST_F(StockTakeCounting, AHandsetRefusalOrADeletedProductAtCommit) {
  sign_in("Nadia", "warehouse");
  add_product("PHONE", 1, 100);
  add_product("GONE", 4, 100);
  register_handset("PHONE");
  const auto number = create(R"(,"mode":"snapshot","approvalRequired":false)");
  EXPECT_EQ(count(number, R"([{"barcode":"PHONE","actual_quantity":2},{"barcode":"GONE","actual_quantity":1}])"),
            "null");
  exec("DELETE FROM products WHERE barcode = 'GONE'");
  EXPECT_EQ(status(number, "review"), "null");
  const auto refused = commit(number);
  EXPECT_NE(refused.find("'PHONE' is a registered handset"), std::string::npos) << refused;
  EXPECT_EQ(stock("PHONE"), 1);
  EXPECT_EQ(adjustments(), "");
  EXPECT_EQ(text_value("SELECT status FROM stock_take_sessions"), "review");

  // Recounted to what the register allows: the deleted product still leaves its record.
  EXPECT_EQ(status(number, "open"), "null");
  EXPECT_EQ(count(number, R"([{"barcode":"PHONE","actual_quantity":1}])"), "null");
  EXPECT_EQ(status(number, "review"), "null");
  EXPECT_EQ(commit(number), "null");
  EXPECT_EQ(adjustments(), "GONE:4/-3/1 stock_take 0.00 Nadia/Nadia; ");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products WHERE barcode = 'GONE'"), 0);
}

TEST_F(StockTakeCounting, LineListPutsUncountedFirstThenTheLargestVariances) {
  EXPECT_EQ(call_text("list_stock_take_lines", R"({"sessionNumber":"ST-1"})"), "ERR: Authentication required");
  const auto user = sign_in("Nadia", "warehouse");
  for (const auto* barcode : {"A", "B", "C", "D"}) add_product(barcode, 10, 150);
  const auto number = create(R"(,"mode":"snapshot")");
  EXPECT_EQ(count(number, R"([{"barcode":"A","actual_quantity":15},{"barcode":"B","actual_quantity":3},)"
                          R"({"barcode":"C","actual_quantity":10}])"),
            "null");
  exec("DELETE FROM products WHERE barcode = 'C'");
  exec("UPDATE products SET image_url = 'a.png', category = 'Tools' WHERE barcode = 'B'");

  auto answer = call("list_stock_take_lines", R"({"sessionNumber":")" + number + "\"}");
  ASSERT_TRUE(answer.result && *answer.result) << text_of(answer);
  std::string order;
  for (const auto& line : (*answer.result)->as_array()) order += *line.get("product_barcode")->get_string();
  EXPECT_EQ(order, "DBAC");  // uncounted, then -7, +5, 0

  const auto& b = (*answer.result)->as_array()[1];
  EXPECT_EQ(json::json_value_to_text(b),
            R"({"actual_quantity":3,"approved":false,"category":"Tools","counted":true,"counted_by":"Nadia",)"
            R"("expected_quantity":10,"id":2,"image_url":"a.png","notes":"","product_barcode":"B","product_id":2,)"
            R"("product_name":"Product B","recorded_at":")" + stock_take_time_text(test::kPinnedNow) +
                R"(","reviewed_at":null,"reviewed_by":null,"supplier_id":null,"unit_cost":1.5,"variance":-7})");
  // A product deleted since: its line keeps what it stored, the product's side is empty.
  const auto& c = (*answer.result)->as_array()[3];
  EXPECT_EQ(*c.get("product_name")->get_string(), "Product C");
  EXPECT_TRUE(c.get("category")->is_null() && c.get("image_url")->is_null() && c.get("supplier_id")->is_null());
  EXPECT_EQ(c.get("unit_cost")->get_f64(), 0.0);

  EXPECT_EQ(call_text("list_stock_take_lines", R"({"sessionNumber":"ST-404"})"), "ERR: Query returned no rows");
  set_override(user.id, "inventory", false);
  EXPECT_EQ(call_text("list_stock_take_lines", R"({"sessionNumber":")" + number + "\"}"),
            "ERR: Permission denied: inventory");
}

}  // namespace
}  // namespace pos::stock
