// What the window is told after asking the update service for a newer
// signed package. The updater itself belongs to the window shell; this is
// only the answer it hands back.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/json.hpp"

namespace pos::app {

// One offered package.
struct UpdateInfo {
  std::string current_version;
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> notes;

  friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;
};
POS_RECORD(UpdateInfo, "UpdateInfo",
           field("currentVersion", &UpdateInfo::current_version, required),
           field("version", &UpdateInfo::version, required),
           field("date", &UpdateInfo::date, optional),
           field("notes", &UpdateInfo::notes, optional));

// Compact text, keys in the order above; an absent date or notes is null.
std::string serialize_update_info(const UpdateInfo& info);

// The publication time as the window shows it: the wall-clock time at
// `utc_offset`, as "2024-03-05 7:04:09.5 +01:00:00" (hour without a leading
// zero, fraction without trailing zeros but at least one digit).
std::string update_date_text(std::chrono::sys_time<std::chrono::nanoseconds> published,
                             std::chrono::seconds utc_offset);

// The answer text of a finished check: "null" when nothing newer is offered,
// else the package's object.
std::string update_check_answer_text(const std::optional<UpdateInfo>& offered);

// The two failures of a check: the updater could not be set up from the
// window-shell configuration, or the service could not be reached or read.
Error updater_setup_failure(std::string_view updater_error);
Error update_service_failure(std::string_view updater_error);

}  // namespace pos::app
