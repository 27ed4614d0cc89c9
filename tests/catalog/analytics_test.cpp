// Product sales analytics and product economics over seeded sales, checked
// against figures worked out by hand.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog/analytics_records.hpp"
#include "catalog/goal_plan_reason.hpp"
#include "catalog/product_analytics_store.hpp"
#include "catalog_test_support.hpp"
#include "json/number_format.hpp"

namespace pos::test {
namespace {

class AnalyticsTest : public CatalogTest {
 protected:
  // A sale stamped `age` before now (an SQLite modifier such as "-3 days").
  std::int64_t add_sale(const std::string& age, const std::string& payment_status = "paid") {
    return add_sale_at_sql("datetime('now', ?1)", age, payment_status);
  }
  // A sale stamped with the stored text `timestamp`.
  std::int64_t add_sale_at(const std::string& timestamp) { return add_sale_at_sql("?1", timestamp, "paid"); }

  void add_line(std::int64_t sale, std::int64_t product, std::int64_t quantity, std::int64_t subtotal_cents,
                std::optional<std::string> item_status = "completed") {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, "
                                 "unit_price, subtotal, subtotal_cents, item_status) "
                                 "VALUES (?1, ?2, 'x', 'x', ?3, 0, ?4, ?5, ?6)",
                                 {sale, product, quantity, static_cast<double>(subtotal_cents) / 100.0,
                                  subtotal_cents, item_status});
    ASSERT_TRUE(done) << done.error().message;
  }

  json::Value ok(const std::string& name, const std::string& body) {
    auto answer = call(name, body);
    EXPECT_TRUE(answer.result && *answer.result) << name << " " << body << ": " << text_of(answer);
    return answer.result && *answer.result ? **answer.result : json::Value();
  }

  static const json::Value* find_by(const json::Value& rows, const char* key, const std::string& barcode) {
    for (const auto& row : rows.as_array())
      if (*row.get(key)->get_string() == barcode) return &row;
    ADD_FAILURE() << "no row " << barcode;
    return nullptr;
  }

  static std::vector<std::string> barcodes(const json::Value& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows.as_array()) out.push_back(*row.get("barcode")->get_string());
    return out;
  }

 private:
  std::int64_t add_sale_at_sql(const std::string& stamp_sql, const std::string& stamp, const std::string& status) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO sales (timestamp, device_id, total_amount, items_count, payment_status) "
                                 "VALUES (" + stamp_sql + ", 'till-1', 0, 1, ?2)",
                                 {stamp, status});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }
};

// ---------------------------------------------------------------- sales analytics

TEST(ProductSalesRules, StockStatusAndTurnover) {
  struct Case {
    std::int32_t stock, min;
    const char* status;
  };
  for (const Case& c : {Case{0, 5, "Critical"}, Case{3, 5, "Low"}, Case{5, 5, "Low"}, Case{6, 5, "Healthy"},
                        Case{25, 5, "Healthy"}, Case{26, 5, "Overstocked"}, Case{-2, 5, "Low"},
                        Case{1, 0, "Overstocked"}, Case{0, 0, "Critical"},
                        // five times this minimum does not fit 32 bits; it must not wrap to "Overstocked"
                        Case{500'000'001, 500'000'000, "Healthy"}})
    EXPECT_EQ(catalog::product_stock_status(c.stock, c.min), c.status) << c.stock << "/" << c.min;

  EXPECT_DOUBLE_EQ(catalog::product_turnover_rate(150.0, 2.5, 20), 3.0);
  EXPECT_EQ(catalog::product_turnover_rate(150.0, 0.0, 20), 0.0);
  EXPECT_EQ(catalog::product_turnover_rate(150.0, 2.5, 0), 0.0);
  EXPECT_EQ(catalog::product_turnover_rate(150.0, 2.5, -4), 0.0);
}

TEST_F(AnalyticsTest, ProductAnalyticsCountsPaidLinesOfThePeriod) {
  const auto soap = insert_product("111", "Soap", 250, 20, "Care", 5);
  const auto salt = insert_product("222", "Salt", 100, 3, "Food", 5);
  const auto idle = insert_product("333", "Idle", 0, 0, "Food", 5);

  // One sale with two lines of soap counts once; its quantities add up.
  const auto recent = add_sale("-2 days");
  add_line(recent, soap, 2, 500);
  add_line(recent, soap, 1, 250, std::nullopt);
  add_line(recent, salt, 1, 100);
  add_line(add_sale("-3 days"), soap, 3, 750);
  // A line written before the cents column: its real subtotal counts.
  add_line(add_sale("-1 days"), salt, 2, 0);
  exec("UPDATE sale_items SET subtotal = 3.10 WHERE subtotal_cents = 0");
  // Never counted: an unpaid sale, and a line taken off a paid bill.
  add_line(add_sale("-1 days", "unpaid"), soap, 9, 9000);
  add_line(recent, salt, 7, 700, "voided");
  // Counted only over all time.
  add_line(add_sale("-40 days"), salt, 4, 4000);
  sign_in("Cam", "cashier");

  const auto month = ok("get_product_analytics", R"({"days":30})");
  ASSERT_EQ(month.as_array().size(), 3u);
  EXPECT_EQ(*month.as_array()[0].get("barcode")->get_string(), "111");  // best revenue first
  const auto* s = find_by(month, "barcode", "111");
  EXPECT_EQ(s->get("product_id")->get_i64(), soap);
  EXPECT_EQ(*s->get("name")->get_string(), "Soap");
  EXPECT_EQ(*s->get("category")->get_string(), "Care");
  EXPECT_EQ(s->get("current_stock")->get_i64(), 20);
  EXPECT_EQ(s->get("min_stock")->get_i64(), 5);
  EXPECT_EQ(s->get("price")->get_f64(), 2.5);
  EXPECT_EQ(s->get("total_quantity_sold")->get_i64(), 6);
  EXPECT_EQ(s->get("total_revenue")->get_f64(), 15.0);
  EXPECT_EQ(s->get("total_transactions")->get_i64(), 2);
  EXPECT_EQ(s->get("avg_quantity_per_sale")->get_f64(), 3.0);
  {
    auto g = guard();
    EXPECT_EQ(*s->get("last_sold_date")->get_string(),
              db::query_row(*g, "SELECT timestamp FROM sales WHERE id = ?1", {recent}, db::read_text).value_or("?"));
  }
  EXPECT_DOUBLE_EQ(*s->get("turnover_rate")->get_f64(), 15.0 / 50.0);
  EXPECT_EQ(*s->get("stock_status")->get_string(), "Healthy");

  const auto* salt_row = find_by(month, "barcode", "222");
  EXPECT_EQ(salt_row->get("total_quantity_sold")->get_i64(), 3);
  EXPECT_DOUBLE_EQ(*salt_row->get("total_revenue")->get_f64(), 4.1);
  EXPECT_EQ(salt_row->get("total_transactions")->get_i64(), 2);
  EXPECT_DOUBLE_EQ(*salt_row->get("avg_quantity_per_sale")->get_f64(), 1.5);
  EXPECT_EQ(*salt_row->get("stock_status")->get_string(), "Low");

  // Never sold: listed with zeros, no date, "Critical" at stock 0.
  const auto* idle_row = find_by(month, "barcode", "333");
  EXPECT_EQ(idle_row->get("product_id")->get_i64(), idle);
  EXPECT_EQ(idle_row->get("total_quantity_sold")->get_i64(), 0);
  EXPECT_EQ(idle_row->get("total_revenue")->get_f64(), 0.0);
  EXPECT_EQ(idle_row->get("total_transactions")->get_i64(), 0);
  EXPECT_EQ(idle_row->get("avg_quantity_per_sale")->get_f64(), 0.0);
  EXPECT_TRUE(idle_row->get("last_sold_date")->is_null());
  EXPECT_EQ(idle_row->get("turnover_rate")->get_f64(), 0.0);
  EXPECT_EQ(*idle_row->get("stock_status")->get_string(), "Critical");

  // All time takes the old sale in; salt now leads.
  const auto all = ok("get_product_analytics", R"({"days":0})");
  EXPECT_EQ(*all.as_array()[0].get("barcode")->get_string(), "222");
  EXPECT_DOUBLE_EQ(*find_by(all, "barcode", "222")->get("total_revenue")->get_f64(), 44.1);

  // A negative period matches no sale at all.
  const auto none = ok("get_product_analytics", R"({"days":-7})");
  for (const auto& row : none.as_array())
    EXPECT_EQ(row.get("total_quantity_sold")->get_i64(), 0);
}

TEST_F(AnalyticsTest, ProductAnalyticsAnswersTheRecordInItsOrderBehindTheSessionGuard) {
  insert_product("111", "Soap", 250, 0, "Care", 5);
  const auto sale = add_sale_at("2026-01-05 09:30:00");
  add_line(sale, 1, 2, 500);

  EXPECT_EQ(call_text("get_product_analytics", R"({"days":0})"), "ERR: Authentication required");
  EXPECT_EQ(call_text("get_product_analytics", "{}"),
            "ERR: invalid args `days` for command `get_product_analytics`: command get_product_analytics missing "
            "required key days");
  sign_in("Ina", "cashier", false);
  EXPECT_EQ(call_text("get_product_analytics", R"({"days":0})"), "ERR: Inactive user cannot perform this action");

  sign_in("Cam", "cashier");
  auto stats = catalog::db_get_product_analytics(*db_, 0);
  ASSERT_TRUE(stats) << stats.error().message;
  EXPECT_EQ(json::to_text(*stats),
            R"([{"product_id":1,"barcode":"111","name":"Soap","category":"Care","current_stock":0,"min_stock":5,)"
            R"("price":2.5,"total_quantity_sold":2,"total_revenue":5.0,"total_transactions":1,)"
            R"("avg_quantity_per_sale":2.0,"last_sold_date":"2026-01-05 09:30:00","turnover_rate":0.0,)"
            R"("stock_status":"Critical"}])");
  EXPECT_EQ(call_text("get_product_analytics", R"({"days":0})"),
            json::json_value_to_text(*json::parse_json_value_text(json::to_text(*stats))));
}

TEST_F(AnalyticsTest, ReaderRefusesAMistypedColumn) {
  insert_product("111", "Soap", 250);
  // A real quantity makes the summed quantity a real, which the reader refuses.
  add_line(add_sale("-1 days"), 1, 1, 100);
  exec("UPDATE sale_items SET quantity = 1.5");
  sign_in("Cam", "cashier");
  const auto failed = call_text("get_product_analytics", R"({"days":0})");
  EXPECT_TRUE(failed.starts_with("ERR: Invalid column type Real at index: 7")) << failed;
}

TEST_F(AnalyticsTest, ExplicitPeriodIsHalfOpenAndLimited) {
  for (int i = 0; i < 55; ++i) insert_product("p" + std::to_string(100 + i), "P", 100);
  add_line(add_sale_at("2026-02-01 00:00:00"), 1, 1, 100);           // at the start: counted
  add_line(add_sale_at("2026-02-28 23:59:59"), 1, 2, 200);           // inside
  add_line(add_sale_at("2026-03-01 00:00:00"), 1, 4, 400);           // at the end: left out
  add_line(add_sale_at("2026-02-10T12:00:00"), 2, 1, 900, "voided");  // voided: left out

  auto top = catalog::query_product_analytics(*db_, "2026-02-01", "2026-03-01", 1);
  ASSERT_TRUE(top) << top.error().message;
  ASSERT_EQ(top->size(), 1u);
  EXPECT_EQ((*top)[0].product_id, 1);
  EXPECT_EQ((*top)[0].total_quantity_sold, 3);
  EXPECT_EQ((*top)[0].total_revenue, 3.0);
  EXPECT_EQ((*top)[0].last_sold_date, "2026-02-28 23:59:59");

  struct Case {
    std::int64_t limit;
    std::size_t rows;
  };
  for (const Case& c : {Case{0, 1}, Case{-9, 1}, Case{7, 7}, Case{500, 50}}) {
    auto rows = catalog::query_product_analytics(*db_, "2026-02-01", "2026-03-01", c.limit);
    ASSERT_TRUE(rows) << rows.error().message;
    EXPECT_EQ(rows->size(), c.rows) << c.limit;
  }
}

TEST(GoalPlanReason, SentencesByRole) {
  const catalog::GoalPlanItemEvidence item{.unit_profit = 2.5, .sold_last_30_days = 12.0, .sale_days = 1,
                                           .demand_ceiling = 9};
  EXPECT_EQ(catalog::goal_plan_item_reason(item, 4, 0.837, "core"),
            "Sold 12 in the last 30 days across 1 sale day; 4 units targets 10.00 profit with about 84% likelihood.");
  auto three_days = item;
  three_days.sale_days = 3;
  EXPECT_EQ(catalog::goal_plan_item_reason(three_days, 4, std::nan(""), "core"),
            "Sold 12 in the last 30 days across 3 sale days; 4 units targets 10.00 profit with about 0% likelihood.");
  EXPECT_EQ(catalog::goal_plan_item_reason(item, 4, 0.5, "buffer"),
            "Safety net item: posterior demand supports up to 9 units, adding 10.00 profit if core sales run short.");
  EXPECT_EQ(catalog::goal_plan_item_reason(item, 4, 0.5, "stretch"),
            "Opportunistic item: high margin 2.50 per unit, but demand evidence is limited for this timeframe.");
}

// ---------------------------------------------------------------- economics

// Five products over the last 30 days (hand-worked figures in cents):
//   A  price 1000 cost 600  stock 5   sold 3 for 3000  margin 40     capital 3000
//   B  price 1000 cost 900  stock 10  sold 8 for 8000  margin 10     capital 9000
//   C  price 500  cost 700  stock 2   no sales          margin -40    capital 1400
//   D  price 2000 no cost   stock 0   sold 1 for 2000
//   E  price 300  cost 100  stock -4  no sales          margin 66.67  capital 0
// plus, outside the 30 days, 2 more of A for 2000.
class EconomicsTest : public AnalyticsTest {
 protected:
  void SetUp() override {
    AnalyticsTest::SetUp();
    exec("INSERT INTO suppliers (name) VALUES ('Northwind Traders')");
    a_ = insert_product("A-100", "Alpha", 1000, 5, "Tools");
    b_ = insert_product("B-200", "Bravo", 1000, 10, "Tools");
    c_ = insert_product("C-300", "Charlie", 500, 2, "Garden");
    d_ = insert_product("D-400", "Delta", 2000, 0, "Garden");
    e_ = insert_product("E-500", "Echo", 300, -4, "Garden");
    exec("UPDATE products SET cost_price = 6, cost_price_cents = 600, brand = 'Acme', supplier_id = 1 "
         "WHERE barcode = 'A-100';"
         "UPDATE products SET cost_price = 9, cost_price_cents = 900 WHERE barcode = 'B-200';"
         // cost kept only in the older real column
         "UPDATE products SET cost_price = 7, cost_price_cents = NULL WHERE barcode = 'C-300';"
         "UPDATE products SET cost_price = 1, cost_price_cents = 100 WHERE barcode = 'E-500';");
    const auto sale = add_sale("-2 days");
    add_line(sale, a_, 3, 3000);
    add_line(sale, b_, 5, 5000);
    add_line(add_sale("-5 days"), b_, 3, 3000, std::nullopt);
    add_line(add_sale("-6 days"), d_, 1, 2000);
    add_line(sale, c_, 4, 2000, "voided");
    add_line(add_sale("-1 days", "unpaid"), e_, 6, 1800);
    add_line(add_sale("-40 days"), a_, 2, 2000);
    sign_in("Maya", "manager");
  }

  json::Value page(const std::string& args) { return ok("list_product_economics", args); }

  std::int64_t a_ = 0, b_ = 0, c_ = 0, d_ = 0, e_ = 0;
};

TEST_F(EconomicsTest, RowFiguresAndAggregates) {
  const auto answer = page(R"({"days":30})");
  EXPECT_EQ(answer.get("total")->get_i64(), 5);
  EXPECT_EQ(answer.get("page")->get_i64(), 1);
  EXPECT_EQ(answer.get("page_size")->get_i64(), 100);
  const auto* sums = answer.get("aggregates");
  EXPECT_EQ(sums->get("catalog_revenue")->get_f64(), 130.0);
  EXPECT_EQ(sums->get("filtered_revenue")->get_f64(), 130.0);
  EXPECT_EQ(sums->get("filtered_profit")->get_f64(), 20.0);
  EXPECT_EQ(sums->get("filtered_capital")->get_f64(), 134.0);
  // revenue descending, ties by name
  EXPECT_EQ(barcodes(*answer.get("rows")), (std::vector<std::string>{"B-200", "A-100", "D-400", "C-300", "E-500"}));

  const auto& rows = *answer.get("rows");
  const auto* a = find_by(rows, "barcode", "A-100");
  EXPECT_EQ(json::json_value_to_text(*a),
            json::json_value_to_text(*json::parse_json_value_text(
                R"({"id":1,"barcode":"A-100","name":"Alpha","category":"Tools","brand":"Acme","supplier_id":1,)"
                R"("price":10.0,"cost_price":6.0,"has_cost":true,"stock_quantity":5,"qty_sold":3,"revenue":30.0,)"
                R"("unit_profit":4.0,"margin":40.0,"realized_profit":12.0,"capital_locked":30.0,)"
                R"("inventory_value":50.0,"potential_profit":20.0,"turnover_rate":0.6,)"
                R"("contribution":)" + json::real_text(30.0 / 130.0 * 100.0) +
                R"(,"supplier_name":"Northwind Traders"})")));

  // The voided line adds nothing; the cost from the real column counts.
  const auto* c = find_by(rows, "barcode", "C-300");
  EXPECT_EQ(c->get("qty_sold")->get_i64(), 0);
  EXPECT_EQ(c->get("cost_price")->get_f64(), 7.0);
  EXPECT_EQ(c->get("margin")->get_f64(), -40.0);
  EXPECT_EQ(c->get("capital_locked")->get_f64(), 14.0);
  EXPECT_TRUE(c->get("supplier_id")->is_null());
  EXPECT_EQ(*c->get("brand")->get_string(), "");
  EXPECT_EQ(*c->get("supplier_name")->get_string(), "");

  // No cost: no cost price, no profit, no margin.
  const auto* d = find_by(rows, "barcode", "D-400");
  EXPECT_TRUE(d->get("cost_price")->is_null());
  EXPECT_EQ(d->get("has_cost")->get_bool(), false);
  for (const char* key : {"unit_profit", "margin", "realized_profit", "capital_locked", "turnover_rate"})
    EXPECT_EQ(d->get(key)->get_f64(), 0.0) << key;
  EXPECT_EQ(d->get("revenue")->get_f64(), 20.0);

  // Negative stock ties up nothing; the unpaid sale adds nothing.
  const auto* e = find_by(rows, "barcode", "E-500");
  EXPECT_EQ(e->get("stock_quantity")->get_i64(), -4);
  EXPECT_EQ(e->get("qty_sold")->get_i64(), 0);
  for (const char* key : {"capital_locked", "inventory_value", "potential_profit", "turnover_rate"})
    EXPECT_EQ(e->get(key)->get_f64(), 0.0) << key;

  // All time, and any period below one day, takes the old sale of A in.
  for (const char* days : {R"({"days":0})", R"({"days":-7})"}) {
    const auto all = page(days);
    EXPECT_EQ(all.get("aggregates")->get("catalog_revenue")->get_f64(), 150.0) << days;
    EXPECT_EQ(find_by(*all.get("rows"), "barcode", "A-100")->get("qty_sold")->get_i64(), 5) << days;
  }
}

TEST_F(EconomicsTest, ViewsSearchAndCategoryNarrowTheSetButNotTheCatalogRevenue) {
  using List = std::vector<std::string>;
  struct Case {
    const char* args;
    List listed;
  };
  for (const Case& c : {
           Case{R"({"days":30,"view":"fast"})", {"B-200"}},  // at least 7 sold at 30 days
           Case{R"({"days":0,"view":"fast"})", {"B-200", "A-100"}},  // at least 5 sold over all time
           // none sold 22, but A turned its stock over once (50.00 of 5 at 10.00)
           Case{R"({"days":90,"view":"fast"})", {"A-100"}},
           Case{R"({"days":30,"view":"slow"})", {"C-300"}},
           Case{R"({"days":30,"view":"margin"})", {"A-100", "E-500"}},
           Case{R"({"days":30,"view":"low-margin"})", {"B-200"}},
           Case{R"({"days":30,"view":"negative"})", {"C-300"}},
           Case{R"({"days":30,"view":"profit"})", {"B-200", "A-100"}},
           Case{R"({"days":30,"view":"capital"})", {"B-200", "A-100", "C-300"}},
           Case{R"({"days":30,"view":"no-sales"})", {"C-300"}},
           Case{R"({"days":30,"view":"missing-cost"})", {"D-400"}},
           Case{R"({"days":30,"view":"Fast"})", {"B-200", "A-100", "D-400", "C-300", "E-500"}},
           Case{R"({"days":30,"search":"   "})", {"B-200", "A-100", "D-400", "C-300", "E-500"}},
           Case{R"({"days":30,"search":" alP "})", {"A-100"}},
           Case{R"({"days":30,"search":"NORTHWIND"})", {"A-100"}},
           Case{R"({"days":30,"search":"acme"})", {"A-100"}},
           Case{R"({"days":30,"search":"garden"})", {"D-400", "C-300", "E-500"}},
           Case{R"({"days":30,"search":"-_00"})", {"B-200", "A-100", "D-400", "C-300", "E-500"}},
           Case{R"({"days":30,"category":"Tools","view":"margin"})", {"A-100"}},
           Case{R"({"days":30,"category":" Tools"})", {}},
       }) {
    const auto answer = page(c.args);
    EXPECT_EQ(barcodes(*answer.get("rows")), c.listed) << c.args;
    EXPECT_EQ(answer.get("total")->get_i64(), static_cast<std::int64_t>(c.listed.size())) << c.args;
  }

  const auto margin = page(R"({"days":30,"view":"margin"})");
  EXPECT_EQ(margin.get("aggregates")->get("catalog_revenue")->get_f64(), 130.0);
  EXPECT_EQ(margin.get("aggregates")->get("filtered_revenue")->get_f64(), 30.0);
  EXPECT_EQ(margin.get("aggregates")->get("filtered_capital")->get_f64(), 30.0);
  EXPECT_DOUBLE_EQ(*find_by(*margin.get("rows"), "barcode", "A-100")->get("contribution")->get_f64(),
                   30.0 / 130.0 * 100.0);

  // With no counted sale anywhere, every contribution is 0.
  exec("UPDATE sales SET payment_status = 'refunded'");
  const auto unpaid = page(R"({"days":0})");
  for (const auto& row : unpaid.get("rows")->as_array())
    EXPECT_EQ(row.get("contribution")->get_f64(), 0.0);
}

TEST_F(EconomicsTest, SortingAndPaging) {
  using List = std::vector<std::string>;
  struct Case {
    const char* args;
    List listed;
  };
  for (const Case& c : {
           Case{R"({"days":30,"sortField":"name","sortDir":"ASC"})", {"A-100", "B-200", "C-300", "D-400", "E-500"}},
           Case{R"({"days":30,"sortField":"Name","sortDir":"Asc"})", {"C-300", "E-500", "D-400", "A-100", "B-200"}},
           Case{R"({"days":30,"sortDir":"ascending"})", {"B-200", "A-100", "D-400", "C-300", "E-500"}},
           Case{R"({"days":30,"sortField":"stock","sortDir":"asc"})", {"E-500", "D-400", "C-300", "A-100", "B-200"}},
           Case{R"({"days":30,"sortField":"margin"})", {"E-500", "A-100", "B-200", "D-400", "C-300"}},
           Case{R"({"days":30,"sortField":"profit"})", {"A-100", "B-200", "C-300", "D-400", "E-500"}},
           Case{R"({"days":30,"sortField":"capital","sortDir":"desc"})", {"B-200", "A-100", "C-300", "D-400", "E-500"}},
           Case{R"({"days":30,"page":2,"pageSize":2})", {"D-400", "C-300"}},
           Case{R"({"days":30,"page":-3,"pageSize":0})", {"B-200"}},
           Case{R"({"days":30,"page":9,"pageSize":2})", {}},
           Case{R"({"days":30,"page":9223372036854775807,"pageSize":200})", {}},
       }) {
    const auto answer = page(c.args);
    EXPECT_EQ(barcodes(*answer.get("rows")), c.listed) << c.args;
    EXPECT_EQ(answer.get("total")->get_i64(), 5) << c.args;
  }

  const auto small = page(R"({"days":30,"page":0,"pageSize":0})");
  EXPECT_EQ(small.get("page")->get_i64(), 1);
  EXPECT_EQ(small.get("page_size")->get_i64(), 1);
  EXPECT_EQ(page(R"({"days":30,"pageSize":1000})").get("page_size")->get_i64(), 200);
}

TEST_F(EconomicsTest, NeedsTheCostPermissionAndItsArguments) {
  sign_in("Cal", "cashier");
  const auto before = denied_rows();
  EXPECT_EQ(call_text("list_product_economics", R"({"days":30})"), "ERR: Permission denied: products.cost");
  EXPECT_EQ(denied_rows(), before + 1);
  session_.clear();
  EXPECT_EQ(call_text("list_product_economics", R"({"days":30})"), "ERR: Authentication required");
  EXPECT_TRUE(call_text("list_product_economics", R"({"days":30,"page":1.5})")
                  .starts_with("ERR: invalid args `page` for command `list_product_economics`: "));
  EXPECT_EQ(call_text("list_product_economics", "{}"),
            "ERR: invalid args `days` for command `list_product_economics`: command list_product_economics missing "
            "required key days");
}

}  // namespace
}  // namespace pos::test
