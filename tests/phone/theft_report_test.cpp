// Filing, listing, resolving and checking theft and loss reports, and the
// till refusing a handset that an open report names.
#include <gtest/gtest.h>

#include <string>

#include "checkout/checkout_commands.hpp"
#include "lookup_test_support.hpp"

namespace pos::phone {
namespace {

constexpr const char* kImei = "356938035643809";

class TheftReports : public test::LookupTest {
 protected:
  void register_more(commands::CommandTable& table) override { checkout::register_checkout_commands(table); }

  std::string add(const std::string& report) { return call_text("theft_report_add", R"({"report":)" + report + "}"); }
  std::string list(const std::string& body = "{}") { return call_text("theft_report_list", body); }
  std::string check(const std::string& imei) {
    return call_text("theft_report_check_imei", R"({"imei":")" + imei + R"("})");
  }
  static std::string ids_of(const std::string& answer) {
    std::string ids;
    auto parsed = json::parse_json_value_text(answer);
    if (!parsed || !parsed->is_array()) return answer;
    for (const auto& item : parsed->as_array()) ids += json::json_value_to_text(*item.get("id")) + " ";
    return ids;
  }
};

TEST_F(TheftReports, FilingTrimsIdentifiersDefaultsKindAndStateAndRecordsTheFiler) {
  const auto clerk = sign_in("Tarek", "technician");
  const auto id = add(std::string(R"({"imei":"  )") + kImei +
                      R"( ","imei2":" 356938035643817\t","serial_number":" SN-9 ","brand":"Acme",)"
                      R"("report_type":"","status":"","evidence_paths":"[\"a.jpg\"]","created_by":999,"id":5,)"
                      R"("resolved_at":"yesterday","resolution_notes":"n"})");
  EXPECT_EQ(id, std::to_string(scalar_int("SELECT MAX(id) FROM phone_theft_reports")));
  const auto stored = check(kImei);
  EXPECT_EQ(stored, R"([{"id":)" + id + R"(,"imei":")" + kImei +
                        R"(","imei2":"356938035643817","serial_number":"SN-9","brand":"Acme","model":null,)"
                        R"("report_type":"theft","police_report_number":null,"police_station":null,)"
                        R"("reported_at":null,"reporter_name":null,"reporter_phone":null,"reporter_id_number":null,)"
                        R"("description":null,"evidence_paths":"[\"a.jpg\"]","status":"open","resolved_at":null,)"
                        R"("resolution_notes":null,"created_by":)" + std::to_string(clerk.id) + R"(,"created_at":")" +
                        text_value("SELECT created_at FROM phone_theft_reports") + R"(","updated_at":")" +
                        text_value("SELECT updated_at FROM phone_theft_reports") + R"("}])");

  // A given kind or state is kept; a filed "resolved" report has no time.
  add(R"({"imei":"111","report_type":"loss","status":"resolved"})");
  EXPECT_EQ(text_value("SELECT report_type || '/' || status || '/' || COALESCE(resolved_at, '-') "
                       "FROM phone_theft_reports WHERE imei = '111'"),
            "loss/resolved/-");

  for (const auto* blank : {R"({"imei":""})", R"({"imei":" \u3000 "})"})
    EXPECT_EQ(add(blank), "ERR: Invalid parameter name: theft report requires IMEI") << blank;
  struct Refusal {
    const char* report;
    const char* reason;
  };
  for (const auto& r : {Refusal{R"({"brand":"Acme"})", "missing field `imei`"},
                        Refusal{R"({"imei":null})", "invalid type: null, expected a string"},
                        Refusal{R"({"imei":"1","status":null})", "invalid type: null, expected a string"},
                        Refusal{R"({"imei":"1","imei2":5})", "invalid type: integer `5`, expected a string"}}) {
    const auto answer = add(r.report);
    EXPECT_EQ(answer.rfind("ERR: invalid args `report` for command `theft_report_add`", 0), 0u) << answer;
    EXPECT_NE(answer.find(r.reason), std::string::npos) << answer;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_theft_reports"), 2);
}

TEST_F(TheftReports, ListingFiltersByExactStateNewestFirst) {
  sign_in("Tarek", "technician");
  exec("INSERT INTO phone_theft_reports (id, imei, status, created_at) VALUES "
       "(1, '1', 'open', '2026-01-01 10:00:00'), (2, '2', 'resolved', '2026-01-03 10:00:00'), "
       "(3, '3', 'open', '2026-01-02 10:00:00'), (4, '4', 'open', NULL)");
  sign_in("Nadia", "cashier");  // any signed-in user reads them
  for (const auto* all : {"{}", R"({"statusFilter":null})", R"({"statusFilter":""})"})
    EXPECT_EQ(ids_of(list(all)), "2 3 1 4 ") << all;
  EXPECT_EQ(ids_of(list(R"({"statusFilter":"open"})")), "3 1 4 ");
  EXPECT_EQ(ids_of(list(R"({"statusFilter":"Open"})")), "");
  EXPECT_EQ(ids_of(list(R"({"statusFilter":" open"})")), "");
}

TEST_F(TheftReports, CheckingAnImeiListsOpenReportsFirst) {
  sign_in("Tarek", "technician");
  exec("INSERT INTO phone_theft_reports (id, imei, imei2, serial_number, status, created_at) VALUES "
       "(1, 'A1', NULL, 'S1', 'open', '2026-01-01 10:00:00'), "
       "(2, 'A1', NULL, NULL, 'resolved', '2026-01-05 10:00:00'), "
       "(3, 'B1', 'A1', NULL, 'open', '2026-01-03 10:00:00'), "
       "(4, 'C1', '', NULL, 'open', '2026-01-04 10:00:00')");
  struct Case {
    const char* imei;
    const char* ids;
  };
  for (const auto& c : {Case{"A1", "3 1 2 "}, Case{" A1 ", "3 1 2 "}, Case{"a1", ""}, Case{"S1", ""},
                        Case{"B1", "3 "}, Case{"", ""}, Case{"  ", ""}})
    EXPECT_EQ(ids_of(check(c.imei)), c.ids) << c.imei;
}

TEST_F(TheftReports, ResolvingReplacesTheNotesAndNeedsAReport) {
  sign_in("Tarek", "technician");
  const auto id = add(R"({"imei":"A1"})");
  EXPECT_EQ(call_text("theft_report_resolve", R"({"id":)" + id + R"(,"resolutionNotes":"found"})"), "null");
  EXPECT_EQ(text_value("SELECT status || '/' || resolution_notes || '/' || (resolved_at IS NOT NULL) "
                       "FROM phone_theft_reports"),
            "resolved/found/1");
  EXPECT_EQ(call_text("theft_report_resolve", R"({"id":)" + id + "}"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_theft_reports WHERE resolution_notes IS NULL "
                       "AND status = 'resolved'"),
            1);
  EXPECT_EQ(call_text("theft_report_resolve", R"({"id":999,"resolutionNotes":"x"})"),
            "ERR: Invalid parameter name: theft report not found");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_theft_reports"), 1);
}

TEST_F(TheftReports, AnOpenReportStopsTheSaleOfThatHandsetUntilResolved) {
  const auto admin = sign_in("Salma", "admin");
  (void)admin;
  exec("INSERT INTO products (id, barcode, name, price, price_cents, stock_quantity) "
       "VALUES (1, 'PH-1', 'Phone A', 300, 30000, 5)");
  const auto report = add(std::string(R"({"imei":" )") + kImei + R"( "})");
  const std::string sale = std::string(R"({"deviceId":"till-1","items":[{"sale_id":0,"product_id":1,"barcode":"PH-1",)"
                                       R"("product_name":"Phone A","quantity":1,"unit_price":300,"subtotal":300,)"
                                       R"("imei":")") + kImei + R"("}]})";
  EXPECT_EQ(call_text("create_sale", sale),
            std::string("ERR: Invalid parameter name: Sale blocked: open theft/loss report exists for IMEI ") + kImei +
                " ('Phone A')");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0);

  ASSERT_EQ(call_text("theft_report_resolve", R"({"id":)" + report + "}"), "null");
  const auto sold = call_text("create_sale", sale);
  EXPECT_EQ(sold.rfind("ERR", 0), std::string::npos) << sold;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 1);
}

}  // namespace
}  // namespace pos::phone
