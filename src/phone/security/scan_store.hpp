// The saved Android security scans: one row per saved report with one audit
// row per save, read back by id or newest first, and purged by age. The
// report's parts arrive as JSON texts and are kept and answered as texts.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/json.hpp"

namespace pos::phone {

struct AndroidSecurityScanInput {
  std::optional<std::int64_t> phone_registration_id;
  std::string device_serial;
  std::string report_id;
  std::string rules_version;
  std::string app_version;
  std::string summary_json;
  std::string findings_json;
  std::string consent_json;
  std::string limitations_json;
  std::string online_checks_json;
  std::optional<std::int64_t> operator_user_id;
  std::optional<std::string> audit_action;
  std::optional<std::string> audit_detail_json;
};
POS_RECORD(AndroidSecurityScanInput, "AndroidSecurityScanInput",
           field("phone_registration_id", &AndroidSecurityScanInput::phone_registration_id, optional),
           field("device_serial", &AndroidSecurityScanInput::device_serial, required),
           field("report_id", &AndroidSecurityScanInput::report_id, required),
           field("rules_version", &AndroidSecurityScanInput::rules_version, required),
           field("app_version", &AndroidSecurityScanInput::app_version, required),
           field("summary_json", &AndroidSecurityScanInput::summary_json, required),
           field("findings_json", &AndroidSecurityScanInput::findings_json, required),
           field("consent_json", &AndroidSecurityScanInput::consent_json, required),
           field("limitations_json", &AndroidSecurityScanInput::limitations_json, required),
           field("online_checks_json", &AndroidSecurityScanInput::online_checks_json, required),
           field("operator_user_id", &AndroidSecurityScanInput::operator_user_id, optional),
           // The last two may be left off the end of the array form.
           field("audit_action", &AndroidSecurityScanInput::audit_action, default_value),
           field("audit_detail_json", &AndroidSecurityScanInput::audit_detail_json, default_value));

struct AndroidSecurityScan {
  std::int64_t id = 0;
  std::optional<std::int64_t> phone_registration_id;
  std::string device_serial;
  std::string report_id;
  std::string rules_version;
  std::string app_version;
  std::string summary_json;
  std::string findings_json;
  std::string consent_json;
  std::string limitations_json;
  std::string online_checks_json;
  std::string created_at;
  std::optional<std::int64_t> operator_user_id;
};
POS_RECORD(AndroidSecurityScan, "AndroidSecurityScan", field("id", &AndroidSecurityScan::id, required),
           field("phone_registration_id", &AndroidSecurityScan::phone_registration_id, optional),
           field("device_serial", &AndroidSecurityScan::device_serial, required),
           field("report_id", &AndroidSecurityScan::report_id, required),
           field("rules_version", &AndroidSecurityScan::rules_version, required),
           field("app_version", &AndroidSecurityScan::app_version, required),
           field("summary_json", &AndroidSecurityScan::summary_json, required),
           field("findings_json", &AndroidSecurityScan::findings_json, required),
           field("consent_json", &AndroidSecurityScan::consent_json, required),
           field("limitations_json", &AndroidSecurityScan::limitations_json, required),
           field("online_checks_json", &AndroidSecurityScan::online_checks_json, required),
           field("created_at", &AndroidSecurityScan::created_at, required),
           field("operator_user_id", &AndroidSecurityScan::operator_user_id, optional));

inline constexpr std::int64_t kDefaultScanListLimit = 50;
inline constexpr std::int64_t kMaxScanListLimit = 500;

// Saves the scan with `operator_id` (the signed-in user) as its operator and
// one audit row "scan_saved"; the caller's own audit action and detail are
// kept inside that row's detail. Both rows or neither. Answers the new id.
Result<std::int64_t> save_android_security_scan(db::Database& db, const AndroidSecurityScanInput& input,
                                                std::int64_t operator_id);
Result<std::optional<AndroidSecurityScan>> get_android_security_scan(db::Database& db, std::int64_t id);
// Newest first; the limit is held to 1..500.
Result<std::vector<AndroidSecurityScan>> list_android_security_scans(db::Database& db, std::int64_t limit);

// "YYYY-MM-DD HH:MM:SS" (UTC) of `now` less `retain_days` days (at least
// one), or "retainDays is too large" when that lies before year 0.
Result<std::string> scan_purge_cutoff(std::chrono::system_clock::time_point now, std::int64_t retain_days);
// Deletes the scans saved before the cutoff, their audit rows and the older
// audit rows of no scan, together; answers the number of scans deleted.
Result<std::int64_t> purge_android_security_scans(db::Database& db, std::chrono::system_clock::time_point now,
                                                  std::int64_t retain_days);

}  // namespace pos::phone
