// The answers of the Android security commands: the device and companion
// application status, the session launch and its clean-up, the companion
// package check, and the popup detections exported by the companion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::phone {

struct AdbDeviceStatus {
  bool adb_present = false;
  std::string adb_path;
  std::string device_serial;
  std::string device_state;
  bool app_installed = false;
  std::optional<std::string> app_version;
  std::string package_id;
};
POS_RECORD(AdbDeviceStatus, "AdbDeviceStatus", field("adb_present", &AdbDeviceStatus::adb_present, required),
           field("adb_path", &AdbDeviceStatus::adb_path, required),
           field("device_serial", &AdbDeviceStatus::device_serial, required),
           field("device_state", &AdbDeviceStatus::device_state, required),
           field("app_installed", &AdbDeviceStatus::app_installed, required),
           field("app_version", &AdbDeviceStatus::app_version, optional),
           field("package_id", &AdbDeviceStatus::package_id, required));

struct AdbLaunchResult {
  bool reverse_ok = false;
  bool launch_ok = false;
  std::string detail;
};
POS_RECORD(AdbLaunchResult, "AdbLaunchResult", field("reverse_ok", &AdbLaunchResult::reverse_ok, required),
           field("launch_ok", &AdbLaunchResult::launch_ok, required), field("detail", &AdbLaunchResult::detail, required));

struct AdbReverseCleanup {
  bool cancelled = false;
  bool reverse_removed = false;
};
POS_RECORD(AdbReverseCleanup, "AdbReverseCleanup", field("cancelled", &AdbReverseCleanup::cancelled, required),
           field("reverse_removed", &AdbReverseCleanup::reverse_removed, required));

struct CompanionApkStatus {
  bool installed = false;
  std::string package_id;
  std::optional<std::string> version_name;
  std::string apk_sha256;
  bool cert_verified = false;
  std::string cert_check_note;
};
POS_RECORD(CompanionApkStatus, "CompanionApkStatus", field("installed", &CompanionApkStatus::installed, required),
           field("package_id", &CompanionApkStatus::package_id, required),
           field("version_name", &CompanionApkStatus::version_name, optional),
           field("apk_sha256", &CompanionApkStatus::apk_sha256, required),
           field("cert_verified", &CompanionApkStatus::cert_verified, required),
           field("cert_check_note", &CompanionApkStatus::cert_check_note, required));

struct PopupRiskContext {
  bool hasOverlayPermission = false;
  bool hasAccessibilityService = false;
  bool hasNotificationListener = false;
  bool isDeviceAdmin = false;
  bool canInstallUnknownApps = false;
  bool batteryOptimizationExempt = false;
  friend bool operator==(const PopupRiskContext&, const PopupRiskContext&) = default;
};
POS_RECORD(PopupRiskContext, "PopupRiskContext",
           field("hasOverlayPermission", &PopupRiskContext::hasOverlayPermission, required),
           field("hasAccessibilityService", &PopupRiskContext::hasAccessibilityService, required),
           field("hasNotificationListener", &PopupRiskContext::hasNotificationListener, required),
           field("isDeviceAdmin", &PopupRiskContext::isDeviceAdmin, required),
           field("canInstallUnknownApps", &PopupRiskContext::canInstallUnknownApps, required),
           field("batteryOptimizationExempt", &PopupRiskContext::batteryOptimizationExempt, required));

struct PopupDetectionExportRecord {
  std::string package_name;
  std::string app_label;
  std::int32_t suspicion_score = 0;
  std::string confidence;
  std::vector<std::string> signal_ids;
  std::int64_t detected_at_ms = 0;
  std::optional<PopupRiskContext> risk_context;
  friend bool operator==(const PopupDetectionExportRecord&, const PopupDetectionExportRecord&) = default;
};
POS_RECORD(PopupDetectionExportRecord, "PopupDetectionExportRecord",
           field("package_name", &PopupDetectionExportRecord::package_name, required),
           field("app_label", &PopupDetectionExportRecord::app_label, required),
           field("suspicion_score", &PopupDetectionExportRecord::suspicion_score, required),
           field("confidence", &PopupDetectionExportRecord::confidence, required),
           field("signal_ids", &PopupDetectionExportRecord::signal_ids, required),
           field("detected_at_ms", &PopupDetectionExportRecord::detected_at_ms, required),
           field("risk_context", &PopupDetectionExportRecord::risk_context, optional));

struct PopupDetectionExport {
  std::string exported_at;
  bool accessibility_enabled = false;
  bool monitoring_enabled = false;
  std::vector<PopupDetectionExportRecord> records;
  friend bool operator==(const PopupDetectionExport&, const PopupDetectionExport&) = default;
};
POS_RECORD(PopupDetectionExport, "PopupDetectionExport",
           field("exported_at", &PopupDetectionExport::exported_at, required),
           field("accessibility_enabled", &PopupDetectionExport::accessibility_enabled, required),
           field("monitoring_enabled", &PopupDetectionExport::monitoring_enabled, required),
           field("records", &PopupDetectionExport::records, required));

struct PopupExportStatus {
  std::string status;
  std::optional<PopupDetectionExport> export_;
  std::string detail;
};
POS_RECORD(PopupExportStatus, "PopupExportStatus", field("status", &PopupExportStatus::status, required),
           field("export", &PopupExportStatus::export_, optional), field("detail", &PopupExportStatus::detail, required));

}  // namespace pos::phone
