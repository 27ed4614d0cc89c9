// Sales and completed returns move register items: found by IMEI, then
// serial, by barcode only when neither is given, inside the sale's or the
// return's transaction.
#include <gtest/gtest.h>

#include "electronics_query_fixture.hpp"

namespace pos::electronics {
namespace {

class ElectronicsSales : public test::ElectronicsQueryTest {
 protected:
  void SetUp() override {
    ElectronicsQueryTest::SetUp();
    sign_in("Nadia", "admin");
  }

  // One line of the product `barcode` (which must exist); `extra` adds members.
  std::string line(const std::string& barcode, const std::string& extra = "") {
    const auto product = scalar_int("SELECT id FROM products WHERE barcode = '" + barcode + "'");
    return R"({"sale_id":0,"product_id":)" + std::to_string(product) + R"(,"barcode":")" + barcode +
           R"(","product_name":"Item","quantity":1,"unit_price":50,"subtotal":50)" + extra + "}";
  }

  std::string sell(const std::string& lines) {
    return call_text("create_sale_with_payment",
                     R"({"deviceId":"till-1","paymentMethod":"cash","items":[)" + lines + "]}");
  }

  std::string state_of(std::int64_t id) {
    return text_value("SELECT lifecycle_status || '|' || version || '|' || (sold_at IS NOT NULL) FROM "
                      "electronics_register WHERE id = " + std::to_string(id));
  }

  std::int64_t stock_of(const std::string& barcode) {
    return scalar_int("SELECT stock_quantity FROM products WHERE barcode = '" + barcode + "'");
  }

  std::int64_t sales() { return scalar_int("SELECT COUNT(*) FROM sales"); }

  static bool failed(const std::string& answer) { return answer.rfind("ERR", 0) == 0; }
};

TEST_F(ElectronicsSales, ALineMarksEachOfItsSerialsOnceAndRecordsThePendingRows) {
  insert_product("LAP", 2);
  const auto one = insert_item(test::item().serial("sn-1").barcode("LAP"));
  const auto two = insert_item(test::item().serial("SN-2").barcode("LAP"));
  const auto sale = sell(line("LAP", R"(,"quantity":2,"subtotal":100,"serial_number":"sn-1",)"
                                     R"("serials":["SN-1"," sn-2 ",""])"));
  ASSERT_FALSE(failed(sale)) << sale;
  EXPECT_EQ(state_of(one), "sold|2|1");
  EXPECT_EQ(state_of(two), "sold|2|1");
  EXPECT_EQ(stock_of("LAP"), 0);
  EXPECT_EQ(text_value("SELECT group_concat(serial_number || '>' || electronics_register_id, ',') FROM "
                       "(SELECT * FROM pending_phone_lifecycle_updates WHERE sale_id = " + sale + " ORDER BY id)"),
            "sn-1>" + std::to_string(one) + ",sn-2>" + std::to_string(two));
  EXPECT_EQ(text_value("SELECT actor_id || '|' || actor_name || '|' || request_json || '|' || result_json FROM "
                       "electronics_register_audit WHERE action = 'sold' AND electronics_id = " + std::to_string(one)),
            R"(system|Sale Transaction|{"barcode":"LAP","imei":null,"serial":"sn-1","sold_at":")" +
                text_value("SELECT sold_at FROM electronics_register WHERE id = " + std::to_string(one)) +
                R"("}|{"id":)" + std::to_string(one) + R"(,"lifecycle_status":"sold"})");

  // A serials list that repeats the unit the IMEI names: each lookup meets
  // the same tablet, which is sold once and the sale goes through.
  insert_product("CELL", 1);
  const auto tablet = insert_item(test::item().serial("TS-1").imei("35-7777").barcode("CELL"));
  const auto cell = sell(line("CELL", R"(,"serial_number":"TS-1","imei":"357777","serials":["TS-1","357777"])"));
  ASSERT_FALSE(failed(cell)) << cell;
  EXPECT_EQ(state_of(tablet), "sold|2|1");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM pending_phone_lifecycle_updates WHERE electronics_register_id = " +
                       std::to_string(tablet)),
            2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register_audit WHERE electronics_id = " +
                       std::to_string(tablet)),
            1);
}

TEST_F(ElectronicsSales, TheBarcodeIsUsedOnlyWithoutAnImeiOrSerial) {
  insert_product("TAB", 5);
  insert_product("CON", 1);
  const auto tablet = insert_item(test::item().serial("T-1").imei("35-1234").barcode("TAB"));
  const auto console = insert_item(test::item().serial("C-1").barcode("CON"));

  // A serial that names no item does not fall back to the barcode.
  const auto unknown = sell(line("TAB", R"(,"serial_number":"NOPE")"));
  ASSERT_FALSE(failed(unknown)) << unknown;
  EXPECT_EQ(state_of(tablet), "in_stock|1|0");
  EXPECT_EQ(text_value("SELECT quote(electronics_register_id) FROM pending_phone_lifecycle_updates"), "NULL");

  // The IMEI digits find the tablet; the barcode alone finds the console.
  const auto by_imei = sell(line("TAB", R"(,"imei":"351234")"));
  ASSERT_FALSE(failed(by_imei)) << by_imei;
  EXPECT_EQ(state_of(tablet), "sold|2|1");
  const auto by_barcode = sell(line("CON"));
  ASSERT_FALSE(failed(by_barcode)) << by_barcode;
  EXPECT_EQ(state_of(console), "sold|2|1");
  EXPECT_EQ(stock_of("CON"), 0);
  EXPECT_EQ(scalar_int("SELECT electronics_register_id FROM pending_phone_lifecycle_updates WHERE sale_id = " +
                       by_barcode),
            console);

  // A plain product that the register does not know leaves no pending row.
  insert_product("PEN", 5);
  const auto pen = sell(line("PEN"));
  ASSERT_FALSE(failed(pen)) << pen;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM pending_phone_lifecycle_updates WHERE sale_id = " + pen), 0);
}

TEST_F(ElectronicsSales, AnAmbiguousBarcodeOrAnItemAlreadySoldFailsTheWholeSale) {
  insert_product("DUO", 2);
  insert_product("OK", 2);
  insert_item(test::item().serial("D-1").barcode("DUO"));
  insert_item(test::item().serial("D-2").barcode("DUO"));
  const auto fine = insert_item(test::item().serial("OK-1").barcode("OK"));
  const auto sold = insert_item(test::item().serial("S-1").barcode("OK").lifecycle("sold"));
  struct Case {
    std::string lines;
    std::string answer;
  } cases[] = {
      {line("OK", R"(,"serial_number":"OK-1")") + "," + line("DUO"),
       "ERR: Invalid parameter name: ambiguous electronics barcode 'DUO': 2 active records; refuse automatic "
       "lifecycle transition"},
      {line("OK", R"(,"serial_number":"OK-1")") + "," + line("OK", R"(,"serial_number":"s-1")"),
       "ERR: Invalid parameter name: electronics " + std::to_string(sold) +
           " sold transition failed (already sold or concurrent update)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sell(c.lines), c.answer);
    // Nothing of the sale stays: no sale, the first item untouched, no audit.
    EXPECT_EQ(sales(), 0);
    EXPECT_EQ(state_of(fine), "in_stock|1|0");
    EXPECT_EQ(stock_of("OK"), 2);
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register_audit"), 0);
  }
  EXPECT_EQ(state_of(sold), "sold|1|0");
}

TEST_F(ElectronicsSales, ACompletedReturnMarksTheItemReturnedAndSetsItsStockOnce) {
  insert_product("RET", 1);
  const auto item = insert_item(test::item().serial("R-1").barcode("RET"));
  const auto sale = sell(line("RET", R"(,"serial_number":"R-1")"));
  ASSERT_FALSE(failed(sale)) << sale;
  EXPECT_EQ(stock_of("RET"), 0);

  const auto added = call_text("add_return", R"({"ret":{"product_barcode":"RET","product_name":"Item",)"
                                             R"("quantity":1,"reason":"Defective","status":"Pending",)"
                                             R"("serial_number":"r-1","original_sale_id":)" + sale + "}}");
  ASSERT_FALSE(failed(added)) << added;
  EXPECT_EQ(call_text("update_return_status", R"({"id":)" + added + R"(,"status":"Completed"})"), "null");
  EXPECT_EQ(text_value("SELECT lifecycle_status || '|' || version || '|' || (returned_at = updated_at) FROM "
                       "electronics_register WHERE id = " + std::to_string(item)),
            "returned|3|1");
  EXPECT_EQ(stock_of("RET"), 1);
  EXPECT_EQ(text_value("SELECT actor_name || '|' || json_extract(request_json, '$.serial') FROM "
                       "electronics_register_audit WHERE action = 'returned'"),
            "Return Transaction|r-1");

  // Back in stock, it sells again, here found by its barcode alone.
  const auto again = sell(line("RET"));
  EXPECT_FALSE(failed(again)) << again;
  EXPECT_EQ(text_value("SELECT lifecycle_status FROM electronics_register WHERE id = " + std::to_string(item)),
            "sold");
}

}  // namespace
}  // namespace pos::electronics
