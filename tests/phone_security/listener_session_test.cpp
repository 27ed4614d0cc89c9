#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "phone/security/session_launch.hpp"
#include "phone/security/session_registry.hpp"
#include "phone_security/security_scan_fixture.hpp"

namespace pos::phone {
namespace {

using test::kSessionToken;

// One write per call, so two adb runs at once never mix their lines.
const std::string kLogOnce = R"(printf '%s\n' "$@" -- >> "$LOG")";

std::string fake_adb(bool reverse_fails) {
  return kLogOnce + R"(
case "$*" in
  version) echo "Android Debug Bridge version 1.0.41";;
  *"reverse tcp:"*) )" + (reverse_fails ? std::string(R"(echo "error: device offline" >&2; exit 1)") : "true") + R"(;;
  *"query-op SYSTEM_ALERT_WINDOW"*) printf 'com.b.app\ncom.a.app\nNo operations.\ncom.a.app\nbad line.x y\nnodot\n  org.x_y-z.app \n';;
  *"query-op REQUEST_INSTALL_PACKAGES"*) echo "Error: unknown operation" >&2; exit 1;;
  *"am start"*) echo "Starting: Intent { cmp=com.brantel.security/.MainActivity }";;
  *"reverse --remove tcp:"*) echo "error: listener 'tcp:47000' not found" >&2; exit 1;;
  *"reverse --remove-all"*) true;;
esac)";
}

std::vector<std::string> call_starting(const std::vector<std::vector<std::string>>& calls, std::size_t at,
                                       const std::string& word) {
  for (const auto& call : calls) {
    if (call.size() > at && call[at] == word) return call;
  }
  return {};
}

TEST(SecuritySession, LaunchPassesTheSessionToTheCompanionAndFreshensTheRegistry) {
  test::OnlyFakeTools tools;
  tools.add("adb", fake_adb(true));
  const std::string key = session_key("PHONE7", 47000);
  ASSERT_FALSE(report_sessions().contains(key));

  auto launched = launch_security_session("  PHONE7 ", "  " + kSessionToken + " ", 47000, true);
  ASSERT_TRUE(launched) << launched.error().message;
  EXPECT_EQ(json::to_text(*launched),
            R"({"reverse_ok":false,"launch_ok":true,"detail":"adb reverse failed: error: device offline"})");
  EXPECT_EQ(report_sessions().token_used(key), false);

  const auto start = call_starting(tools.calls("adb"), 3, "am");
  const std::vector<std::string> expected = {
      "-s", "PHONE7", "shell", "am", "start", "-n", "com.brantel.security/.MainActivity",
      "--es", "session_token", kSessionToken, "--es", "report_host", "127.0.0.1", "--ei", "report_port", "47000",
      "--es", "device_serial", "PHONE7", "--es", "observed_overlay_packages", "com.a.app,com.b.app,org.x_y-z.app",
      "--es", "observed_unknown_source_installers", "", "--ez", "open_popup_detection", "true"};
  EXPECT_EQ(start, expected);

  // The cancel forgets the session; the single removal fails, so all go.
  auto cleanup = cancel_security_session("PHONE7", 47000);
  EXPECT_EQ(json::to_text(cleanup), R"({"cancelled":true,"reverse_removed":true})");
  EXPECT_FALSE(report_sessions().contains(key));
  const auto calls = tools.calls("adb");
  EXPECT_EQ(calls.back(), (std::vector<std::string>{"-s", "PHONE7", "reverse", "--remove-all"}));
  // A second cancel finds no session but still tries the removal.
  EXPECT_FALSE(cancel_security_session("PHONE7", 47000).cancelled);
  EXPECT_EQ(tools.calls("adb").size(), calls.size() + 3);  // version probe and both removals
}

TEST(SecuritySession, LaunchRefusesBeforeAnyAdbCall) {
  test::OnlyFakeTools tools;
  struct Case {
    std::string serial;
    std::string token;
    std::uint16_t port;
    std::string error;
  };
  const Case cases[] = {
      {"  ", kSessionToken, 1, "serial is required"},
      {"S", std::string(31, 'a') + "   ", 1, "token must be at least 32 characters"},
      {"S", kSessionToken, 0, "port must be non-zero"},
      {"S", kSessionToken, 65535, "ADB is not available"},
  };
  for (const auto& c : cases) {
    auto launched = launch_security_session(c.serial, c.token, c.port, false);
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error().message, c.error);
  }
  EXPECT_FALSE(report_sessions().contains(session_key("S", 65535)));
  // With no adb the cancel still forgets the session and removes nothing.
  report_sessions().prepare_launch(session_key("S", 65535));
  EXPECT_EQ(json::to_text(cancel_security_session("S", 65535)), R"({"cancelled":true,"reverse_removed":false})");
}

TEST(SecuritySession, PackageListsKeepDottedIdsSortedOnce) {
  EXPECT_EQ(parse_package_list("com.b\r\ncom.a\ncom.b\nPackage: x\nnodot\n\n a.b-c_d \ncom.x y\n"),
            (std::vector<std::string>{"a.b-c_d", "com.a", "com.b"}));
  EXPECT_TRUE(parse_package_list("").empty());
}

}  // namespace
}  // namespace pos::phone
