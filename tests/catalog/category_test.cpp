// The category list and the per-category sales analytics over a real store
// database: the commands with their guards, the rename that carries over to
// products in one transaction, and the analytics against hand counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/category_analytics_store.hpp"
#include "catalog/category_records.hpp"
#include "catalog/category_store.hpp"
#include "catalog_test_support.hpp"

namespace pos::test {
namespace {

using catalog::Category;
using catalog::CategorySales;

TEST(CategoryRecords, WriteEveryKeyInDeclarationOrder) {
  EXPECT_EQ(json::to_text(Category{.id = std::nullopt, .name = "Drinks", .icon = "CUP", .color = std::nullopt}),
            R"({"id":null,"name":"Drinks","icon":"CUP","color":null})");
  EXPECT_EQ(json::to_text(std::vector<Category>{{.id = 3, .name = "Food", .icon = "TAG", .color = "#0a0"}}),
            R"([{"id":3,"name":"Food","icon":"TAG","color":"#0a0"}])");
  EXPECT_EQ(json::to_text(CategorySales{.category = "Drinks",
                                        .total_products = 2,
                                        .total_revenue = 30.5,
                                        .total_quantity_sold = 3,
                                        .avg_price = 12.0,
                                        .contribution_percentage = 75.0}),
            R"({"category":"Drinks","total_products":2,"total_revenue":30.5,"total_quantity_sold":3,)"
            R"("avg_price":12.0,"contribution_percentage":75.0})");
}

class Categories : public CatalogTest {
 protected:
  std::string add(const std::string& category_json) {
    return call_text("add_category", R"({"category":)" + category_json + "}");
  }
  std::string update(const std::string& category_json) {
    return call_text("update_category", R"({"category":)" + category_json + "}");
  }
  std::string categories_of_products() {
    auto g = guard();
    auto text = db::query_row(*g, "SELECT group_concat(barcode || '=' || category, ',') FROM "
                                  "(SELECT barcode, category FROM products ORDER BY barcode)",
                              {}, db::read_text);
    return text.value_or("<error>");
  }
  // Counts every write to `products` from here on.
  void count_product_writes() {
    exec("CREATE TABLE product_writes (n INTEGER); "
         "CREATE TRIGGER count_product_writes AFTER UPDATE ON products "
         "BEGIN INSERT INTO product_writes VALUES (1); END;");
  }
};

TEST_F(Categories, GuardsComeAfterArgumentsAndDenialsAreAudited) {
  EXPECT_EQ(add(R"({"name":"Drinks","icon":"CUP"})"), "ERR: Authentication required");
  EXPECT_EQ(call_text("get_all_categories"), "ERR: Authentication required");
  EXPECT_EQ(call_text("get_category_analytics", R"({"days":7})"), "ERR: Authentication required");
  // A refused argument is answered before the guard runs.
  EXPECT_EQ(call_text("get_category_analytics", R"({"days":7.5})"),
            "ERR: invalid args `days` for command `get_category_analytics`: invalid type: floating point `7.5`, "
            "expected i32");

  sign_in("Sara", "cashier");
  EXPECT_EQ(add(R"({"name":"Drinks","icon":"CUP"})"), "ERR: Permission denied: products.edit");
  EXPECT_EQ(update(R"({"id":1,"name":"Drinks","icon":"CUP"})"), "ERR: Permission denied: products.edit");
  EXPECT_EQ(call_text("delete_category", R"({"id":1})"), "ERR: Permission denied: products.edit");
  EXPECT_EQ(denied_rows(), 3);
  EXPECT_EQ(call_text("get_all_categories"), "[]");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM categories"), 0);
}

TEST_F(Categories, RefusesMalformedCategoryArguments) {
  struct Case {
    std::string command, body, answer;
  };
  const Case cases[] = {
      {"add_category", R"({"category":{"name":"Drinks"}})",
       "ERR: invalid args `category` for command `add_category`: missing field `icon`"},
      {"add_category", R"({"category":{"color":"#f00"}})",
       "ERR: invalid args `category` for command `add_category`: missing field `name`"},
      {"add_category", R"({"category":{"name":null,"icon":"CUP"}})",
       "ERR: invalid args `category` for command `add_category`: invalid type: null, expected a string"},
      {"update_category", R"({"category":{"id":1.0,"name":"A","icon":"CUP"}})",
       "ERR: invalid args `category` for command `update_category`: invalid type: floating point `1.0`, "
       "expected i64"},
      {"update_category", R"({"category":[1,"Drinks","CUP"]})",
       "ERR: invalid args `category` for command `update_category`: invalid length 3, expected struct Category "
       "with 4 elements"},
      {"add_category", R"({"category":"Drinks"})",
       "ERR: invalid args `category` for command `add_category`: invalid type: string \"Drinks\", expected "
       "struct Category"},
      {"delete_category", "{}",
       "ERR: invalid args `id` for command `delete_category`: command delete_category missing required key id"},
  };
  sign_in("Owner", "admin");
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.body), c.answer) << c.body;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM categories"), 0);
}

TEST_F(Categories, AddListAndDelete) {
  sign_in("Owner", "admin");
  EXPECT_EQ(add(R"({"id":99,"name":"Drinks","icon":"CUP","color":"#f00","extra":1})"), "1");
  EXPECT_EQ(add(R"({"name":"drinks","icon":"CUP"})"), "2");
  EXPECT_EQ(add(R"([null,"apple","LEAF",null])"), "3");
  EXPECT_EQ(add(R"({"name":"Drinks","icon":"TAG"})"), "ERR: UNIQUE constraint failed: categories.name");
  EXPECT_EQ(add(R"({"name":"Zest","icon":"TAG","color":null})"), "4");

  // Byte order of names: upper case first. (The answer's keys are re-sorted by
  // the test's value tree; the writer's order is checked above.)
  EXPECT_EQ(call_text("get_all_categories"),
            R"([{"color":"#f00","icon":"CUP","id":1,"name":"Drinks"},)"
            R"({"color":null,"icon":"TAG","id":4,"name":"Zest"},)"
            R"({"color":null,"icon":"LEAF","id":3,"name":"apple"},)"
            R"({"color":null,"icon":"CUP","id":2,"name":"drinks"}])");

  insert_product("P1", "Cola", 150, 10, "Zest");
  EXPECT_EQ(call_text("delete_category", R"({"id":4})"), "null");
  EXPECT_EQ(call_text("delete_category", R"({"id":4})"), "ERR: Invalid parameter name: Category '4' not found");
  EXPECT_EQ(categories_of_products(), "P1=Zest");
  EXPECT_EQ(add(R"({"name":"Tea","icon":"CUP"})"), "5");  // the deleted highest id is not given again
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM categories"), 4);
}

TEST_F(Categories, RenameMovesExactlyTheProductsOfTheOldName) {
  sign_in("Owner", "admin");
  ASSERT_EQ(add(R"({"name":"Drinks","icon":"CUP","color":"#f00"})"), "1");
  ASSERT_EQ(add(R"({"name":"Food","icon":"TAG"})"), "2");
  insert_product("A1", "Cola", 150, 10, "Drinks");
  insert_product("A2", "Water", 80, 10, "Drinks");
  insert_product("B1", "Juice", 200, 10, "drinks");
  insert_product("B2", "Soda", 120, 10, "Drinks ");
  insert_product("C1", "Bread", 90, 10, "Food");

  EXPECT_EQ(update(R"({"id":1,"name":"Beverages","icon":"GLASS","color":"#00f"})"), "null");
  EXPECT_EQ(categories_of_products(), "A1=Beverages,A2=Beverages,B1=drinks,B2=Drinks ,C1=Food");

  // Same name: only the category row changes, and a missing colour clears it.
  count_product_writes();
  EXPECT_EQ(update(R"({"id":1,"name":"Beverages","icon":"CUP"})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM product_writes"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM categories WHERE id = 1 AND icon = 'CUP' AND color IS NULL"), 1);

  // A change of letter case alone is a rename.
  EXPECT_EQ(update(R"({"id":1,"name":"beverages","icon":"CUP"})"), "null");
  EXPECT_EQ(categories_of_products(), "A1=beverages,A2=beverages,B1=drinks,B2=Drinks ,C1=Food");

  // Onto another category's name: refused, nothing moves.
  EXPECT_EQ(update(R"({"id":1,"name":"Food","icon":"CUP"})"), "ERR: UNIQUE constraint failed: categories.name");
  EXPECT_EQ(categories_of_products(), "A1=beverages,A2=beverages,B1=drinks,B2=Drinks ,C1=Food");

  EXPECT_EQ(update(R"({"id":42,"name":"X","icon":"CUP"})"), "ERR: Invalid parameter name: Category '42' not found");
  EXPECT_EQ(update(R"({"name":"X","icon":"CUP"})"), "ERR: Invalid parameter name: Category id is required");
  EXPECT_EQ(update(R"({"id":null,"name":"X","icon":"CUP"})"), "ERR: Invalid parameter name: Category id is required");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM categories WHERE name IN ('beverages', 'Food')"), 2);
}

TEST_F(Categories, RenameIsUndoneWhenMovingTheProductsFails) {
  sign_in("Owner", "admin");
  ASSERT_EQ(add(R"({"name":"Drinks","icon":"CUP"})"), "1");
  insert_product("A1", "Cola", 150, 10, "Drinks");
  exec("CREATE TRIGGER refuse_move BEFORE UPDATE OF category ON products WHEN NEW.category = 'Frozen' "
       "BEGIN SELECT RAISE(ABORT, 'category frozen'); END;");

  EXPECT_EQ(update(R"({"id":1,"name":"Frozen","icon":"SNOW"})"), "ERR: category frozen");
  EXPECT_EQ(call_text("get_all_categories"), R"([{"color":null,"icon":"CUP","id":1,"name":"Drinks"}])");
  EXPECT_EQ(categories_of_products(), "A1=Drinks");
  // The connection is back in autocommit mode: the next rename goes through.
  EXPECT_EQ(update(R"({"id":1,"name":"Cold drinks","icon":"SNOW"})"), "null");
  EXPECT_EQ(categories_of_products(), "A1=Cold drinks");
}

TEST_F(Categories, ReassignMovesProductsByExactText) {
  insert_product("A1", "Cola", 150, 10, "Drinks");
  insert_product("A2", "Water", 80, 10, "Drinks");
  insert_product("B1", "Juice", 200, 10, "drinks");

  auto moved = catalog::reassign_products_category(*db_, "Drinks", "No such row");
  ASSERT_TRUE(moved) << moved.error().message;
  EXPECT_EQ(*moved, 2u);
  EXPECT_EQ(categories_of_products(), "A1=No such row,A2=No such row,B1=drinks");
  moved = catalog::reassign_products_category(*db_, "Nobody", "Drinks");
  ASSERT_TRUE(moved) << moved.error().message;
  EXPECT_EQ(*moved, 0u);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM categories"), 0);
}

// ---------------------------------------------------------------- analytics

class CategoryAnalytics : public CatalogTest {
 protected:
  // A sale with the given payment status, stamped by an SQL expression.
  std::int64_t add_sale(const std::string& status, const std::string& stamp_sql) {
    exec("INSERT INTO sales (timestamp, device_id, total_amount, items_count, payment_status) VALUES (" + stamp_sql +
         ", 'dev', 0, 1, '" + status + "')");
    return scalar_int("SELECT MAX(id) FROM sales");
  }
  void add_line(std::int64_t sale, std::int64_t product, int quantity, double subtotal, std::int64_t subtotal_cents,
                const std::string& item_status = "pending") {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, "
                                 "unit_price, subtotal, subtotal_cents, item_status) "
                                 "VALUES (?1, ?2, 'X', 'X', ?3, 0, ?4, ?5, ?6)",
                                 {sale, product, quantity, subtotal, subtotal_cents,
                                  item_status.empty() ? db::Param(nullptr) : db::Param(item_status)});
    ASSERT_TRUE(done) << done.error().message;
  }
  std::vector<CategorySales> analytics(const std::string& body) {
    auto answer = call("get_category_analytics", body);
    EXPECT_TRUE(answer.result && *answer.result) << text_of(answer);
    if (!answer.result || !*answer.result) return {};
    auto lines = json::from_value<std::vector<CategorySales>>(**answer.result);
    EXPECT_TRUE(lines) << lines.error().message;
    return lines.value_or(std::vector<CategorySales>{});
  }
  static void expect_line(const CategorySales& line, const std::string& category, std::int64_t products,
                          double revenue, std::int64_t quantity, double avg_price, double share) {
    SCOPED_TRACE(category);
    EXPECT_EQ(line.category, category);
    EXPECT_EQ(line.total_products, products);
    EXPECT_DOUBLE_EQ(line.total_revenue, revenue);
    EXPECT_EQ(line.total_quantity_sold, quantity);
    EXPECT_DOUBLE_EQ(line.avg_price, avg_price);
    EXPECT_DOUBLE_EQ(line.contribution_percentage, share);
  }
};

TEST_F(CategoryAnalytics, CountsPaidSalesOfThePeriodPerCategoryText) {
  sign_in("Sara", "cashier");
  EXPECT_EQ(call_text("get_category_analytics", R"({"days":7})"), "[]");

  const auto cola = insert_product("A1", "Cola", 1000, 10, "Drinks");
  insert_product("A2", "Wine", 2000, 10, "Drinks");
  const auto bread = insert_product("C1", "Bread", 500, 10, "Food");
  insert_product("D1", "Soap", 0, 10, "Home");
  exec("UPDATE products SET price = 3.0 WHERE barcode = 'D1'");  // an old row: price only in the real column
  const auto gone = insert_product("G1", "Gone", 100, 10, "Gone");

  // With no sale every category is listed at zero, at the plain average price.
  auto lines = analytics(R"({"days":0})");
  ASSERT_EQ(lines.size(), 4u);
  for (const auto& line : lines) {
    if (line.category == "Drinks") expect_line(line, "Drinks", 2, 0, 0, 15.0, 0);
    if (line.category == "Home") expect_line(line, "Home", 1, 0, 0, 3.0, 0);
  }

  const auto today = add_sale("paid", "datetime('now', '-1 hours')");
  add_line(today, cola, 2, 20.0, 2000);
  add_line(today, cola, 1, 10.0, 0, "voided");  // an older line: cents from the real column; voided still counts
  const auto six_days = add_sale("paid", "datetime('now', '-6 days')");
  add_line(six_days, bread, 1, 5.0, 500);
  const auto eight_days = add_sale("paid", "datetime('now', '-8 days')");
  add_line(eight_days, bread, 3, 15.0, 1500);
  for (const auto* status : {"unpaid", "refunded"}) add_line(add_sale(status, "datetime('now')"), cola, 9, 90, 9000);
  // A line whose product is deleted counts in the period's total only.
  add_line(today, gone, 1, 10.0, 1000);
  exec("PRAGMA foreign_keys = OFF; DELETE FROM products WHERE barcode = 'G1'; PRAGMA foreign_keys = ON;");

  // Last 7 days: paid total 20 + 10 + 5 + 10 = 45.
  lines = analytics(R"({"days":7})");
  ASSERT_EQ(lines.size(), 3u);
  // Cola joins twice at 10.00 and Wine once at 20.00: (10 + 10 + 20) / 3.
  expect_line(lines[0], "Drinks", 2, 30.0, 3, 4000.0 / 3 / 100, 30.0 / 45 * 100);
  expect_line(lines[1], "Food", 1, 5.0, 1, 5.0, 5.0 / 45 * 100);
  expect_line(lines[2], "Home", 1, 0, 0, 3.0, 0);

  // All time adds the sale of eight days ago: total 60.
  lines = analytics(R"({"days":0})");
  ASSERT_EQ(lines.size(), 3u);
  expect_line(lines[0], "Drinks", 2, 30.0, 3, 4000.0 / 3 / 100, 50.0);
  expect_line(lines[1], "Food", 1, 20.0, 4, 5.0, 20.0 / 60 * 100);
}

TEST_F(CategoryAnalytics, DateRangeIncludesStartExcludesEndAndLeavesVoidedLinesOut) {
  const auto cola = insert_product("A1", "Cola", 1000, 10, "Drinks");
  const auto bread = insert_product("C1", "Bread", 500, 10, "Food");
  const auto last_second = add_sale("paid", "'2024-01-31 23:59:59'");
  add_line(last_second, cola, 3, 75.0, 7500, "");  // a line without status counts
  add_line(last_second, cola, 5, 50.0, 5000, "voided");
  add_line(add_sale("paid", "'2024-01-01T00:00:00'"), bread, 1, 25.0, 2500, "served");
  add_line(add_sale("paid", "'2024-02-01 00:00:00'"), bread, 1, 40.0, 4000);
  add_line(add_sale("unpaid", "'2024-01-15 12:00:00'"), bread, 1, 40.0, 4000);

  auto lines = catalog::query_category_analytics(*db_, "2024-01-01", "2024-02-01");
  ASSERT_TRUE(lines) << lines.error().message;
  ASSERT_EQ(lines->size(), 2u);
  expect_line((*lines)[0], "Drinks", 1, 75.0, 3, 10.0, 75.0);
  expect_line((*lines)[1], "Food", 1, 25.0, 1, 5.0, 25.0);

  // An end that datetime() cannot read selects no line at all.
  lines = catalog::query_category_analytics(*db_, "2024-01-01", "end of January");
  ASSERT_TRUE(lines) << lines.error().message;
  ASSERT_EQ(lines->size(), 2u);
  for (const auto& line : *lines) {
    EXPECT_EQ(line.total_revenue, 0) << line.category;
    EXPECT_EQ(line.total_quantity_sold, 0) << line.category;
    EXPECT_EQ(line.contribution_percentage, 0) << line.category;
  }
}

}  // namespace
}  // namespace pos::test
