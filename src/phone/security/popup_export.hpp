// The companion application's popup detections, fetched on demand: it is
// asked by a broadcast to export them into its cache folder on the phone, the
// status file is polled until the export is ready, the export is read, both
// files are removed and the parsed export is answered with a status.
#pragma once

#include <chrono>
#include <string_view>

#include "base/result.hpp"
#include "phone/tools/device_tool_records.hpp"

namespace pos::phone {

inline constexpr std::string_view kPopupExportDir = "/sdcard/Android/data/com.brantel.security/cache";
inline constexpr int kPopupStatusPolls = 20;
inline constexpr std::chrono::milliseconds kPopupPollPause{150};

// The export from the file's whole text (object or array form).
Result<PopupDetectionExport> read_popup_detection_export(std::string_view text);

// Failures: "serial is required", "ADB is not available", "failed to read
// popup export: …", "invalid popup export JSON: …".
Result<PopupExportStatus> fetch_popup_detections(std::string_view serial);

}  // namespace pos::phone
