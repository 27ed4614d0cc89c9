// The supplier record: its object and array forms as the user interface
// sends them, and the supplier list read back from a real store database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/database.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"
#include "purchasing/supplier_row.hpp"
#include "schema/init_schema.hpp"
#include "support/temp_dir.hpp"

namespace pos::test {
namespace {

using purchasing::Supplier;

std::string read_outcome(const std::string& text) {
  auto parsed = json::parse_json_value_text(text);
  if (!parsed) return "bad test input";
  auto supplier = json::from_value<Supplier>(*parsed);
  if (!supplier) return "ERR: " + supplier.error().message;
  return json::to_text(*supplier);
}

TEST(SupplierRecord, ReadsObjectAndArrayForms) {
  struct Case {
    std::string input, outcome;
  };
  const std::string only_name =
      R"({"id":null,"name":"Atlas","phone":null,"email":null,"address":null,"notes":null,"category":null,)"
      R"("phones_json":"[]","created_at":null,"updated_at":null,"deleted_at":null})";
  const Case cases[] = {
      {R"({"name":"Atlas"})", only_name},
      {R"({"name":"Atlas","category":null,"unknown":[1]})", only_name},
      {R"({"id":7,"name":"Atlas","phones_json":"[\"0600\"]","email":"not an address"})",
       R"({"id":7,"name":"Atlas","phone":null,"email":"not an address","address":null,"notes":null,)"
       R"("category":null,"phones_json":"[\"0600\"]","created_at":null,"updated_at":null,"deleted_at":null})"},
      {R"({"name":"Atlas","phones_json":null})", "ERR: invalid type: null, expected a string"},
      {R"({"name":"Atlas","phones_json":["0600"]})", "ERR: invalid type: sequence, expected a string"},
      {R"({"phone":"0600"})", "ERR: missing field `name`"},
      {R"("Atlas")", "ERR: invalid type: string \"Atlas\", expected struct Supplier"},
      // Array form: every element by position.
      {R"([3,"Atlas","0600",null,"Rue 1",null,"Food","[]","2026-01-01",null,null])",
       R"({"id":3,"name":"Atlas","phone":"0600","email":null,"address":"Rue 1","notes":null,"category":"Food",)"
       R"("phones_json":"[]","created_at":"2026-01-01","updated_at":null,"deleted_at":null})"},
      // Stopping before the time stamps fails at the first of them.
      {R"([3,"Atlas",null,null,null,null,"Food"])",
       "ERR: invalid length 8, expected struct Supplier with 11 elements"},
      {R"([3,"Atlas",null,null,null])", "ERR: invalid length 5, expected struct Supplier with 11 elements"},
      {R"([3,"Atlas",null,null,null,null,null,"[]",null,null,null,null])",
       "ERR: invalid length 12, expected fewer elements in array"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_outcome(c.input), c.outcome) << c.input;
}

TEST(SupplierRecord, ListsSuppliersInUseAndReadsThemBack) {
  TempDir dir;
  auto opened = db::open_store_database(dir.path() / "store.db");
  ASSERT_TRUE(opened) << opened.error().message;
  auto g = std::move(opened->conn().value());
  auto seeded = db::conn_execute_batch(*g, R"sql(
INSERT INTO suppliers (name, phone, email, address, notes, category, phones_json, created_at, updated_at)
  VALUES ('Zed', '0600', 'z@x', 'Rue 1', 'n', 'Food', '["0611"]', '2026-01-01 10:00:00', '2026-01-02 10:00:00');
INSERT INTO suppliers (name, phones_json) VALUES ('Atlas', NULL);
INSERT INTO suppliers (name, deleted_at) VALUES ('Gone', '2026-02-01 00:00:00');
)sql");
  ASSERT_TRUE(seeded) << seeded.error().message;

  auto suppliers = db::query_rows(*g, purchasing::kSelectSuppliersInUse, {}, purchasing::read_supplier_row);
  ASSERT_TRUE(suppliers) << suppliers.error().message;
  ASSERT_EQ(suppliers->size(), 2u);
  EXPECT_EQ((*suppliers)[0].name, "Atlas");
  EXPECT_EQ((*suppliers)[0].phones_json, "[]");
  EXPECT_EQ(json::to_text((*suppliers)[1]),
            R"({"id":1,"name":"Zed","phone":"0600","email":"z@x","address":"Rue 1","notes":"n","category":"Food",)"
            R"("phones_json":"[\"0611\"]","created_at":"2026-01-01 10:00:00","updated_at":"2026-01-02 10:00:00",)"
            R"("deleted_at":null})");
  for (const auto& supplier : *suppliers) {
    auto back = json::from_text<Supplier>(json::to_text(supplier));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, supplier);
  }
}

}  // namespace
}  // namespace pos::test
