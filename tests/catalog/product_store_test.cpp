// The product master through its commands: add, read (main barcode, then
// compact code), update, delete with the rows that name the product, the
// full list and the read of a set.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "catalog/compact_barcode_store.hpp"
#include "catalog/product_store.hpp"
#include "catalog_test_support.hpp"

namespace pos::test {
namespace {

// A product object with the six required keys; `extra` is spliced in.
std::string product_json(const std::string& barcode, const std::string& price, int stock = 1,
                         const std::string& extra = "") {
  return R"({"product":{"barcode":")" + barcode + R"(","name":"Item )" + barcode + R"(","price":)" + price +
         R"(,"stock_quantity":)" + std::to_string(stock) + R"(,"category":"General","min_stock":5)" + extra + "}}";
}

class ProductStoreTest : public CatalogTest {
 protected:
  // The command's answer text as the page receives it (call_text re-sorts
  // object keys, which hides the record's key order).
  std::string answer_text(const std::string& name, const std::string& body) {
    auto promise = std::make_shared<std::promise<Result<std::string>>>();
    auto future = promise->get_future();
    const bool taken = dispatcher_->dispatch({name, json::parse_json_value_text(body).value(),
                                              [promise](Result<std::string> r) { promise->set_value(std::move(r)); }});
    if (!taken || future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "NO ANSWER";
    auto r = future.get();
    return r ? *r : "ERR: " + r.error().message;
  }

  std::int64_t count_where(const std::string& table, const std::string& where) {
    return scalar_int("SELECT COUNT(*) FROM " + table + " WHERE " + where);
  }
};

TEST_F(ProductStoreTest, AddStoresCentsByTheOneRuleAndRefusesADuplicateBarcode) {
  sign_in("boss", "manager");
  struct Case {
    const char* barcode;
    const char* price;
    std::int64_t cents;
  };
  for (const Case& c : {Case{"P1", "0.125", 13}, Case{"P2", "2.675", 268}, Case{"P3", "1.005", 100},
                        Case{"P4", "-0.125", -13}, Case{"P5", "7", 700}}) {
    const std::string id = call_text("add_product", product_json(c.barcode, c.price));
    ASSERT_EQ(id, std::to_string(scalar_int(std::string("SELECT id FROM products WHERE barcode = '") + c.barcode + "'")));
    EXPECT_EQ(scalar_int(std::string("SELECT price_cents FROM products WHERE barcode = '") + c.barcode + "'"), c.cents)
        << c.price;
  }
  EXPECT_EQ(count_where("products", "cost_price_cents IS NULL AND requires_serial = 0"), 5);

  EXPECT_EQ(call_text("add_product", product_json("P1", "9")),
            "ERR: Invalid parameter name: A product with this barcode already exists");
  // An empty barcode is a barcode like any other: the first is stored, the second refused.
  EXPECT_NE(call_text("add_product", product_json("", "1")).rfind("ERR", 0), 0u);
  EXPECT_EQ(call_text("add_product", product_json("", "1")),
            "ERR: Invalid parameter name: A product with this barcode already exists");
  EXPECT_EQ(count_where("products", "1"), 6);
  EXPECT_EQ(scalar_int("SELECT price_cents FROM products WHERE barcode = 'P1'"), 13);

  // A registered handset's barcode takes at most one unit, on a new row too.
  insert_phone_registration("PHONE-1");
  EXPECT_NE(call_text("add_product", product_json("PHONE-1", "100", 3)).find("is a registered handset"),
            std::string::npos);
  EXPECT_EQ(count_where("products", "barcode = 'PHONE-1'"), 0);
}

TEST_F(ProductStoreTest, GetAnswersEveryFieldAndFallsBackToTheCompactCode) {
  sign_in("boss", "manager");
  const std::string id = call_text(
      "add_product", product_json("A1", "12.5", 4,
                                  R"(,"cost_price":3.335,"brand":"Acme","pack_size":6,"dosage_value":2,)"
                                  R"("requires_serial":1,"phone_linked":1,"id":77,"product_type":"service")"));
  const std::string answer = answer_text("get_product", R"({"barcode":"A1"})");
  EXPECT_EQ(answer,
            R"({"id":)" + id +
                R"(,"barcode":"A1","name":"Item A1","price":12.5,"cost_price":3.34,"stock_quantity":4,)"
                R"("category":"General","min_stock":5,"image_url":null,"supplier_id":null,"description":null,)"
                R"("unit":null,"brand":"Acme","warranty_months":null,"condition":null,"prep_time":null,)"
                R"("calories":null,"allergens":null,"dietary_tags":null,"weight_config_json":null,)"
                R"("expiry_date":null,"batch_id":null,"plu":null,"sold_by_weight":null,"tax_rate_id":null,)"
                R"("pack_size":6,"case_quantity":null,"case_price":null,"bottle_deposit":null,"season":null,)"
                R"("gender":null,"style":null,"fit":null,"fabric":null,"collection":null,)"
                R"("care_instructions":null,"age_category":null,"wholesale_price_cents":null,"dosage":null,)"
                R"("requires_prescription":null,"is_controlled":null,"dci_code":null,"dci_name":null,)"
                R"("therapeutic_class":null,"dosage_form":null,"dosage_value":2.0,"dosage_unit":null,)"
                R"("product_type":"service","requires_serial":1,"phone_linked":0})");

  const auto a1 = std::stoll(id);
  ASSERT_TRUE(catalog::db_set_brantel_compact_barcode(*db_, a1, "123456"));
  EXPECT_EQ(answer_text("get_product", R"({"barcode":" 123456 "})"), answer);
  EXPECT_EQ(call_text("get_product", R"({"barcode":"999999"})"), "null");
  // The main barcode is matched exactly as sent.
  EXPECT_EQ(call_text("get_product", R"({"barcode":" A1"})"), "null");

  // An alias left behind by a product row that has gone finds nothing.
  exec("PRAGMA foreign_keys = OFF; INSERT INTO product_barcode_aliases (product_id, barcode, kind) "
       "VALUES (4242, '200000', 'brantel_compact'); PRAGMA foreign_keys = ON");
  EXPECT_EQ(call_text("get_product", R"({"barcode":"200000"})"), "null");

  session_.clear();
  EXPECT_EQ(call_text("get_product", R"({"barcode":"A1"})"), "ERR: Authentication required");
  EXPECT_EQ(call_text("get_product", R"({"barcode":5})").rfind("ERR: invalid args `barcode` for command `get_product`: ", 0),
            0u);
}

// Every field set to its own value, so a column written into its neighbour's
// place shows up.
catalog::Product every_field(const std::string& tag, int n) {
  catalog::Product p;
  p.barcode = "BC-" + tag;
  p.name = "Name " + tag;
  p.price = 12.34 + n;
  p.cost_price = 5.67 + n;
  p.stock_quantity = 7 + n;
  p.category = "Cat " + tag;
  p.min_stock = 3 + n;
  int i = 100 * n;
  auto text = [&](const char* field) { return std::string(field) + "-" + tag; };
  p.image_url = text("image");
  p.supplier_id = std::nullopt;  // refers to suppliers; left empty
  p.description = text("description");
  p.unit = text("unit");
  p.brand = text("brand");
  p.warranty_months = ++i;
  p.condition = text("condition");
  p.prep_time = ++i;
  p.calories = ++i;
  p.allergens = text("allergens");
  p.dietary_tags = text("dietary");
  p.weight_config_json = text("weight");
  p.expiry_date = text("expiry");
  p.batch_id = text("batch");
  p.plu = text("plu");
  p.sold_by_weight = ++i;
  p.tax_rate_id = ++i;
  p.pack_size = ++i;
  p.case_quantity = ++i;
  p.case_price = 1.5 + ++i;
  p.bottle_deposit = 0.25 + ++i;
  p.season = text("season");
  p.gender = text("gender");
  p.style = text("style");
  p.fit = text("fit");
  p.fabric = text("fabric");
  p.collection = text("collection");
  p.care_instructions = text("care");
  p.age_category = text("age");
  p.wholesale_price_cents = ++i;
  p.dosage = text("dosage");
  p.requires_prescription = ++i;
  p.is_controlled = ++i;
  p.dci_code = text("dci_code");
  p.dci_name = text("dci_name");
  p.therapeutic_class = text("class");
  p.dosage_form = text("form");
  p.dosage_value = 0.5 + ++i;
  p.dosage_unit = text("dosage_unit");
  p.product_type = text("type");
  p.requires_serial = 1;
  p.phone_linked = 0;
  return p;
}

TEST_F(ProductStoreTest, EveryFieldLandsInItsOwnColumn) {
  auto added = every_field("one", 1);
  const auto id = catalog::db_add_product(*db_, added);
  ASSERT_TRUE(id) << id.error().message;
  added.id = *id;
  EXPECT_EQ(catalog::db_get_product_by_id(*db_, *id).value(), added);

  auto changed = every_field("two", 2);
  changed.id = *id;
  changed.requires_serial = 0;  // not written by an update
  ASSERT_TRUE(catalog::db_update_product(*db_, changed));
  changed.requires_serial = 1;
  EXPECT_EQ(catalog::db_get_product(*db_, "BC-two").value(), changed);
  EXPECT_EQ(catalog::db_get_product_by_id(*db_, *id + 1).value(), std::nullopt);
}

TEST_F(ProductStoreTest, UpdateAddressesByIdOrBarcodeAndKeepsTheSerialFlag) {
  const auto a = insert_product("A", "A", 100);
  insert_product("B", "B", 100);
  exec("UPDATE products SET requires_serial = 1 WHERE id = " + std::to_string(a));
  sign_in("boss", "manager");

  // Without an id the barcode addresses the row, so it cannot change.
  EXPECT_EQ(call_text("update_product", product_json("A", "2.5", 3, R"(,"requires_serial":0)")), "null");
  EXPECT_EQ(scalar_int("SELECT price_cents FROM products WHERE barcode = 'A'"), 250);
  EXPECT_EQ(scalar_int("SELECT requires_serial FROM products WHERE barcode = 'A'"), 1);
  EXPECT_EQ(call_text("update_product", product_json("NOPE", "1")),
            "ERR: Invalid parameter name: Product 'NOPE' not found");

  // With an id the barcode may change, but not to another product's.
  const std::string id = R"(,"id":)" + std::to_string(a);
  EXPECT_EQ(call_text("update_product", product_json("B", "1", 1, id)),
            "ERR: Invalid parameter name: A product with this barcode already exists");
  EXPECT_EQ(call_text("update_product", product_json("A2", "1", 1, id + R"(,"cost_price":0.5)")), "null");
  EXPECT_EQ(count_where("products", "barcode = 'A2' AND cost_price_cents = 50 AND requires_serial = 1"), 1);
  EXPECT_EQ(call_text("update_product", product_json("X", "1", 1, R"(,"id":999)")),
            "ERR: Invalid parameter name: Product 'X' not found");

  // A variant that names the old barcode has no update rule: the change is refused.
  exec("INSERT INTO product_variants (product_barcode, name) VALUES ('A2', 'Red')");
  EXPECT_EQ(call_text("update_product", product_json("A3", "1", 1, id)), "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(count_where("products", "barcode = 'A2'"), 1);

  // A registered handset stays at one unit.
  insert_phone_registration("A2");
  EXPECT_EQ(call_text("update_product", product_json("A2", "1", 2)),
            "ERR: 'A2' is a registered handset: one IMEI identifies exactly one physical device, so its on-hand "
            "quantity can only be 0 or 1 (asked for 2). Register the other units as their own handsets in the phone "
            "register.");
  EXPECT_EQ(call_text("update_product", product_json("A2", "1", 1)), "null");
  EXPECT_EQ(call_text("update_product", product_json("A2", "1", 0)), "null");

  sign_in("till", "cashier");
  EXPECT_EQ(call_text("update_product", product_json("A2", "1", 1)), "ERR: Permission denied: products.edit");
}

TEST_F(ProductStoreTest, ArgumentsAreReadBeforeTheGuards) {
  EXPECT_EQ(call_text("add_product",
                      R"({"product":{"barcode":"b","name":"n","stock_quantity":1,"category":"c","min_stock":5}})"),
            "ERR: invalid args `product` for command `add_product`: missing field `price`");
  EXPECT_EQ(call_text("get_products_by_barcodes", R"({"barcodes":["a",1]})")
                .rfind("ERR: invalid args `barcodes` for command `get_products_by_barcodes`: ", 0),
            0u);
  EXPECT_EQ(call_text("delete_product", "{}"),
            "ERR: invalid args `barcode` for command `delete_product`: command delete_product missing required key "
            "barcode");
  EXPECT_EQ(call_text("add_product", product_json("b", "1")), "ERR: Authentication required");
  EXPECT_EQ(denied_rows(), 0);
  sign_in("off", "admin", false);
  EXPECT_EQ(call_text("get_all_products"), "ERR: Inactive user cannot perform this action");
}

TEST_F(ProductStoreTest, DeleteTakesTheProductsOwnRowsAndKeepsItsHistory) {
  const auto id = insert_product("DEL", "Doomed", 100);
  const auto keep = insert_product("KEEP", "Kept", 100);
  const std::string pid = std::to_string(id);
  exec("INSERT INTO sales (id, device_id, total_amount, items_count) VALUES (1, 'd', 1, 1);"
       "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal) "
       "VALUES (1, " + pid + ", 'DEL', 'Doomed', 1, 1, 1);"
       "INSERT INTO product_variants (product_barcode, name) VALUES ('DEL', 'Red'), ('KEEP', 'Blue');"
       "INSERT INTO product_batches (product_barcode, batch_id) VALUES ('DEL', 'L1'), ('KEEP', 'L2');"
       "INSERT INTO product_barcode_aliases (product_id, barcode, kind) VALUES (" + pid + ", '100000', 'brantel_compact');"
       "INSERT INTO voucher_batches (id, product_id) VALUES (1, " + pid + "), (2, " + pid + ");"
       "INSERT INTO voucher_codes (product_id, code, status, batch_id) VALUES (" + pid + ", 'v-open', 'available', 2),"
       " (" + pid + ", 'v-void', 'voided', 2);"
       "INSERT INTO voucher_codes (product_id, code, status, sold_sale_id, batch_id) VALUES (" + pid +
       ", 'v-sold', 'sold', 1, 1);"
       "INSERT INTO bookstore_catalog_profiles (product_barcode, title_en) VALUES ('DEL', 'Book');"
       "INSERT INTO bookstore_school_lists (id, name) VALUES (1, 'Grade 1');"
       "INSERT INTO bookstore_school_list_items (list_id, product_barcode, required_title) VALUES (1, 'DEL', 'Book');");

  sign_in("boss", "manager");
  EXPECT_EQ(call_text("delete_product", R"({"barcode":"DEL"})"), "ERR: Permission denied: products.delete");
  EXPECT_EQ(count_where("products", "id = " + pid), 1);

  sign_in("owner", "admin");
  EXPECT_EQ(call_text("delete_product", R"({"barcode":"DEL"})"), "null");
  EXPECT_EQ(count_where("products", "id = " + pid), 0);
  EXPECT_EQ(count_where("product_variants", "product_barcode = 'DEL'"), 0);
  EXPECT_EQ(count_where("product_batches", "product_barcode = 'DEL'"), 0);
  EXPECT_EQ(count_where("product_barcode_aliases", "product_id = " + pid), 0);
  EXPECT_EQ(count_where("bookstore_catalog_profiles", "product_barcode = 'DEL'"), 0);
  EXPECT_EQ(count_where("bookstore_school_list_items", "product_barcode IS NULL"), 1);
  // History stays: the sale line, the sold voucher code and its batch.
  EXPECT_EQ(count_where("sale_items", "product_id = " + pid), 1);
  EXPECT_EQ(scalar_int("SELECT group_concat(code) = 'v-sold' FROM voucher_codes"), 1);
  EXPECT_EQ(scalar_int("SELECT group_concat(id) = '1' FROM voucher_batches"), 1);
  // The other product's rows are untouched, and enforcement is back on.
  EXPECT_EQ(count_where("product_variants", "product_barcode = 'KEEP'"), 1);
  EXPECT_EQ(count_where("product_batches", "product_barcode = 'KEEP'"), 1);
  EXPECT_EQ(count_where("products", "id = " + std::to_string(keep)), 1);
  EXPECT_EQ(scalar_int("PRAGMA foreign_keys"), 1);

  EXPECT_EQ(call_text("delete_product", R"({"barcode":"NO-SUCH"})"), "null");
  EXPECT_EQ(call_text("get_product", R"({"barcode":"100000"})"), "null");
}

TEST_F(ProductStoreTest, AFailedDeleteChangesNothingAndLeavesEnforcementOn) {
  insert_product("DEL", "Doomed", 100);
  exec("INSERT INTO product_variants (product_barcode, name) VALUES ('DEL', 'Red');"
       "CREATE TRIGGER block_variant_delete BEFORE DELETE ON product_variants "
       "BEGIN SELECT RAISE(ABORT, 'variants are locked'); END;");
  auto deleted = catalog::db_delete_product(*db_, "DEL");
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error().message, "variants are locked");
  EXPECT_EQ(count_where("products", "barcode = 'DEL'"), 1);
  EXPECT_EQ(count_where("product_variants", "product_barcode = 'DEL'"), 1);
  EXPECT_EQ(scalar_int("PRAGMA foreign_keys"), 1);
  // The connection is usable for the next write, and enforced.
  exec("DROP TRIGGER block_variant_delete");
  auto g = guard();
  EXPECT_FALSE(db::conn_execute(*g, "INSERT INTO product_batches (product_barcode, batch_id) VALUES ('NONE', 'x')", {}));
}

TEST_F(ProductStoreTest, ListsAllByNameAndReadsASetEachProductOnce) {
  const auto b = insert_product("B", "beta", 100);
  const auto a = insert_product("A", "Alpha", 200);
  const auto c = insert_product("C", "Zulu", 300);
  ASSERT_TRUE(catalog::db_set_brantel_compact_barcode(*db_, c, "300000"));
  ASSERT_TRUE(catalog::db_set_brantel_compact_barcode(*db_, a, "200000"));

  EXPECT_EQ(call_text("get_all_products"), "ERR: Authentication required");
  sign_in("till", "cashier");
  auto all = catalog::db_get_all_products(*db_);
  ASSERT_TRUE(all) << all.error().message;
  std::vector<std::int64_t> ids;
  for (const auto& p : *all) ids.push_back(*p.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{a, c, b}));  // binary order: capitals first
  EXPECT_EQ(answer_text("get_all_products", "{}").rfind(R"([{"id":)" + std::to_string(a) + R"(,"barcode":"A",)", 0),
            0u);
  auto set = catalog::db_get_products_by_barcodes(*db_, {"B", "NOPE", "B", "300000", "200000", " 300000 ", "A"});
  ASSERT_TRUE(set) << set.error().message;
  ids.clear();
  for (const auto& p : *set) ids.push_back(*p.id);
  ASSERT_EQ(ids.size(), 3u);
  // Direct matches first, then the products found through their codes.
  EXPECT_EQ(ids.back(), c);
  EXPECT_EQ(std::set<std::int64_t>(ids.begin(), ids.end()), (std::set<std::int64_t>{a, b, c}));
  EXPECT_EQ(call_text("get_products_by_barcodes", R"({"barcodes":[]})"), "[]");
  EXPECT_EQ(call_text("get_products_by_barcodes", R"({"barcodes":["NOPE"]})"), "[]");

  // One bound parameter per barcode: past the engine's limit the read fails whole.
  const int limit = [&] {
    auto g = guard();
    return sqlite3_limit(g->handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
  }();
  std::vector<std::string> many(static_cast<std::size_t>(limit) + 1, "B");
  auto too_many = catalog::db_get_products_by_barcodes(*db_, many);
  ASSERT_FALSE(too_many);
  EXPECT_NE(too_many.error().message.find("too many SQL variables"), std::string::npos) << too_many.error().message;

  // One unreadable row fails every read that meets it.
  exec("UPDATE products SET stock_quantity = 2.5 WHERE barcode = 'C'");
  EXPECT_FALSE(catalog::db_get_all_products(*db_));
  EXPECT_FALSE(catalog::db_get_product(*db_, "300000"));
  EXPECT_TRUE(catalog::db_get_product(*db_, "A").value());
}

}  // namespace
}  // namespace pos::test
