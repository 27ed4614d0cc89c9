// Suppliers through the command handler: the whole-record family with soft
// deletion and its device message, the quick form beside it, and the guards.
#include <gtest/gtest.h>

#include <string>

#include "purchasing/supplier_test_support.hpp"

namespace pos::test {
namespace {

// Answers come back through a value tree, so their keys read in byte order;
// the device texts are read from the channel exactly as sent.
class SupplierCommandsTest : public SupplierTest {};

std::string atlas_message(const std::string& extra = "") {
  return R"({"type":"SUPPLIERS_UPDATED","suppliers":[)" + extra +
         R"({"id":1,"name":"Atlas","phone":"0600","email":null,"address":"Rue 1","notes":null}]})";
}

TEST_F(SupplierCommandsTest, WholeRecordChangesAreSentToDevicesAndQuickFormIsNot) {
  sign_in("Mina", "admin");
  EXPECT_EQ(call_text("add_supplier", R"({"supplier":{"name":"Atlas","phone":"0600","address":"Rue 1"}})"),
            "<ok: 1>");
  EXPECT_EQ(next_device_text(), atlas_message());
  EXPECT_EQ(next_device_text(), "<none>");

  // The quick form writes the same table but tells no device.
  EXPECT_EQ(call_text("supplier_create", R"({"name":"Baraka","email":"b@x"})"), "<ok: 2>");
  EXPECT_EQ(next_device_text(), "<none>");

  EXPECT_EQ(call_text("update_supplier", R"({"supplier":{"id":2,"name":"Baraka","notes":"weekly"}})"), "<ok: null>");
  EXPECT_EQ(next_device_text(),
            atlas_message().substr(0, atlas_message().size() - 2) +
                R"(,{"id":2,"name":"Baraka","phone":null,"email":null,"address":null,"notes":"weekly"}]})");

  EXPECT_EQ(call_text("delete_supplier", R"({"id":2})"), "<ok: null>");
  EXPECT_EQ(next_device_text(), atlas_message());

  // A refused change sends nothing.
  EXPECT_EQ(call_text("delete_supplier", R"({"id":99})"), "Query returned no rows");
  EXPECT_EQ(next_device_text(), "<none>");
}

TEST_F(SupplierCommandsTest, PhoneListIsStoredAsGivenUnlessBlank) {
  sign_in("Mina", "admin");
  struct Case {
    std::string supplier, stored;
  };
  const Case cases[] = {
      {R"({"name":"A","phones_json":"  "})", "[]"},
      {R"({"name":"B","phones_json":" [\"0611\"] "})", R"( ["0611"] )"},
      {R"({"name":"C"})", "[]"},
  };
  for (const auto& c : cases) {
    const auto answer = call(std::string("add_supplier"), R"({"supplier":)" + c.supplier + "}");
    ASSERT_TRUE(answer.result && *answer.result) << c.supplier << " " << text_of(answer);
    const auto id = (*answer.result)->get_i64().value_or(-1);
    EXPECT_EQ(scalar_text("SELECT phones_json FROM suppliers WHERE id = " + std::to_string(id)), c.stored)
        << c.supplier;
  }

  // A quick-form supplier reads back whole with the column defaults.
  EXPECT_EQ(call_text("supplier_create", R"({"name":"Quick"})"), "<ok: 4>");
  const auto created = scalar_text("SELECT created_at FROM suppliers WHERE id = 4");
  EXPECT_EQ(call_text("get_supplier", R"({"id":4})"),
            R"(<ok: {"address":null,"category":null,"created_at":")" + created +
                R"(","deleted_at":null,"email":null,"id":4,"name":"Quick","notes":null,"phone":null,)"
                R"("phones_json":"[]","updated_at":")" + created + R"("}>)");
  EXPECT_EQ(call_text("get_supplier", R"({"id":77})"), "<ok: null>");
}

TEST_F(SupplierCommandsTest, SoftDeletionDetachesProductsAndHidesTheSupplierFromChoosing) {
  sign_in("Mina", "admin");
  exec("INSERT INTO suppliers (id, name, address, category, phones_json) VALUES (7, 'zeta', 'Rue 7', 'Food', '[1]');"
       "INSERT INTO suppliers (id, name) VALUES (8, 'Zulu'), (9, 'alpha');");
  for (const auto* barcode : {"P1", "P2", "P3"}) insert_product(barcode, 100, 0, 7);
  insert_product("P4", 100, 0, 8);

  EXPECT_EQ(call_text("delete_supplier", R"({"id":7})"), "<ok: null>");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products WHERE supplier_id IS NULL"), 3);
  EXPECT_EQ(scalar_int("SELECT supplier_id FROM products WHERE barcode = 'P4'"), 8);
  EXPECT_EQ(scalar_int("SELECT deleted_at IS NOT NULL FROM suppliers WHERE id = 7"), 1);
  EXPECT_EQ(call_text("get_supplier", R"({"id":7})"), "<ok: null>");

  // Byte order: upper-case Z before lower-case a; the deleted one is gone
  // from both lists.
  const auto all = call(std::string("get_all_suppliers"));
  ASSERT_TRUE(all.result && *all.result);
  ASSERT_EQ((*all.result)->as_array().size(), 2u);
  EXPECT_EQ(json::json_value_to_text(*(*all.result)->as_array()[0].get("name")), R"("Zulu")");
  const auto short_list = call_text("supplier_list");
  EXPECT_EQ(short_list.find("zeta"), std::string::npos) << short_list;
  EXPECT_LT(short_list.find("Zulu"), short_list.find("alpha")) << short_list;
  EXPECT_NE(short_list.find(R"({"created_at":")" + scalar_text("SELECT created_at FROM suppliers WHERE id = 8") +
                                R"(","email":null,"id":8,"name":"Zulu","notes":null,"phone":null})"),
            std::string::npos)
      << short_list;

  exec("INSERT INTO suppliers (id, name, created_at) VALUES (10, 'Older', NULL)");
  EXPECT_NE(call_text("supplier_list").find(R"({"created_at":null,"email":null,"id":10,"name":"Older",)"),
            std::string::npos);

  // A deleted supplier may still be edited and stays deleted.
  EXPECT_EQ(call_text("update_supplier", R"({"supplier":{"id":7,"name":"Zeta2"}})"), "<ok: null>");
  EXPECT_EQ(scalar_text("SELECT name || '|' || (deleted_at IS NOT NULL) FROM suppliers WHERE id = 7"), "Zeta2|1");
}

TEST_F(SupplierCommandsTest, QuickUpdateKeepsWholeRecordFieldsAndUnknownRowsAreRefused) {
  sign_in("Mina", "admin");
  exec("INSERT INTO suppliers (id, name, address, category, phones_json, updated_at) "
       "VALUES (3, 'Atlas', 'Rue 1', 'Food', '[\"1\"]', '2020-01-01 00:00:00')");
  EXPECT_EQ(call_text("supplier_update", R"({"id":3,"name":"Atlas SA","phone":"0700"})"), "<ok: null>");
  EXPECT_EQ(scalar_text("SELECT name || '|' || phone || '|' || address || '|' || category || '|' || phones_json || "
                        "'|' || updated_at FROM suppliers WHERE id = 3"),
            R"(Atlas SA|0700|Rue 1|Food|["1"]|2020-01-01 00:00:00)");

  struct Case {
    std::string command, body, answer;
  };
  const Case cases[] = {
      {"supplier_update", R"({"id":40,"name":"X"})", "Query returned no rows"},
      {"update_supplier", R"({"supplier":{"id":40,"name":"X"}})", "Query returned no rows"},
      {"update_supplier", R"({"supplier":{"id":null,"name":"X"}})", "Supplier id is required"},
      {"delete_supplier", R"({"id":40})", "Query returned no rows"},
  };
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.body), c.answer) << c.command << " " << c.body;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM suppliers"), 1);
  EXPECT_EQ(scalar_text("SELECT updated_at FROM suppliers WHERE id = 3"), "2020-01-01 00:00:00");
}

TEST_F(SupplierCommandsTest, GuardsRefuseBeforeAnythingChanges) {
  struct Case {
    std::string command, body, answer;
  };
  const Case signed_out[] = {
      {"get_all_suppliers", "{}", "Authentication required"},
      {"supplier_list", "{}", "Authentication required"},
      {"supplier_rma_list", "{}", "Authentication required"},
      {"supplier_ledger_list", R"({"supplierId":1})", "Authentication required"},
      {"list_cost_increases", R"({"days":3})", "Authentication required"},
  };
  for (const auto& c : signed_out) EXPECT_EQ(call_text(c.command, c.body), c.answer) << c.command;

  sign_in("Wafa", "waiter");
  const Case waiter[] = {
      {"add_supplier", R"({"supplier":{"name":"A"}})", "Permission denied: suppliers.add"},
      {"supplier_create", R"({"name":"A"})", "Permission denied: suppliers.add"},
      {"update_supplier", R"({"supplier":{"id":1,"name":"A"}})", "Permission denied: suppliers.edit"},
      {"supplier_update", R"({"id":1,"name":"A"})", "Permission denied: suppliers.edit"},
      {"delete_supplier", R"({"id":1})", "Permission denied: suppliers.delete"},
      {"supplier_list", "{}", "Permission denied: suppliers"},
      {"supplier_rma_list", "{}", "Permission denied: suppliers"},
      {"supplier_ledger_list", R"({"supplierId":1})", "Permission denied: suppliers"},
      {"get_supplier_purchase_history", R"({"supplierId":1})", "Permission denied: suppliers"},
      {"list_cost_increases", R"({"days":3})", "Permission denied: products.cost"},
      {"supplier_rma_create", R"({"rmaNumber":"R","qty":1,"restock":false,"operator":"x"})",
       "Permission denied: suppliers.edit"},
  };
  for (const auto& c : waiter) EXPECT_EQ(call_text(c.command, c.body), c.answer) << c.command;
  EXPECT_EQ(denied_rows(), static_cast<std::int64_t>(std::size(waiter)));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM suppliers") + scalar_int("SELECT COUNT(*) FROM supplier_rma"), 0);
  EXPECT_EQ(next_device_text(), "<none>");
}

}  // namespace
}  // namespace pos::test
