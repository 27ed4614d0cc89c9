#include "phone/security/session_launch.hpp"

#include <algorithm>
#include <chrono>
#include <future>

#include "db/value_helpers.hpp"
#include "phone/security/listener.hpp"
#include "phone/security/session_registry.hpp"
#include "phone/tools/android_reader.hpp"
#include "phone/tools/tool_location.hpp"
#include "phone/tools/tool_runner.hpp"

namespace pos::phone {
namespace {

using namespace std::chrono_literals;

constexpr auto kLaunchStepLimit = 30s;

std::string tcp_port(std::uint16_t port) { return "tcp:" + std::to_string(port); }

std::string joined(const std::vector<std::string>& ids) {
  std::string out;
  for (const auto& id : ids) {
    if (!out.empty()) out.push_back(',');
    out += id;
  }
  return out;
}

bool is_package_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

}  // namespace

std::vector<std::string> parse_package_list(std::string_view text) {
  std::vector<std::string> ids;
  for (std::string_view raw : tool_lines(text)) {
    const std::string_view line = db::trim_unicode(raw);
    if (line.find('.') == std::string_view::npos) continue;
    if (!std::all_of(line.begin(), line.end(), is_package_char)) continue;
    ids.emplace_back(line);
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

std::vector<std::string> query_appops_allowed(std::string_view serial, std::string_view app_op) {
  auto out = run_adb_with_timeout(adb_device_args(serial, {"shell", "appops", "query-op", std::string(app_op), "allow"}),
                                  kLaunchStepLimit);
  if (!out) return {};
  return parse_package_list(*out);
}

std::vector<std::string> launch_extras(std::string_view token, std::uint16_t port, std::string_view serial,
                                       std::string_view overlay_packages, std::string_view installer_packages,
                                       bool open_popup_detection) {
  return {"--es", "session_token", std::string(token),
          "--es", "report_host", "127.0.0.1",
          "--ei", "report_port", std::to_string(port),
          "--es", "device_serial", std::string(serial),
          "--es", "observed_overlay_packages", std::string(overlay_packages),
          "--es", "observed_unknown_source_installers", std::string(installer_packages),
          "--ez", "open_popup_detection", open_popup_detection ? "true" : "false"};
}

Result<AdbLaunchResult> launch_security_session(std::string_view serial_in, std::string_view token_in,
                                                std::uint16_t port, bool open_popup_detection) {
  const std::string serial(db::trim_unicode(serial_in));
  const std::string token(db::trim_unicode(token_in));
  if (serial.empty()) return fail("serial is required");
  if (token.size() < kMinSessionTokenBytes) return fail("token must be at least 32 characters");
  if (port == 0) return fail("port must be non-zero");
  if (!is_adb_available()) return fail("ADB is not available");

  // The session is known (and its token fresh) before the phone can post.
  report_sessions().prepare_launch(session_key(serial, port));

  AdbLaunchResult result;
  auto reverse = run_adb_with_timeout(adb_device_args(serial, {"reverse", tcp_port(port), tcp_port(port)}),
                                      kLaunchStepLimit);
  result.reverse_ok = reverse.has_value();

  auto overlay = std::async(std::launch::async, [&] { return query_appops_allowed(serial, "SYSTEM_ALERT_WINDOW"); });
  const auto installers = query_appops_allowed(serial, "REQUEST_INSTALL_PACKAGES");
  const auto overlays = overlay.get();

  std::vector<std::string> args = {"shell", "am", "start", "-n", std::string(kCompanionPackageId) + "/.MainActivity"};
  for (auto& extra : launch_extras(token, port, serial, joined(overlays), joined(installers), open_popup_detection)) {
    args.push_back(std::move(extra));
  }
  auto started = run_adb_with_timeout(adb_device_args(serial, std::move(args)), kLaunchStepLimit);
  result.launch_ok = started.has_value();
  if (!reverse) {
    result.detail = "adb reverse failed: " + reverse.error().message;
  } else if (!started) {
    result.detail = "am start failed: " + started.error().message;
  } else {
    result.detail = *started;
  }
  return result;
}

AdbReverseCleanup cancel_security_session(std::string_view serial_in, std::uint16_t port) {
  const std::string serial(db::trim_unicode(serial_in));
  AdbReverseCleanup cleanup;
  cleanup.cancelled = report_sessions().cancel(session_key(serial, port));
  if (!is_adb_available()) return cleanup;
  if (run_adb(adb_device_args(serial, {"reverse", "--remove", tcp_port(port)}))) {
    cleanup.reverse_removed = true;
  } else {
    cleanup.reverse_removed = run_adb(adb_device_args(serial, {"reverse", "--remove-all"})).has_value();
  }
  return cleanup;
}

}  // namespace pos::phone
