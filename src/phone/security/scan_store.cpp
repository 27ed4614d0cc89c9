#include "phone/security/scan_store.hpp"

#include <algorithm>

#include <date/date.h>

#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::phone {
namespace {

constexpr const char* kScanColumns =
    "SELECT id, phone_registration_id, device_serial, report_id, rules_version, app_version, summary_json, "
    "findings_json, consent_json, limitations_json, online_checks_json, created_at, operator_user_id "
    "FROM android_security_scans ";

std::string scan_query(std::string_view tail) { return std::string(kScanColumns) + std::string(tail); }

Result<AndroidSecurityScan> read_android_security_scan_row(const db::Row& row) {
  AndroidSecurityScan scan;
  scan.id = TRY(row.get_int64(0));
  scan.phone_registration_id = TRY(row.get_optional_int64(1));
  scan.device_serial = TRY(row.get_text(2));
  scan.report_id = TRY(row.get_text(3));
  scan.rules_version = TRY(row.get_text(4));
  scan.app_version = TRY(row.get_text(5));
  scan.summary_json = TRY(row.get_text(6));
  scan.findings_json = TRY(row.get_text(7));
  scan.consent_json = TRY(row.get_text(8));
  scan.limitations_json = TRY(row.get_text(9));
  scan.online_checks_json = TRY(row.get_text(10));
  scan.created_at = TRY(row.get_text(11));
  scan.operator_user_id = TRY(row.get_optional_int64(12));
  return scan;
}

// The audit row's detail: "{}" unless the caller named an action or a
// detail of its own, which are kept as a note.
std::string audit_detail(const AndroidSecurityScanInput& input) {
  if (!input.audit_action && !input.audit_detail_json) return "{}";
  json::Object note;
  if (input.audit_action) note.set("caller_action", json::Value(*input.audit_action));
  if (input.audit_detail_json) note.set("caller_detail", json::Value(*input.audit_detail_json));
  return json::json_value_to_text(json::Value(std::move(note)));
}

}  // namespace

Result<std::int64_t> save_android_security_scan(db::Database& db, const AndroidSecurityScanInput& input,
                                                std::int64_t operator_id) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  auto optional_id = [](const std::optional<std::int64_t>& id) -> db::Param {
    if (id) return db::Param(*id);
    return db::Param(nullptr);
  };
  TRY(db::conn_execute(*guard,
                       "INSERT INTO android_security_scans ( phone_registration_id, device_serial, report_id, "
                       "rules_version, app_version, summary_json, findings_json, consent_json, limitations_json, "
                       "online_checks_json, operator_user_id ) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                       {optional_id(input.phone_registration_id), input.device_serial, input.report_id,
                        input.rules_version, input.app_version, input.summary_json, input.findings_json,
                        input.consent_json, input.limitations_json, input.online_checks_json, operator_id}));
  const std::int64_t id = db::last_insert_rowid(*guard);
  TRY(db::conn_execute(*guard, "INSERT INTO android_security_audit (scan_id, action, detail_json) VALUES (?1, ?2, ?3)",
                       {id, std::string("scan_saved"), audit_detail(input)}));
  TRY(tx.commit());
  return id;
}

Result<std::optional<AndroidSecurityScan>> get_android_security_scan(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard, scan_query("WHERE id = ?1"), {id}, read_android_security_scan_row);
}

Result<std::vector<AndroidSecurityScan>> list_android_security_scans(db::Database& db, std::int64_t limit) {
  const std::int64_t clamped = std::clamp<std::int64_t>(limit, 1, kMaxScanListLimit);
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, scan_query("ORDER BY created_at DESC, id DESC LIMIT ?1"), {clamped},
                        read_android_security_scan_row);
}

Result<std::string> scan_purge_cutoff(std::chrono::system_clock::time_point now, std::int64_t retain_days) {
  using namespace std::chrono;
  const std::int64_t days = std::max<std::int64_t>(retain_days, 1);
  const auto today = floor<seconds>(now);
  // The earliest instant the stored "YYYY-MM-DD HH:MM:SS" form can hold.
  const sys_seconds earliest = date::sys_days(date::year(0) / 1 / 1);
  const std::int64_t room_days = duration_cast<seconds>(today - earliest).count() / 86'400;
  if (days > room_days) return fail("retainDays is too large");
  return date::format("%Y-%m-%d %H:%M:%S", today - seconds(days * 86'400));
}

Result<std::int64_t> purge_android_security_scans(db::Database& db, std::chrono::system_clock::time_point now,
                                                  std::int64_t retain_days) {
  const std::string cutoff = TRY(scan_purge_cutoff(now, retain_days));
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  TRY(db::conn_execute(*guard,
                       "DELETE FROM android_security_audit WHERE scan_id IN ( SELECT id FROM android_security_scans "
                       "WHERE created_at < ?1 ) OR (scan_id IS NULL AND created_at < ?1)",
                       {cutoff}));
  const std::int64_t deleted =
      TRY(db::conn_execute(*guard, "DELETE FROM android_security_scans WHERE created_at < ?1", {cutoff}));
  TRY(tx.commit());
  return deleted;
}

}  // namespace pos::phone
