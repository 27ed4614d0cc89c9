#include <gtest/gtest.h>

#include <string>

#include "phone/security/popup_export.hpp"
#include "phone_security/security_scan_fixture.hpp"

namespace pos::phone {
namespace {

const std::string kExport = R"({"exported_at":"2026-03-01T10:00:00Z","accessibility_enabled":true,"monitoring_enabled":false,
  "unknown":{"x":1},
  "records":[
   {"package_name":"com.ads.a","app_label":"A","suspicion_score":-1,"confidence":"high","signal_ids":["overlay"],"detected_at_ms":1772359200250},
   {"package_name":"com.ads.b","app_label":"B","suspicion_score":2147483647,"confidence":"low","signal_ids":[],"detected_at_ms":0,"risk_context":null,"extra":true}]})";

// A phone whose companion answers: the package check, the broadcast, the
// status file read back line by line from `statuses` (the last one repeats),
// the export file and the removal.
struct Phone {
  std::string package = "package:/data/app/com.brantel.security-1/base.apk";
  std::string broadcast = "Broadcast completed: result=0";
  std::string statuses = "working\nready:2026";
  std::string export_text = kExport;
  bool export_readable = true;
};

std::string fetch(test::OnlyFakeTools& tools, const Phone& phone) {
  const auto state = tools.root() / "polls";
  tools.add("adb", test::FakeTools::log_args() + R"(
case "$*" in
  version) echo ok;;
  *"pm path"*) echo ')" + phone.package + R"(';;
  *"am broadcast"*) echo ')" + phone.broadcast + R"(';;
  *"cat "*status) n=$(cat ')" + state.string() + R"(' 2>/dev/null || echo 0); n=$((n+1)); echo $n > ')" + state.string() + R"(';
    printf '%s\n' ')" + phone.statuses + R"(' | sed -n "${n}p;\$p" | head -1;;
  *"cat "*json) )" + (phone.export_readable ? "cat <<'OUT'\n" + phone.export_text + "\nOUT\n" : std::string("echo 'cat: No such file' >&2; exit 1")) + R"(;;
esac)");
  auto status = fetch_popup_detections(" P1 ");
  return status ? json::to_text(*status) : "ERR: " + status.error().message;
}

std::size_t removals(const test::FakeTools& tools) {
  std::size_t n = 0;
  for (const auto& call : tools.calls("adb")) n += call.size() > 3 && call[3] == "rm";
  return n;
}

TEST(PopupExport, ReadyExportIsReadRemovedAndAnswered) {
  test::OnlyFakeTools tools;
  EXPECT_EQ(fetch(tools, Phone{}),
            R"({"status":"ok","export":{"exported_at":"2026-03-01T10:00:00Z","accessibility_enabled":true,)"
            R"("monitoring_enabled":false,"records":[{"package_name":"com.ads.a","app_label":"A","suspicion_score":-1,)"
            R"("confidence":"high","signal_ids":["overlay"],"detected_at_ms":1772359200250,"risk_context":null},)"
            R"({"package_name":"com.ads.b","app_label":"B","suspicion_score":2147483647,"confidence":"low",)"
            R"x("signal_ids":[],"detected_at_ms":0,"risk_context":null}]},"detail":"2 package(s)"})x");
  EXPECT_EQ(tools.calls("adb").back(),
            (std::vector<std::string>{"-s", "P1", "shell", "rm", "-f",
                                      "/sdcard/Android/data/com.brantel.security/cache/popup_detections.json",
                                      "/sdcard/Android/data/com.brantel.security/cache/popup_detections.status"}));
}

TEST(PopupExport, StatusesAndFailures) {
  struct Case {
    const char* what;
    Phone phone;
    std::string answer;
    bool removed;
  };
  auto with = [](auto change) {
    Phone p;
    change(p);
    return p;
  };
  const std::string update = "Update the companion app to a build with popup export support";
  const Case cases[] = {
      {"not installed", with([](Phone& p) { p.package = ""; }),
       R"({"status":"companion_required","export":null,"detail":"Install Brantel Security on the phone first"})", false},
      {"old companion", with([](Phone& p) { p.broadcast = "Error: Unknown receiver here"; }),
       R"({"status":"companion_update_required","export":null,"detail":")" + update + "\"}", false},
      {"exactly ready:", with([](Phone& p) { p.statuses = "ready:"; }), R"x("detail":"2 package(s)")x", true},
      {"export failed", with([](Phone& p) { p.statuses = "working\nfailed"; }),
       R"({"status":"export_failed","export":null,"detail":"failed"})", false},
      {"failed with a reason", with([](Phone& p) { p.statuses = "failed: disk full"; }),
       R"({"status":"companion_update_required","export":null,"detail":"failed: disk full"})", false},
      {"never ready", with([](Phone& p) { p.statuses = "working"; }),
       R"({"status":"companion_update_required","export":null,"detail":"working"})", false},
      {"no status at all", with([](Phone& p) { p.statuses = ""; }),
       R"({"status":"companion_update_required","export":null,"detail":"No popup export status from phone"})", false},
      {"export without records", with([](Phone& p) { p.export_text = R"({"exported_at":"x","accessibility_enabled":true,"monitoring_enabled":true})"; }),
       "ERR: invalid popup export JSON: missing field `records`", true},
      {"risk context lacking a flag", with([](Phone& p) {
         p.export_text = R"({"exported_at":"x","accessibility_enabled":true,"monitoring_enabled":true,"records":[{"package_name":"a","app_label":"A","suspicion_score":1,"confidence":"c","signal_ids":[],"detected_at_ms":1,"risk_context":{"hasOverlayPermission":true,"hasAccessibilityService":true,"hasNotificationListener":true,"canInstallUnknownApps":true,"batteryOptimizationExempt":true}}]})";
       }),
       "ERR: invalid popup export JSON: missing field `isDeviceAdmin`", true},
      {"unreadable export", with([](Phone& p) { p.export_readable = false; }),
       "ERR: failed to read popup export: cat: No such file", false},
  };
  for (const auto& c : cases) {
    test::OnlyFakeTools tools;
    const std::string answer = fetch(tools, c.phone);
    if (c.answer.starts_with("{") || c.answer.starts_with("ERR: failed")) {
      EXPECT_EQ(answer, c.answer) << c.what;
    } else {
      EXPECT_TRUE(answer.find(c.answer) != std::string::npos) << c.what << ": " << answer;
    }
    EXPECT_EQ(removals(tools), c.removed ? 1u : 0u) << c.what;
  }
}

TEST(PopupExport, RecordReadingRefusesWhatTheCompanionMustNotSend) {
  const std::string head = R"({"exported_at":"x","accessibility_enabled":true,"monitoring_enabled":true,"records":[)";
  const std::string record = R"("package_name":"a","app_label":"A","confidence":"c","signal_ids":[],"detected_at_ms":1)";
  const std::pair<std::string, std::string> cases[] = {
      {"{" + record + R"(,"suspicion_score":2147483648})", "invalid value: integer `2147483648`"},
      {"{" + record + R"(,"suspicion_score":0.5})", "invalid type: floating point `0.5`"},
      {R"({"package_name":"a","app_label":"A","suspicion_score":1,"confidence":"c","detected_at_ms":1})",
       "missing field `signal_ids`"},
      {R"(["a","A",1,"c",[],1])", "invalid length 6, expected struct PopupDetectionExportRecord with 7 elements"},
      {"{" + record + R"(,"suspicion_score":1,"risk_context":{"hasOverlayPermission":1}})",
       "invalid type: integer `1`, expected a boolean"},
  };
  for (const auto& [element, error] : cases) {
    auto read = read_popup_detection_export(head + element + "]}");
    ASSERT_FALSE(read) << element;
    EXPECT_TRUE(read.error().message.starts_with(error)) << read.error().message;
  }
  auto empty = read_popup_detection_export(head + "]}");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->records.empty());
}

TEST(PopupExport, RefusesBlankSerialAndMissingAdb) {
  test::OnlyFakeTools tools;
  EXPECT_EQ(fetch_popup_detections("  ").error().message, "serial is required");
  EXPECT_EQ(fetch_popup_detections("P1").error().message, "ADB is not available");
}

}  // namespace
}  // namespace pos::phone
