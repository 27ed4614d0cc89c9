#include "phone/security/popup_export.hpp"

#include <chrono>
#include <string>
#include <thread>

#include "db/value_helpers.hpp"
#include "phone/tools/android_reader.hpp"
#include "phone/tools/tool_location.hpp"
#include "phone/tools/tool_runner.hpp"

namespace pos::phone {
namespace {

using namespace std::chrono_literals;

constexpr auto kPopupStepLimit = 30s;

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

PopupExportStatus status_only(std::string status, std::string detail) {
  return PopupExportStatus{std::move(status), std::nullopt, std::move(detail)};
}

}  // namespace

Result<PopupDetectionExport> read_popup_detection_export(std::string_view text) {
  return json::from_text<PopupDetectionExport>(text);
}

Result<PopupExportStatus> fetch_popup_detections(std::string_view serial_in) {
  const std::string serial(db::trim_unicode(serial_in));
  if (serial.empty()) return fail("serial is required");
  if (!is_adb_available()) return fail("ADB is not available");
  // A failed run counts as empty output.
  auto adb = [&](std::vector<std::string> args) {
    return run_adb_with_timeout(adb_device_args(serial, std::move(args)), kPopupStepLimit);
  };
  auto adb_text = [&](std::vector<std::string> args) { return adb(std::move(args)).value_or(std::string()); };

  const std::string package(kCompanionPackageId);
  if (!adb_text({"shell", "pm", "path", package}).starts_with("package:")) {
    return status_only("companion_required", "Install Brantel Security on the phone first");
  }
  const std::string broadcast =
      adb_text({"shell", "am", "broadcast", "-a", package + ".EXPORT_POPUP_DETECTIONS", "-n",
                package + "/.popup.PopupDetectionExportReceiver"});
  if (contains(broadcast, "does not exist") || contains(broadcast, "unable to resolve") ||
      contains(broadcast, "Unknown receiver")) {
    return status_only("companion_update_required", "Update the companion app to a build with popup export support");
  }

  const std::string status_path = std::string(kPopupExportDir) + "/popup_detections.status";
  const std::string export_path = std::string(kPopupExportDir) + "/popup_detections.json";
  std::string status;
  for (int poll = 0; poll < kPopupStatusPolls; ++poll) {
    status = adb_text({"shell", "cat", status_path});
    if (!status.empty() && status != "working" && !contains(status, "No such file")) break;
    std::this_thread::sleep_for(kPopupPollPause);
  }

  if (status.size() >= 6 && status.starts_with("ready:")) {
    auto text = adb({"shell", "cat", export_path});
    if (!text) return fail("failed to read popup export: " + text.error().message);
    (void)adb({"shell", "rm", "-f", export_path, status_path});
    auto parsed = read_popup_detection_export(*text);
    if (!parsed) return fail("invalid popup export JSON: " + parsed.error().message);
    const std::string detail = std::to_string(parsed->records.size()) + " package(s)";
    return PopupExportStatus{"ok", std::move(*parsed), detail};
  }
  if (status == "failed") return status_only("export_failed", "failed");
  return status_only("companion_update_required", status.empty() ? "No popup export status from phone" : status);
}

}  // namespace pos::phone
