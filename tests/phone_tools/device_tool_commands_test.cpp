// The tool commands through the dispatcher, the records they and the
// security commands answer, and slow device reads that never hold up the
// other commands.
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "commands/commands_test_support.hpp"
#include "fake_tools.hpp"
#include "phone/device_reader_commands.hpp"
#include "phone/tools/device_tool_records.hpp"
#include "phone/tools/phone_tool_commands.hpp"
#include "phone/tools/system_device_reader.hpp"

namespace pos::test {
namespace {

using namespace std::chrono_literals;

class DeviceToolCommandsTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    phone::register_phone_tool_commands(table);
    phone::register_device_reader_commands(table, phone::system_device_reader());
    start(std::move(table), 2);
  }
  FakeTools tools_;
};

TEST_F(DeviceToolCommandsTest, StatusAndDevicesNeedNoSessionInstallsNeedAnAdministrator) {
  const std::string full_path = std::getenv("PATH");
  ::setenv("PATH", (tools_.root() / "bin").c_str(), 1);
  const auto status = call_text("get_driver_status");
  ::setenv("PATH", full_path.c_str(), 1);
  EXPECT_NE(status.find(R"J("adb":{"name":"Android Debug Bridge (ADB)","installed":false,"install_path":")J"),
            std::string::npos)
      << status;
  EXPECT_EQ(call_text("get_connected_devices"), "[]");
  services_.connected_devices->add("Scanner 1");
  EXPECT_EQ(call_text("get_connected_devices"), R"(["Scanner 1"])");

  EXPECT_EQ(call_text("install_adb_drivers"), "ERR: Authentication required");
  sign_in("Karim", "manager");
  EXPECT_EQ(call_text("install_adb_drivers"), "ERR: Administrator access required");
  sign_in("Owner", "admin");
  EXPECT_EQ(call_text("install_adb_drivers"),
            "ERR: No verified download source is configured; install the Debian package adb");
  exec("INSERT INTO settings (key, value) VALUES ('phone_tools_idevice_sources', 'not a list')");
  EXPECT_EQ(call_text("install_idevice_drivers"),
            "ERR: No verified download source is configured; install the Debian package libimobiledevice-utils");
}

TEST_F(DeviceToolCommandsTest, SlowReadsLeaveTheCommandWorkersFree) {
  tools_.add("adb", "if [ \"$3\" = get-state ]; then sleep 2; echo device; else exit 1; fi");
  sign_in("Owner", "admin");
  std::vector<std::future<std::string>> reads;
  for (int i = 0; i < 3; ++i)  // one more than the dispatcher's two workers
    reads.push_back(std::async(std::launch::async, [this] {
      return call_text("phone_register_read_android", R"({"serial":"SER"})");
    }));
  std::this_thread::sleep_for(300ms);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(call_text("get_connected_devices"), "[]");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms);
  for (auto& read : reads) read.wait();
}

TEST(DeviceToolRecordsTest, RecordsKeepTheirKeyOrder) {
  EXPECT_EQ(json::to_text(phone::AdbDeviceStatus{true, "adb", "SER", "device", true, std::nullopt, "com.brantel.security"}),
            R"({"adb_present":true,"adb_path":"adb","device_serial":"SER","device_state":"device","app_installed":true,)"
            R"("app_version":null,"package_id":"com.brantel.security"})");
  EXPECT_EQ(json::to_text(phone::AdbLaunchResult{true, false, "x"}), R"({"reverse_ok":true,"launch_ok":false,"detail":"x"})");
  EXPECT_EQ(json::to_text(phone::AdbReverseCleanup{true, false}), R"({"cancelled":true,"reverse_removed":false})");
  EXPECT_EQ(json::to_text(phone::CompanionApkStatus{false, "p", "1.0", "ab", false, "n"}),
            R"({"installed":false,"package_id":"p","version_name":"1.0","apk_sha256":"ab","cert_verified":false,)"
            R"("cert_check_note":"n"})");
  phone::PopupExportStatus status{"ok", phone::PopupDetectionExport{"t", true, false, {{"pkg", "App", 7, "high", {"s1"}, 5, std::nullopt}}},
                                  "1 package(s)"};
  EXPECT_EQ(json::to_text(status),
            R"({"status":"ok","export":{"exported_at":"t","accessibility_enabled":true,"monitoring_enabled":false,)"
            R"("records":[{"package_name":"pkg","app_label":"App","suspicion_score":7,"confidence":"high",)"
            R"J("signal_ids":["s1"],"detected_at_ms":5,"risk_context":null}]},"detail":"1 package(s)"})J");
}

}  // namespace
}  // namespace pos::test
