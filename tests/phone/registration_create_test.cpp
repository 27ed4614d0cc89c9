// Registering handsets: the rows a registration writes, the identifier
// checks every writer shares, the batch form, editing and soft deletion.
#include <gtest/gtest.h>

#include "phone/registered_phone_pdf.hpp"
#include "registration_test_support.hpp"

namespace pos::test {
namespace {

// An input object with the required keys; `extra` adds or overrides members
// (a later duplicate key wins).
std::string input_json(const std::string& imei, const std::string& extra = "") {
  return R"({"purchase_date":"2026-02-01","seller_name":"Amine K","seller_phone":"0550 11 22 33",)"
         R"("seller_cin":"ab123","brand":" Pixel ","model":"8 Pro ","model_number":"GC3VE","imei":")" +
         imei +
         R"(","serial_number":"","color":" Bay ","os_version":"14","storage_total_gb":128.7,)"
         R"("battery_health_percent":91,"connection_type":"usb_android","source_device_id":"dev-1",)"
         R"("raw_info":{})" +
         (extra.empty() ? "" : "," + extra) + "}";
}

class RegistrationCreate : public RegistrationTest {
 protected:
  std::string create_with(const std::string& imei, const std::string& extra = "") {
    return call_text("phone_register_create", R"({"input":)" + input_json(imei, extra) + "}");
  }
  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_optional_text);
    EXPECT_TRUE(value) << sql;
    return value && *value ? **value : "<null>";
  }
};

TEST_F(RegistrationCreate, WritesTheHandsetItsFirstCycleProductAndTradeInCredit) {
  sign_in("Samia", "admin");
  phone::take_registered_phone_pdf_requests();
  const auto answer = create_with(" 356938035643809 ",
                                  R"("purchase_price":100.005,"create_product":true,"product_barcode":"  PX8-1 ",)"
                                  R"("trade_in_customer_id":"C-7","trade_in_customer_name":"Amine",)"
                                  R"("trade_in_credit_cents":15000,"condition":"REFURBISHED")");
  ASSERT_EQ(answer, std::to_string(scalar_int("SELECT MAX(id) FROM phone_registrations")));
  const auto id = std::stoll(answer);

  // Identifiers stored trimmed; the rest as given.
  EXPECT_EQ(text("SELECT imei FROM phone_registrations"), "356938035643809");
  EXPECT_EQ(text("SELECT brand FROM phone_registrations"), " Pixel ");
  EXPECT_EQ(text("SELECT product_barcode FROM phone_registrations"), "PX8-1");
  EXPECT_EQ(scalar_int("SELECT purchase_price_cents FROM phone_registrations"), 10001);
  EXPECT_EQ(scalar_int("SELECT is_refurbished FROM phone_registrations"), 1);

  EXPECT_EQ(text("SELECT acquired_at || '|' || acquire_reason || '|' || status || '|' || seller_name || '|' || "
                 "purchase_price_cents FROM phone_acquisition_cycles WHERE phone_registration_id = " +
                 answer),
            "2026-02-01|Initial intake|in_stock|Amine K|10001");

  EXPECT_EQ(text("SELECT name || '|' || price || '|' || price_cents || '|' || cost_price_cents || '|' || "
                 "stock_quantity || '|' || category || '|' || requires_serial FROM products WHERE barcode = 'PX8-1'"),
            "Pixel 8 Pro 128GB Bay|100.005|10001|10001|1|Phones|1");

  EXPECT_EQ(text("SELECT customer_name || '|' || current_balance || '|' || current_balance_cents || '|' || notes "
                 "FROM customer_credits WHERE customer_id = 'C-7'"),
            "Amine|-150.0|-15000|Auto-created for phone trade-in");
  EXPECT_EQ(text("SELECT amount || '|' || amount_cents || '|' || type || '|' || reference || '|' || notes || '|' || "
                 "recorded_by FROM credit_transactions"),
            "-150.0|-15000|payment|PhoneReg-" + answer + "|Trade-in credit for Pixel 8 Pro (IMEI 356938035643809)|Samia");

  // A second trade-in for the same customer reuses the account; no credit
  // without a positive value.
  ASSERT_EQ(create_with("356938035643810", R"("trade_in_customer_id":"C-7","trade_in_credit_cents":5000)")
                .substr(0, 4) != "ERR:",
            true);
  EXPECT_EQ(create_with("356938035643811", R"("trade_in_customer_id":"C-8","trade_in_credit_cents":0)")
                .substr(0, 4) != "ERR:",
            true);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customer_credits"), 1);
  EXPECT_EQ(scalar_int("SELECT current_balance_cents FROM customer_credits"), -20000);

  // The data-sheet document is asked for after each registration unless
  // switched off.
  EXPECT_EQ(phone::take_registered_phone_pdf_requests().front(), id);
  exec("INSERT INTO settings (key, value) VALUES ('notif_auto_send_registered_phone_pdf', '0')");
  create_with("356938035643812");
  EXPECT_TRUE(phone::take_registered_phone_pdf_requests().empty());
}

TEST_F(RegistrationCreate, GeneratedBarcodesNameNoProductAndAreNeverShared) {
  sign_in("Samia", "admin");
  // The pinned clock gives every registration the same millisecond.
  for (const auto* imei : {"1001", "1002", "1003"}) ASSERT_NE(create_with(imei).substr(0, 4), "ERR:");
  EXPECT_EQ(scalar_int("SELECT COUNT(DISTINCT product_barcode) FROM phone_registrations"), 3);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_registrations WHERE product_barcode LIKE 'PHN-1772359200-0250%'"),
            3);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products"), 0);

  const std::string at_limit(128, 'B');
  struct Case {
    std::string barcode;
    std::string answer;
  };
  seed_product("TAKEN", 1);
  const Case cases[] = {
      {at_limit, ""},
      {std::string(129, 'C'), "ERR: Invalid parameter name: INVALID_PRODUCT_BARCODE"},
      {"A\\tB", "ERR: Invalid parameter name: INVALID_PRODUCT_BARCODE"},
      {"TAKEN", "ERR: Invalid parameter name: PRODUCT_BARCODE_EXISTS"},
      {"   ", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto answer = create_with("20" + std::to_string(n++), R"("product_barcode":")" + c.barcode + "\"");
    if (c.answer.empty()) {
      EXPECT_NE(answer.substr(0, 4), "ERR:") << c.barcode;
    } else {
      EXPECT_EQ(answer, c.answer) << c.barcode;
    }
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_registrations WHERE product_barcode = '" + at_limit + "'"), 1);
}

TEST_F(RegistrationCreate, DeviceFactsGiveTheSecondImeiAndLockFlags) {
  sign_in("Samia", "admin");
  struct Case {
    std::string connection;
    std::string raw_info;
    std::string expected;  // imei2|icloud|carrier|esim|carrier_name
  };
  const Case cases[] = {
      {"usb_iphone", R"({"ActivationState":" Activated ","CarrierBundleInfoArray":"Djezzy","PhoneNumber":""})",
       "|0|1|0|Djezzy"},
      {"usb_iphone", R"({"ActivationState":"Unactivated","CarrierBundleInfoArray":"Default.bundle"})", "|1|0|0|Default.bundle"},
      {"usb_iphone", R"({"CarrierBundleInfoArray":"Ooredoo","PhoneNumber":"+213 555"})", "|0|0|0|Ooredoo"},
      {"usb_android", R"({"ActivationState":"Locked","CarrierBundleInfoArray":"Mobilis"})", "|0|0|0|Mobilis"},
      {"usb_android", R"({"InternationalMobileEquipmentIdentity2":" 9900 ","IMEI2":"8800","eSIMSupported":"false"})",
       "9900|0|0|1|"},
      {"usb_android", R"({"IMEI2":"7700","EUICCInfo":" "})", "7700|0|0|0|"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto answer = create_with("30" + std::to_string(n++), R"("connection_type":")" + c.connection +
                                                                  R"(","raw_info":)" + c.raw_info);
    ASSERT_NE(answer.substr(0, 4), "ERR:") << answer;
    EXPECT_EQ(text("SELECT imei2 || '|' || icloud_locked || '|' || carrier_locked || '|' || esim_supported || '|' || "
                   "carrier_name FROM phone_registrations WHERE id = " +
                   answer),
              c.expected)
        << c.raw_info;
  }
}

TEST_F(RegistrationCreate, IdentifiersStayUniqueAcrossBothImeisDeletionAndEdits) {
  sign_in("Samia", "admin");
  const auto first = create_with("111", R"("serial_number":"SN-1","raw_info":{"IMEI2":"222"})");
  const auto deleted = create_with("333", R"("serial_number":"SN-3")");
  ASSERT_EQ(call_text("phone_register_delete", R"({"id":)" + deleted + "}"), "null");
  const auto other = create_with("444", R"("serial_number":"SN-4")");

  struct Case {
    std::string name;
    std::string imei;
    std::string extra;
    std::string expected;
  };
  const Case cases[] = {
      {"same imei with spaces", " 111 ", "", "ERR: Invalid parameter name: DUPLICATE_IMEI:" + first},
      {"another's second imei", "222", "", "ERR: Invalid parameter name: DUPLICATE_IMEI:" + first},
      {"own second imei held as a first", "555", R"("raw_info":{"IMEI2":"111"})",
       "ERR: Invalid parameter name: DUPLICATE_IMEI:" + first},
      {"both imeis equal", "666", R"("raw_info":{"IMEI2":" 666"})", "ERR: Invalid parameter name: DUPLICATE_IMEI_IN_INPUT"},
      {"deleted registration's imei", "333", "", "ERR: Invalid parameter name: DUPLICATE_IMEI:" + deleted},
      {"serial with spaces", "777", R"("serial_number":" SN-1 ")", "ERR: Invalid parameter name: DUPLICATE_SERIAL:" + first},
      {"deleted registration's serial", "888", R"("serial_number":"SN-3")",
       "ERR: Invalid parameter name: DUPLICATE_SERIAL:" + deleted},
  };
  for (const auto& c : cases) EXPECT_EQ(create_with(c.imei, c.extra), c.expected) << c.name;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_registrations"), 3);

  // Edits run the same checks against the other rows; the row's own
  // identifiers are no clash.
  const auto update = [&](const std::string& id, const std::string& imei, const std::string& extra) {
    return call_text("phone_register_update", R"({"id":)" + id + R"(,"input":)" + input_json(imei, extra) + "}");
  };
  EXPECT_EQ(update(other, "222", R"("serial_number":"SN-4")"), "ERR: Invalid parameter name: DUPLICATE_IMEI:" + first);
  EXPECT_EQ(update(other, "444", R"("serial_number":"SN-1")"),
            "ERR: Invalid parameter name: DUPLICATE_SERIAL:" + first);
  EXPECT_EQ(update(first, "222", R"("serial_number":"SN-1")"), "ERR: Invalid parameter name: DUPLICATE_IMEI_IN_INPUT");
  EXPECT_EQ(update(other, " 444 ", R"("serial_number":" SN-44","notes":"checked")"), "null");
  EXPECT_EQ(text("SELECT imei || '|' || serial_number || '|' || notes FROM phone_registrations WHERE id = " + other),
            "444|SN-44|checked");
  EXPECT_EQ(update("99999", "999", ""), "ERR: Phone registration not found");
}

TEST_F(RegistrationCreate, DeletionIsSoftAndRecordsTheSignedInUser) {
  const auto user = sign_in("Samia", "admin");
  const auto id = create_with("123");
  EXPECT_EQ(call_text("phone_register_delete", R"({"id":)" + id + R"(,"deletedBy":"someone else"})"), "null");
  EXPECT_EQ(text("SELECT deleted_by || '|' || deleted_reason FROM phone_registrations"), "Samia|No reason provided");
  EXPECT_EQ(scalar_int("SELECT deleted_at LIKE '____-__-__T__:__:__%+00:00' FROM phone_registrations"), 1);
  EXPECT_EQ(call_text("phone_register_delete", R"({"id":)" + id + R"(,"deletedReason":""})"), "null");
  EXPECT_EQ(text("SELECT deleted_reason FROM phone_registrations"), "");
  EXPECT_EQ(call_text("phone_register_delete", R"({"id":424242})"), "ERR: Phone registration not found");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_acquisition_cycles"), 1);  // cycles stay

  // Arguments are read before the guard; the guard refuses and audits.
  sign_in("Karim", "cashier");
  const auto denied = denied_rows();
  EXPECT_EQ(call_text("phone_register_create", R"({"input":{}})"),
            "ERR: invalid args `input` for command `phone_register_create`: missing field `purchase_date`");
  EXPECT_EQ(create_with("124"), "ERR: Permission denied: phone_register");
  EXPECT_EQ(denied_rows(), denied + 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_registrations"), 1);
  (void)user;
}

TEST_F(RegistrationCreate, BatchListsRefusalsAndKeepsTheRest) {
  sign_in("Samia", "admin");
  create_with("900", R"("raw_info":{"IMEI2":"901"})");
  const std::string inputs =
      "[" + input_json("910") + "," + input_json("911", R"("model":"  ")") + "," + input_json(" 910 ") + "," +
      input_json("", R"("serial_number":"  ")") + "," + input_json("901") + "," +
      input_json("", R"("serial_number":"SN-B")") + "," + input_json("912", R"("serial_number":"SN-B")") + "]";
  const auto answer = call_text("phone_register_batch_create", R"({"inputs":)" + inputs + "}");
  EXPECT_EQ(answer,
            R"({"errors":[[1,"Missing brand or model"],[2,"Duplicate IMEI: 910"],[3,"Missing IMEI and serial number"],)"
            R"([4,"Duplicate IMEI: 901"],[6,"UNIQUE constraint failed: phone_registrations.serial_number"]],)"
            R"("inserted":2})");
  // Batch rows: no cycle, no product, trimmed identifiers, distinct barcodes.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_acquisition_cycles"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_registrations WHERE product_barcode LIKE 'PH-%'"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(DISTINCT product_barcode) FROM phone_registrations"), 3);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_registrations WHERE serial_number = 'SN-B' AND imei = ''"), 1);
}

}  // namespace
}  // namespace pos::test
