// Finding a handset by IMEI, second IMEI, serial number or product barcode,
// the newest registrations, the cycles of one handset and the till's
// partial-IMEI search, through the command handler.
#include <gtest/gtest.h>

#include <string>

#include "lookup_test_support.hpp"

namespace pos::phone {
namespace {

class Lookups : public test::LookupTest {
 protected:
  std::string find(const std::string& identifier) {
    return call_text("phone_register_find_by_identifier", R"({"identifier":")" + identifier + R"("})");
  }
  std::size_t count_of(const std::string& answer) {
    auto parsed = json::parse_json_value_text(answer);
    return parsed && parsed->is_array() ? parsed->as_array().size() : 9999;
  }
  std::string ids_of(const std::string& answer, const std::string& key = "id") {
    std::string ids;
    auto parsed = json::parse_json_value_text(answer);
    if (!parsed || !parsed->is_array()) return answer;
    for (const auto& item : parsed->as_array()) ids += json::json_value_to_text(*item.get(key)) + " ";
    return ids;
  }
};

TEST_F(Lookups, FindsAHandsetByEachIdentifierExactlyAfterTrimming) {
  sign_in("Tarek", "technician");
  const auto phone = std::to_string(add_handset("imei = '356938035643809', imei2 = '356938035643817', "
                                                "serial_number = 'SN-AX1'"));
  const auto both = std::to_string(add_handset("imei = '490154203237518', imei2 = '490154203237518'"));
  struct Case {
    std::string identifier;
    std::string id;  // "null": no hit
    std::string matched;
  };
  for (const auto& c : {
           Case{"  356938035643809 ", phone, R"("imei")"},
           Case{"356938035643817", phone, R"("imei2")"},
           Case{"SN-AX1", phone, R"("serial_number")"},
           Case{"\u00a0SN-AX1\\t", phone, R"("serial_number")"},
           Case{"sn-ax1", "null", ""},
           Case{"35693803564380", "null", ""},
           Case{"490154203237518", both, R"("imei")"},
           Case{"", "null", ""},
           Case{"   ", "null", ""},
       }) {
    const auto answer = find(c.identifier);
    if (c.id == "null") {
      EXPECT_EQ(answer, "null") << c.identifier;
      continue;
    }
    EXPECT_EQ(member(answer, "record/id"), c.id) << c.identifier;
    EXPECT_EQ(member(answer, "matched_field"), c.matched) << c.identifier;
  }
  // A hit is written in its declared key order around the registration.
  const auto answer = find("SN-AX1");
  EXPECT_EQ(answer.rfind(R"({"record":{"id":)" + phone + R"(,"created_at":)", 0), 0u) << answer;
  EXPECT_NE(answer.find(R"(,"matched_field":"serial_number","is_sold":0,"sold_at":null,"deleted_at":null,)"
                        R"("product_barcode":null})"),
            std::string::npos)
      << answer;
}

TEST_F(Lookups, LiveRegistrationsComeBeforeDeletedOnesThenTheNewest) {
  sign_in("Tarek", "technician");
  add_handset("imei = '111111', deleted_at = '2026-02-01T08:00:00+00:00'");
  const auto live = std::to_string(add_handset("serial_number = '111111'"));
  const auto only_deleted = std::to_string(add_handset("imei = '222222', deleted_at = '2026-02-02T08:00:00+00:00'"));
  add_handset("imei = '333333'");
  const auto newer = std::to_string(add_handset("imei2 = '333333'"));

  auto answer = find("111111");
  EXPECT_EQ(member(answer, "record/id"), live);
  EXPECT_EQ(member(answer, "matched_field"), R"("serial_number")");
  EXPECT_EQ(member(answer, "deleted_at"), "null");

  answer = find("222222");
  EXPECT_EQ(member(answer, "record/id"), only_deleted);
  EXPECT_EQ(member(answer, "deleted_at"), R"("2026-02-02T08:00:00+00:00")");

  answer = find("333333");
  EXPECT_EQ(member(answer, "record/id"), newer);
  EXPECT_EQ(member(answer, "matched_field"), R"("imei2")");
}

TEST_F(Lookups, AHitTellsPossessionAndTheLatestCycle) {
  sign_in("Tarek", "technician");
  // Sold in cycle 1, bought back in cycle 2.
  const auto back = add_handset("imei = '555555', is_sold = 1, sold_at = '2026-02-10 10:00:00', "
                                "product_barcode = 'PH-5', created_at = '2026-01-01 08:00:00'");
  add_cycle(back, "status = 'sold', sold_at = '2026-02-10 10:00:00'");
  const auto back_cycle = add_cycle(back, "status = 'in_stock'");
  // Written off: held by nobody, and not in stock either.
  const auto gone = add_handset("imei = '666666', created_at = '2026-01-02 08:00:00'");
  const auto gone_cycle = add_cycle(gone, "status = 'written_off'");
  // Sold and not back.
  const auto sold = add_handset("imei = '777777', is_sold = 1, sold_at = '2026-02-11 09:00:00', "
                                "created_at = '2026-01-03 08:00:00'");
  add_cycle(sold, "status = 'sold', sold_at = '2026-02-11 09:30:00'");

  struct Case {
    const char* identifier;
    std::int64_t cycle_id;
    const char* is_sold;
    const char* sold_at;
    const char* cycle_number;
    const char* cycle_status;
    const char* cycle_count;
  };
  for (const auto& c : {
           Case{"555555", back_cycle, "0", "null", "2", R"("in_stock")", "2"},
           Case{"666666", gone_cycle, "0", "null", "1", R"("written_off")", "1"},
           Case{"777777", 0, "1", R"("2026-02-11 09:00:00")", "1", R"("sold")", "1"},
       }) {
    const auto answer = find(c.identifier);
    EXPECT_EQ(member(answer, "is_sold"), c.is_sold) << c.identifier;
    EXPECT_EQ(member(answer, "record/is_sold"), c.is_sold) << c.identifier;
    EXPECT_EQ(member(answer, "sold_at"), c.sold_at) << c.identifier;
    EXPECT_EQ(member(answer, "record/sold_at"), c.sold_at) << c.identifier;
    if (c.cycle_id != 0) {
      EXPECT_EQ(member(answer, "record/current_cycle_id"), std::to_string(c.cycle_id)) << c.identifier;
    }
    EXPECT_EQ(member(answer, "record/current_cycle_number"), c.cycle_number) << c.identifier;
    EXPECT_EQ(member(answer, "record/current_cycle_status"), c.cycle_status) << c.identifier;
    EXPECT_EQ(member(answer, "record/cycle_count"), c.cycle_count) << c.identifier;
  }
  EXPECT_EQ(member(find("555555"), "product_barcode"), R"("PH-5")");

  // The newest list keeps the time of the last sale of a handset back in stock.
  const auto recent = call_text("phone_register_get_recent", R"({"limit":3})");
  EXPECT_EQ(ids_of(recent), std::to_string(sold) + " " + std::to_string(gone) + " " + std::to_string(back) + " ");
  EXPECT_EQ(member(recent, "2/is_sold"), "0");
  EXPECT_EQ(member(recent, "2/sold_at"), R"("2026-02-10 10:00:00")");
}

TEST_F(Lookups, OlderRowsWithNullsReadAsEmptyTexts) {
  sign_in("Tarek", "technician");
  const auto old = std::to_string(add_handset(
      "imei = NULL, imei2 = '888888', serial_number = NULL, model_number = NULL, color = NULL, os_version = NULL, "
      "frp_locked = NULL, esim_supported = NULL, raw_info_json = '{\"a\": 1}'"));
  const auto answer = find("888888");
  EXPECT_EQ(member(answer, "record/id"), old);
  for (const auto* key : {"imei", "serial_number", "model_number", "color", "os_version"})
    EXPECT_EQ(member(answer, std::string("record/") + key), R"("")") << key;
  EXPECT_EQ(member(answer, "record/frp_locked"), "0");
  EXPECT_EQ(member(answer, "record/esim_supported"), "0");
  EXPECT_EQ(member(answer, "record/raw_info"), "{}");
  EXPECT_EQ(member(answer, "record/device_status"), R"("clear")");
  EXPECT_EQ(member(answer, "record/current_cycle_id"), "null");
  EXPECT_EQ(member(answer, "record/current_cycle_status"), "null");
  EXPECT_EQ(member(answer, "record/cycle_count"), "0");
  // The same row in the newest list and the IMEI search.
  EXPECT_EQ(member(call_text("phone_register_get_recent"), "0/imei"), R"("")");
  sign_in("Nadia", "cashier");
  EXPECT_EQ(call_text("phone_registration_search_by_imei", R"({"query":"888888"})"),
            R"([{"id":)" + old + R"(,"imei":"","brand":"Acme","model":"Nova 5","product_barcode":null,)"
                                 R"("device_status":"clear","is_sold":0}])");
}

TEST_F(Lookups, ProductBarcodeFindsTheNewestLiveHandset) {
  sign_in("Tarek", "technician");
  const auto older = std::to_string(add_handset("product_barcode = 'PH-9'"));
  add_handset("product_barcode = 'PH-9', deleted_at = '2026-02-01T08:00:00+00:00'");
  const auto body = [](const std::string& barcode) { return R"({"productBarcode":")" + barcode + R"("})"; };
  EXPECT_EQ(member(call_text("phone_register_find_by_product_barcode", body(" PH-9 ")), "id"), older);
  EXPECT_EQ(member(call_text("phone_register_find_by_product_barcode", body(" PH-9 ")), "product_barcode"),
            R"("PH-9")");
  for (const auto* missing : {"", "  ", "PH-1", "ph-9"})
    EXPECT_EQ(call_text("phone_register_find_by_product_barcode", body(missing)), "null") << missing;
}

TEST_F(Lookups, NewestRegistrationsAreBoundedAndLeaveDeletedOnesOut) {
  sign_in("Tarek", "technician");
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 205) "
       "INSERT INTO phone_registrations (purchase_date, seller_name, seller_phone, seller_cin, brand, model, "
       "connection_type, source_device_id, created_at) SELECT 'd', 's', 'p', 'c', 'b', 'm', 'manual', '', "
       "datetime('2026-01-01 00:00:00', '+' || i || ' minutes') FROM n");
  const auto undated = add_handset("created_at = 'not a date'");
  const auto deleted = add_handset("created_at = '2027-01-01 00:00:00', deleted_at = '2027-01-02T00:00:00+00:00'");

  struct Case {
    const char* body;
    std::size_t count;
  };
  for (const auto& c : {Case{"{}", 20}, Case{R"({"limit":null})", 20}, Case{R"({"limit":0})", 1},
                        Case{R"({"limit":-5})", 1}, Case{R"({"limit":7})", 7}, Case{R"({"limit":500})", 200}})
    EXPECT_EQ(count_of(call_text("phone_register_get_recent", c.body)), c.count) << c.body;
  // Newest first: the last minute of the seed leads.
  EXPECT_EQ(member(call_text("phone_register_get_recent", R"({"limit":1})"), "0/id"), "205");

  exec("DELETE FROM phone_registrations WHERE id > 10 AND id <= 205");
  const auto all = ids_of(call_text("phone_register_get_recent", R"({"limit":200})"));
  EXPECT_EQ(all, "10 9 8 7 6 5 4 3 2 1 " + std::to_string(undated) + " ");
  EXPECT_EQ(all.find(std::to_string(deleted) + " "), std::string::npos);
}

TEST_F(Lookups, CyclesOfAHandsetWithTheSaleOfEachSoldOne) {
  sign_in("Tarek", "technician");
  exec("INSERT INTO products (id, barcode, name, price, stock_quantity) VALUES (1, 'PH-1', 'Phone A', 300, 0)");
  exec("INSERT INTO sales (id, device_id, total_amount, items_count) VALUES (41, 'till', 200, 1)");
  exec("INSERT INTO sale_items (id, sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal) "
       "VALUES (77, 41, 1, 'PH-1', 'Phone A', 1, 200, 200)");
  const auto handset = add_handset("deleted_at = '2026-03-01T00:00:00+00:00'");
  const auto first = add_cycle(handset,
                               "acquired_at = '2026-01-05', purchase_price_cents = 12345, seller_name = 'Karim', "
                               "seller_phone = '0550', seller_cin = 'AB123', acquired_by = 'Tarek', "
                               "acquire_reason = 'Initial intake', status = 'sold', sold_at = '2026-01-20 12:00:00', "
                               "sold_sale_item_id = 77, sale_price_cents = 20000");
  const auto second = add_cycle(handset, "acquired_at = '2026-02-01 09:00:00', sold_sale_item_id = 99");
  const auto h = std::to_string(handset);
  EXPECT_EQ(call_text("phone_register_cycles", R"({"registrationId":)" + h + "}"),
            R"([{"id":)" + std::to_string(second) + R"(,"phone_registration_id":)" + h +
                R"(,"cycle_number":2,"acquired_at":"2026-02-01 09:00:00","purchase_price":null,"seller_name":"",)"
                R"("seller_phone":"","seller_cin":"","acquired_by":null,"acquire_reason":null,"sold_at":null,)"
                R"("sold_sale_item_id":99,"sale_price":null,"status":"in_stock","sale_id":null},)"
                R"({"id":)" + std::to_string(first) + R"(,"phone_registration_id":)" + h +
                R"(,"cycle_number":1,"acquired_at":"2026-01-05","purchase_price":123.45,"seller_name":"Karim",)"
                R"("seller_phone":"0550","seller_cin":"AB123","acquired_by":"Tarek","acquire_reason":"Initial intake",)"
                R"("sold_at":"2026-01-20 12:00:00","sold_sale_item_id":77,"sale_price":200.0,"status":"sold",)"
                R"("sale_id":41}])");
  EXPECT_EQ(call_text("phone_register_cycles", R"({"registrationId":9999})"), "[]");
}

TEST_F(Lookups, PartialImeiSearchAtTheTill) {
  const auto first = add_handset("imei = '356938035643809', product_barcode = 'PH-1', device_status = 'stolen'");
  const auto second = add_handset("imei2 = '993569380356', is_sold = 1");
  add_handset("imei = '356938000000001', deleted_at = '2026-02-01T00:00:00+00:00'");
  add_cycle(second, "status = 'in_stock'");
  sign_in("Nadia", "cashier");
  const auto search = [&](const std::string& query) {
    return call_text("phone_registration_search_by_imei", R"({"query":")" + query + R"("})");
  };
  const std::string both = std::to_string(second) + " " + std::to_string(first) + " ";
  struct Case {
    const char* query;
    std::string ids;
  };
  for (const auto& c : {Case{"35693", ""}, Case{"356938", both}, Case{" 356938 ", both}, Case{"3569 3803", ""},
                        Case{"35693a", ""}, Case{"3\u0663\u0665693", ""}, Case{"643809", std::to_string(first) + " "},
                        Case{"%%%%%%", ""}, Case{"000000", ""}}) {
    EXPECT_EQ(ids_of(search(c.query)), c.ids) << c.query;
  }
  EXPECT_EQ(member(search("356938"), "0/is_sold"), "0");
  EXPECT_EQ(member(search("356938"), "1/device_status"), R"("stolen")");
  EXPECT_EQ(member(search("356938"), "1/product_barcode"), R"("PH-1")");

  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) "
       "INSERT INTO phone_registrations (imei, purchase_date, seller_name, seller_phone, seller_cin, brand, model, "
       "connection_type, source_device_id) SELECT '3569380' || i, 'd', 's', 'p', 'c', 'b', 'm', 'manual', '' FROM n");
  EXPECT_EQ(count_of(search("356938")), 10u);
}

// Every read of the register needs a session holding "phone_register"
// (the till's IMEI search: "checkout"); each refusal is audited.
TEST_F(Lookups, GuardsRefuseBeforeReadingAndAuditTheRefusal) {
  struct Case {
    const char* command;
    const char* body;
  };
  const Case register_reads[] = {
      {"phone_register_find_by_identifier", R"({"identifier":"1"})"},
      {"phone_register_find_by_product_barcode", R"({"productBarcode":"1"})"},
      {"phone_register_get_recent", "{}"},
      {"phone_register_cycles", R"({"registrationId":1})"},
      {"phone_seller_history", R"({"phone":"0550"})"},
      {"phone_price_history_insert", R"({"imei":"1","listedPriceCents":5,"listedAt":"t","source":"s"})"},
      {"phone_price_history_for", R"({"imei":"1"})"},
      {"phone_registration_set_unlock_followup", R"({"id":1,"date":null})"},
      {"phone_registration_get_unlock_followup", R"({"id":1})"},
      {"phone_registration_get_pending_unlocks", "{}"},
      {"carrier_unlock_bulk_mark", R"({"ids":[1]})"},
      {"theft_report_add", R"({"report":{"imei":"1"}})"},
      {"theft_report_resolve", R"({"id":1})"},
      {"phone_register_detect_devices", "{}"},
      {"phone_register_read_android", R"({"serial":"abc"})"},
      {"phone_register_read_iphone", "{}"},
  };
  for (const auto& c : register_reads)
    EXPECT_EQ(call_text(c.command, c.body), "ERR: Authentication required") << c.command;
  for (const auto* command : {"theft_report_list", "phone_registration_search_by_imei"})
    EXPECT_EQ(call_text(command, R"({"imei":"1","query":"123456"})"), "ERR: Authentication required") << command;

  sign_in("Nadia", "cashier");
  for (const auto& c : register_reads)
    EXPECT_EQ(call_text(c.command, c.body), "ERR: Permission denied: phone_register") << c.command;
  EXPECT_EQ(denied_rows(), static_cast<std::int64_t>(std::size(register_reads)));
  EXPECT_EQ(scalar_int("SELECT (SELECT COUNT(*) FROM phone_price_history) + "
                       "(SELECT COUNT(*) FROM phone_theft_reports)"),
            0);

  sign_in("Tarek", "technician");
  EXPECT_EQ(call_text("phone_registration_search_by_imei", R"({"query":"123456"})"),
            "ERR: Permission denied: checkout");
  EXPECT_EQ(denied_rows(), static_cast<std::int64_t>(std::size(register_reads)) + 1);
}

}  // namespace
}  // namespace pos::phone
