#include <gtest/gtest.h>

#include <future>
#include <string>

#include "phone_security/security_scan_fixture.hpp"

namespace pos::test {
namespace {

class SecurityCommands : public SecurityCommandsTest {
 protected:
  OnlyFakeTools tools_;
};

TEST_F(SecurityCommands, TheListenerAnswersTheReportAsOneJsonString) {
  sign_in("tina", "technician");
  const auto port = free_loopback_port();
  auto answer = std::async(std::launch::async, [&] {
    return call_text("android_security_start_report_listener",
                     R"({"serial":"SER1","token":")" + kSessionToken + R"(","port":)" + std::to_string(port) +
                         R"(,"timeoutMs":5000})");
  });
  RawClient phone(port);
  ASSERT_TRUE(phone.connected());
  phone.send(report_post(R"({"schema_version":2,"token":")" + kSessionToken +
                             R"(","device_serial":"SER1","report":{"report_id":"r","generated_at":"g","app_version":"a",)"
                             R"("rules_version":"v","device":null,"consent":null,"summary":null,"findings":[],)"
                             R"("limitations":null,"online_checks":null}})",
                         kSessionToken));
  EXPECT_TRUE(phone.read_all().ends_with(R"({"ok":true})"));
  EXPECT_EQ(answer.get(),
            R"("{\"device_serial\":\"SER1\",\"report\":{\"app_version\":\"a\",\"consent\":null,\"device\":null,)"
            R"(\"findings\":[],\"generated_at\":\"g\",\"limitations\":null,\"online_checks\":null,\"report_id\":\"r\",)"
            R"(\"rules_version\":\"v\",\"summary\":null},\"schema_version\":2,\"token\":\")" +
                kSessionToken + R"(\"}")");
}

TEST_F(SecurityCommands, EveryCommandNeedsTheAreaPermission) {
  const std::pair<const char*, const char*> calls[] = {
      {"android_security_start_report_listener", R"({"serial":"S","token":"t","port":1,"timeoutMs":0})"},
      {"android_security_install", R"({"serial":"S"})"},
      {"android_security_status", R"({"serial":"S"})"},
      {"android_security_uninstall", R"({"serial":"S"})"},
      {"android_security_uninstall_package", R"({"serial":"S","packageName":"a.b"})"},
      {"android_security_launch_session", R"({"serial":"S","token":"t","port":1})"},
      {"android_security_cancel_session", R"({"serial":"S","port":1})"},
      {"android_security_get_scan", R"({"id":1})"},
      {"android_security_list_scans", "{}"},
      {"android_security_fetch_popup_detections", R"({"serial":"S"})"},
  };
  sign_in("carl", "cashier");
  for (const auto& [name, body] : calls) {
    EXPECT_TRUE(call_text(name, body).starts_with("ERR: ")) << name;
  }
  EXPECT_EQ(denied_rows(), static_cast<std::int64_t>(std::size(calls)));
  sign_in("tina", "technician");
  EXPECT_EQ(call_text("android_security_status", R"({"serial":" S "})"),
            R"({"adb_present":false,"adb_path":"adb","device_serial":"S","device_state":"adb_missing",)"
            R"("app_installed":false,"app_version":null,"package_id":"com.brantel.security"})");
  EXPECT_EQ(call_text("android_security_launch_session", R"({"serial":"S","token":"t","port":70000})").substr(0, 18),
            "ERR: invalid args ");
}

}  // namespace
}  // namespace pos::test
