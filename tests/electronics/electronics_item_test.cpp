// Registering serialised items: refusals, identity keys, the record, the
// product made with the item, and what a refused registration leaves.
#include <regex>

#include "electronics/electronics_item_row.hpp"
#include "electronics_item_fixture.hpp"

namespace pos::electronics {
namespace {

using test::ElectronicsItemTest;

class ElectronicsItemCreate : public ElectronicsItemTest {};

TEST_F(ElectronicsItemCreate, RefusalsLeaveNothingBehind) {
  sign_in("Tess", "technician");
  create_ok(R"({"brand":"Acer","model":"A1","serial_number":"sn-1","imei":"35 11","mac_address":"aa:bb"})");
  const std::int64_t items = scalar_int("SELECT COUNT(*) FROM electronics_register");
  const std::int64_t audits = scalar_int("SELECT COUNT(*) FROM electronics_register_audit");
  struct Case {
    const char* device;
    const char* error;
  } cases[] = {
      {R"({"brand":"B","model":"M","imei2":"351"})",
       "at least one of serial_number, imei, or mac_address is required"},
      {R"({"brand":"B","model":"M","serial_number":"   ","imei":"","mac_address":7})",
       "at least one of serial_number, imei, or mac_address is required"},
      {R"({"device_type":"  PHONE ","brand":"B","model":"M","serial_number":"x"})",
       "device_type 'phone' is refused — use Phone Register for handsets"},
      {R"({"device_type":"pHoNe","brand":"B","model":"M","serial_number":"x"})",
       "device_type 'phone' is refused — use Phone Register for handsets"},
      {R"({"brand":"  ","model":"M","serial_number":"x"})", "brand and model are required"},
      {R"({"brand":"B","serial_number":"x"})", "brand and model are required"},
      {R"("just text")", "brand and model are required"},
      {R"({"brand":"B","model":"M","serial_number":" SN-1 "})", "duplicate active serial_norm 'SN-1' already exists"},
      {R"({"brand":"B","model":"M","imei":"3-5-1-1"})", "duplicate active imei_norm '3511' already exists"},
      {R"({"brand":"B","model":"M","serial_number":"new","mac_address":"AA-BB"})",
       "duplicate active mac_norm 'AABB' already exists"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(create(c.device), std::string("ERR: Invalid parameter name: ") + c.error) << c.device;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register"), items);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register_audit"), audits);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products"), 0);
}

TEST_F(ElectronicsItemCreate, IdentityKeysAreStoredAndOnlyLiveItemsBlockThem) {
  sign_in("Tess", "technician");
  const auto live = create_ok(R"({"brand":"B","model":"M","serial_number":"live","imei2":"490 1"})");
  const auto gone = create_ok(R"({"brand":"B","model":"M","serial_number":"gone"})");
  exec("UPDATE electronics_register SET deleted_at='t' WHERE id=" + std::to_string(gone));
  struct Case {
    const char* device;
    const char* keys;  // serial_norm|imei_norm|imei2_norm|mac_norm
  } cases[] = {
      {R"({"brand":"B","model":"M","serial_number":"  sn-00a1\u00a0"})", "SN-00A1|||"},
      {R"({"brand":"B","model":"M","imei":"35-1234 5678"})", "|3512345678||"},
      {R"({"brand":"B","model":"M","mac_address":" aa:bb:cc:0d:ee:ff "})", "|||AABBCC0DEEFF"},
      // Letters only: the raw IMEI identifies the item, but gives no key.
      {R"({"brand":"B","model":"M","imei":"abc"})", "|||"},
      // Another live item's second IMEI is another column.
      {R"({"brand":"B","model":"M","imei":"4901","imei2":"77"})", "|4901|77|"},
      // A soft-deleted item no longer holds its serial.
      {R"({"brand":"B","model":"M","serial_number":"GONE"})", "GONE|||"},
  };
  for (const auto& c : cases) {
    const auto id = create_ok(c.device);
    EXPECT_EQ(item_text(id, "serial_norm || '|' || imei_norm || '|' || imei2_norm || '|' || mac_norm"), c.keys)
        << c.device;
  }
  EXPECT_EQ(item_text(live, "imei2_norm"), "4901");
}

TEST_F(ElectronicsItemCreate, AnswersTheRecordAndAuditsTheCreation) {
  const auto user = sign_in("  Tess  ", "technician");
  const std::string answer = create(
      R"({"brand":" Dell ","model":"XPS","serial_number":"s1","purchase_price":"12.5","selling_price":19.99,)"
      R"("warranty_months":"12","customer_id":3.9,"listed_at":"  ","sold_at":42,"notes":" n ","extra":1})");
  EXPECT_EQ(answer.rfind(R"({"brand":"Dell","condition":"used","created_at":")", 0), 0u) << answer;
  const auto id = std::stoll(member(answer, "id"));
  EXPECT_EQ(member(answer, "purchase_price"), "12.5");
  EXPECT_EQ(member(answer, "selling_price"), "19.99");
  EXPECT_EQ(item_text(id, "purchase_price_cents || '|' || selling_price_cents"), "1250|1999");
  EXPECT_EQ(member(answer, "warranty_months"), "12");
  EXPECT_EQ(member(answer, "customer_id"), "3");
  EXPECT_EQ(member(answer, "listed_at"), "null");
  EXPECT_EQ(member(answer, "sold_at"), R"("42")");
  EXPECT_EQ(member(answer, "notes"), R"("n")");
  EXPECT_EQ(member(answer, "device_type"), R"("other")");
  EXPECT_EQ(member(answer, "lifecycle_status"), R"("in_stock")");
  EXPECT_EQ(member(answer, "version"), "1");
  EXPECT_EQ(member(answer, "created_by_id"), "\"" + std::to_string(user.id) + "\"");
  EXPECT_EQ(member(answer, "updated_by_name"), R"("Tess")");
  EXPECT_EQ(member(answer, "created_at"), member(answer, "updated_at"));
  EXPECT_EQ(member(answer, "deleted_at"), "null");
  EXPECT_EQ(member(answer, "source_po_id"), "null");
  // No product barcode given and no product asked for: a generated barcode,
  // and no product row.
  const std::string barcode = json::parse_json_value_text(member(answer, "product_barcode"))->as_string();
  EXPECT_TRUE(std::regex_match(barcode, std::regex("ELC-[0-9]{10}-0[0-9]{3}"))) << barcode;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products"), 0);

  EXPECT_EQ(text("SELECT action || '|' || electronics_id || '|' || actor_id || '|' || actor_name || '|' || "
                 "(at = created_at) || '|' || (snapshot_json = result_json) || '|' || COALESCE(reason, 'NULL') "
                 "FROM electronics_register_audit"),
            "create|" + std::to_string(id) + "|" + std::to_string(user.id) + "|Tess|1|1|NULL");
  EXPECT_EQ(text("SELECT result_json FROM electronics_register_audit"), answer);
  EXPECT_EQ(text("SELECT request_json FROM electronics_register_audit")
                .rfind(R"({"device":{"brand":" Dell ","customer_id":3.9,)", 0),
            0u);
  EXPECT_NE(text("SELECT request_json FROM electronics_register_audit").find(R"("idempotency_key":"","product":null})"),
            std::string::npos);

  // A price given as true is no price.
  const auto no_price = create_ok(R"({"brand":"B","model":"M","serial_number":"s2","purchase_price":true})");
  EXPECT_EQ(item_text(no_price, "COALESCE(purchase_price_cents, 'NULL')"), "NULL");
}

TEST_F(ElectronicsItemCreate, MakesTheProductItIsSoldUnder) {
  sign_in("Tess", "technician");
  const auto plain = create_ok(
      R"({"brand":"Asus","model":"Zen","serial_number":"p1","product_barcode":"EL-1","purchase_price":80,)"
      R"("selling_price":"120.5"})",
      "{}");
  EXPECT_EQ(item_text(plain, "product_barcode"), "EL-1");
  EXPECT_EQ(text("SELECT name || '|' || category || '|' || price || '|' || price_cents || '|' || cost_price || "
                 "'|' || cost_price_cents || '|' || stock_quantity || '|' || min_stock || '|' || requires_serial "
                 "FROM products WHERE barcode='EL-1'"),
            "Asus Zen|Electronics|120.5|12050|80.0|8000|1|0|1");

  // A sold item gives stock 0; the product's own barcode, name, price and
  // category win; a device without prices gives price 0 and no cost.
  const auto sold = create_ok(R"({"brand":"B","model":"M","serial_number":"p2","product_barcode":"IGNORED",)"
                              R"("lifecycle_status":"sold"})",
                              R"({"barcode":" OWN ","name":"Own","category":"Tabs","price":"9"})");
  EXPECT_EQ(item_text(sold, "product_barcode"), "OWN");
  EXPECT_EQ(text("SELECT name || '|' || category || '|' || price_cents || '|' || COALESCE(cost_price, 'NULL') || "
                 "'|' || stock_quantity FROM products WHERE barcode='OWN'"),
            "Own|Tabs|900|NULL|0");
  const auto lost = create_ok(R"({"brand":"B","model":"M","serial_number":"p3","lifecycle_status":"lost"})", "{}");
  EXPECT_EQ(scalar_int("SELECT stock_quantity + price_cents FROM products WHERE barcode=(SELECT product_barcode "
                       "FROM electronics_register WHERE id=" + std::to_string(lost) + ")"),
            0);

  // "create": false asks for no product.
  create_ok(R"({"brand":"B","model":"M","serial_number":"p4","product_barcode":"NONE"})", R"({"create":false})");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products WHERE barcode='NONE'"), 0);

  // A product insert that fails (the barcode is taken) leaves no item, no
  // audit row and no product.
  const std::int64_t audits = scalar_int("SELECT COUNT(*) FROM electronics_register_audit");
  EXPECT_EQ(create(R"({"brand":"B","model":"M","serial_number":"p5","product_barcode":"EL-1"})", "{}", "k-fail")
                .rfind("ERR: UNIQUE constraint failed: products.barcode", 0),
            0u);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register WHERE serial_number='p5'"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register_audit"), audits);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_idempotency"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products"), 3);
}

TEST_F(ElectronicsItemCreate, TheRecordReaderTakesOlderRowsAsTheyAre) {
  exec("INSERT INTO electronics_register (id, created_at, updated_at, brand, model, serial_number, "
       "purchase_price_cents, selling_price_cents, deleted_at, seller_phone) "
       "VALUES (7, NULL, NULL, 'B', 'M', 's', 12345, -5, 't', '')");
  auto g = guard();
  auto record = fetch_electronics_record(*g, 7);
  ASSERT_TRUE(record) << record.error().message;
  ASSERT_TRUE(record->has_value());
  const std::string text = json::to_text(**record);
  EXPECT_EQ(text.rfind(R"({"brand":"B","condition":"used","created_at":null,"created_by_id":"",)", 0), 0u) << text;
  EXPECT_NE(text.find(R"("purchase_price":123.45,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("selling_price":-0.05,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("deleted_at":"t",)"), std::string::npos) << text;
  EXPECT_EQ(json::json_value_to_text(electronics_record_value(**record)), text);
  auto missing = fetch_electronics_record(*g, 8);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->has_value());
}

TEST_F(ElectronicsItemCreate, ArgumentsComeBeforeTheGuardAndTheGuardBeforeAnyWork) {
  const std::string device = R"({"brand":"B","model":"M","serial_number":"x"})";
  EXPECT_EQ(create(device), "ERR: Authentication required");
  const auto cashier = sign_in("Cal", "cashier");
  EXPECT_EQ(call_text("electronics_register_create", R"({"device":{}})")
                .rfind("ERR: invalid args `idempotencyKey` for command `electronics_register_create`", 0),
            0u);
  EXPECT_EQ(call_text("electronics_register_create", R"({"device":{},"idempotencyKey":5})")
                .rfind("ERR: invalid args `idempotencyKey`", 0),
            0u);
  EXPECT_EQ(call_text("electronics_register_create", R"({"idempotencyKey":""})")
                .rfind("ERR: invalid args `device`", 0),
            0u);
  EXPECT_EQ(denied_rows(), 0);
  EXPECT_EQ(create(device), "ERR: Permission denied: electronics_register");
  EXPECT_EQ(denied_rows(), 1);
  set_override(cashier.id, "electronics_register", true);
  EXPECT_NE(create(device).rfind("{", 0), std::string::npos);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register"), 1);
}

}  // namespace
}  // namespace pos::electronics
