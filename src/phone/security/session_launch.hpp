// A security scan session on the phone: the launch maps the report port back
// to the PC, gathers the packages holding two risky app-ops and starts the
// companion with the session's parameters; the cancel ends the session's
// listener, forgets the session and removes the port mapping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "phone/tools/device_tool_records.hpp"

namespace pos::phone {

// The package ids of an app-op query's output: lines of letters, digits,
// '.', '_' and '-' holding a '.', sorted, each once.
std::vector<std::string> parse_package_list(std::string_view text);

// The packages allowed `app_op`; empty on any failure.
std::vector<std::string> query_appops_allowed(std::string_view serial, std::string_view app_op);

// The 21 extra arguments given to the companion's main activity, in order.
std::vector<std::string> launch_extras(std::string_view token, std::uint16_t port, std::string_view serial,
                                       std::string_view overlay_packages, std::string_view installer_packages,
                                       bool open_popup_detection);

Result<AdbLaunchResult> launch_security_session(std::string_view serial, std::string_view token, std::uint16_t port,
                                                bool open_popup_detection);
AdbReverseCleanup cancel_security_session(std::string_view serial, std::uint16_t port);

}  // namespace pos::phone
