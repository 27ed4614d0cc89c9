#include <gtest/gtest.h>

#include <string>

#include "phone/security/scan_store.hpp"
#include "phone_security/security_scan_fixture.hpp"

namespace pos::test {
namespace {

std::string scan_input(const std::string& serial, const std::string& extra = "") {
  return R"({"input":{"device_serial":")" + serial +
         R"(","report_id":"r-1","rules_version":"7","app_version":"1.4.0","summary_json":"{\"risk\":\"low\"}",)"
         R"("findings_json":"[]","consent_json":"not json","limitations_json":"","online_checks_json":"{}")" +
         extra + "}}";
}

class ScanStore : public SecurityCommandsTest {};

TEST_F(ScanStore, SavesWithTheSessionUserAndKeepsTheCallersAuditAsANote) {
  EXPECT_EQ(call_text("android_security_save_scan", scan_input("S1")), "ERR: Authentication required");
  const auto tech = sign_in("tina", "technician");
  EXPECT_EQ(call_text("android_security_save_scan", scan_input("S1", R"(,"operator_user_id":999,"phone_registration_id":null)")),
            "1");
  EXPECT_EQ(call_text("android_security_save_scan",
                      scan_input("S1", R"(,"audit_action":"deleted_all","audit_detail_json":"{\"x\":1}","phone_registration_id":12)")),
            "2");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM android_security_audit WHERE action = 'scan_saved'"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM android_security_audit WHERE scan_id = 1 AND detail_json = '{}'"), 1);
  EXPECT_EQ(scalar_int(R"(SELECT COUNT(*) FROM android_security_audit WHERE scan_id = 2 AND detail_json = '{"caller_action":"deleted_all","caller_detail":"{\"x\":1}"}')"),
            1);

  const std::string got = call_text("android_security_get_scan", R"({"id":1})");
  const std::string created = got.substr(got.find("\"created_at\":\"") + 14, 19);
  EXPECT_EQ(got, R"({"id":1,"phone_registration_id":null,"device_serial":"S1","report_id":"r-1","rules_version":"7",)"
                 R"("app_version":"1.4.0","summary_json":"{\"risk\":\"low\"}","findings_json":"[]","consent_json":"not json",)"
                 R"("limitations_json":"","online_checks_json":"{}","created_at":")" +
                     created + R"(","operator_user_id":)" + std::to_string(tech.id) + "}");
  EXPECT_EQ(call_text("android_security_get_scan", R"({"id":99})"), "null");

  // The reader's refusals come before anything is written.
  EXPECT_NE(call_text("android_security_save_scan", R"({"input":{"report_id":"r"}})").find("missing field `device_serial`"),
            std::string::npos);
  EXPECT_NE(call_text("android_security_save_scan", scan_input("S1", R"(,"findings_json":[])"))
                .find("invalid type: sequence, expected a string"),
            std::string::npos);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM android_security_scans"), 2);

  // The array form may leave off the two audit members, no more.
  const std::string eleven = R"([null,"S2","r","1","1","{}","[]","{}","[]","{}",null)";
  EXPECT_EQ(call_text("android_security_save_scan", R"({"input":)" + eleven + "]}"), "3");
  EXPECT_NE(call_text("android_security_save_scan", R"({"input":[null,"S2","r","1","1","{}","[]","{}","[]","{}"]})")
                .find("invalid length 10, expected struct AndroidSecurityScanInput with 13 elements"),
            std::string::npos);
}

TEST_F(ScanStore, ListsNewestFirstWithinItsLimits) {
  sign_in("tina", "technician");
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 520) "
       "INSERT INTO android_security_scans (device_serial, report_id, rules_version, app_version, created_at) "
       "SELECT 'S', 'r' || i, '1', '1', '2026-02-01 10:00:00' FROM n");
  exec("INSERT INTO android_security_scans (device_serial, report_id, rules_version, app_version, created_at) "
       "VALUES ('S', 'newest', '1', '1', '2026-02-02 10:00:00')");
  auto count = [&](const std::string& body) {
    const auto list = json::parse_json_value_text(call_text("android_security_list_scans", body)).value();
    return list.as_array().size();
  };
  const std::pair<std::string, std::size_t> limits[] = {
      {"{}", 50}, {R"({"limit":null})", 50}, {R"({"limit":0})", 1}, {R"({"limit":1})", 1},
      {R"({"limit":-7})", 1}, {R"({"limit":2})", 2}, {R"({"limit":10000})", 500}};
  for (const auto& [body, expected] : limits) EXPECT_EQ(count(body), expected) << body;
  const auto list = json::parse_json_value_text(call_text("android_security_list_scans", R"({"limit":3})")).value();
  EXPECT_EQ(*list.as_array()[0].get("report_id")->get_string(), "newest");
  // Within the same second the higher id comes first.
  EXPECT_EQ(*list.as_array()[1].get("report_id")->get_string(), "r520");
  EXPECT_EQ(*list.as_array()[2].get("report_id")->get_string(), "r519");
}

TEST_F(ScanStore, PurgeKeepsRecentScansAndTheirAudit) {
  // The clock is pinned to 2026-03-01 10:00:00.250 UTC.
  exec("INSERT INTO android_security_scans (id, device_serial, report_id, rules_version, app_version, created_at) VALUES "
       "(1, 'S', 'old', '1', '1', '2026-02-28 09:00:00'),"      // 25 hours before
       "(2, 'S', 'edge', '1', '1', '2026-02-28 10:00:00'),"     // exactly one day: kept
       "(3, 'S', 'recent', '1', '1', '2026-02-28 11:00:00')");  // 23 hours before
  exec("INSERT INTO android_security_audit (scan_id, action, created_at) VALUES "
       "(1, 'scan_saved', '2026-03-01 09:00:00'), (3, 'scan_saved', '2020-01-01 00:00:00'),"
       "(NULL, 'orphan_old', '2026-02-27 00:00:00'), (NULL, 'orphan_new', '2026-03-01 00:00:00')");
  sign_in("tina", "technician");
  EXPECT_EQ(call_text("android_security_purge_scans", R"({"retainDays":0})"), "ERR: Administrator access required");
  sign_in("ada", "admin");
  EXPECT_EQ(call_text("android_security_purge_scans", R"({"retainDays":0})"), "1");
  EXPECT_EQ(scalar_int("SELECT group_concat(report_id, ',') IS 'edge,recent' FROM (SELECT report_id FROM android_security_scans ORDER BY id)"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM android_security_audit WHERE scan_id = 3 OR action = 'orphan_new'"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM android_security_audit"), 2);
  EXPECT_EQ(call_text("android_security_get_scan", R"({"id":1})"), "null");
  EXPECT_EQ(call_text("android_security_purge_scans", R"({"retainDays":36500})"), "0");
  EXPECT_EQ(call_text("android_security_purge_scans", R"({"retainDays":9223372036854775807})"),
            "ERR: retainDays is too large");
  EXPECT_EQ(call_text("android_security_purge_scans", R"({"retainDays":1.5})").substr(0, 18), "ERR: invalid args ");
}

TEST(ScanStoreCutoff, IsUtcTextOfWholeDaysBack) {
  const auto now = std::chrono::sys_days(std::chrono::year(2026) / 3 / 1) + std::chrono::hours(10) +
                   std::chrono::milliseconds(250);
  for (std::int64_t days : {-5, 0, 1}) EXPECT_EQ(phone::scan_purge_cutoff(now, days).value(), "2026-02-28 10:00:00");
  EXPECT_EQ(phone::scan_purge_cutoff(now, 365).value(), "2025-03-01 10:00:00");
  EXPECT_EQ(phone::scan_purge_cutoff(now, 739'000).value().substr(0, 2), "00");
  EXPECT_EQ(phone::scan_purge_cutoff(now, 800'000).error().message, "retainDays is too large");
}

}  // namespace
}  // namespace pos::test
