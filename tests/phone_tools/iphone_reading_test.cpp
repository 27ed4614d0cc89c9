// A whole iPhone reading against fake "ideviceinfo" and "idevicediagnostics"
// (shell scripts using builtins only, so the search path can hold nothing
// else): with the diagnostics tool present, and without it.
#include <gtest/gtest.h>

#include "base/base64.hpp"
#include "fake_tools.hpp"
#include "phone/tools/iphone_reader.hpp"

namespace pos::test {
namespace {

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A tool answering each "case" pattern of its arguments with a fixed text.
std::string answering(const std::vector<std::pair<std::string, std::string>>& answers, const std::string& otherwise = "exit 1") {
  std::string body = FakeTools::log_args() + "\ncase \"$*\" in\n";
  for (const auto& [pattern, output] : answers) body += "  " + pattern + ") printf '%s' " + quoted(output) + " ;;\n";
  return body + "  *) " + otherwise + " ;;\nesac\n";
}

std::string plist(const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + inner + "</dict>\n</plist>\n";
}

class IphoneReadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    full_path_ = std::getenv("PATH");
    ::setenv("PATH", (tools_.root() / "bin").c_str(), 1);
    tools_.add("ideviceinfo",
               answering({{"'-u U1'", "ProductType: iPhone14,5\nModelNumber: MLPF3\nSerialNumber: F2LXK0\n"
                                      "ProductVersion: 17.2\nRegionInfo: LL/A\nWiFiAddress: aa:bb:cc:dd:ee:ff\n"
                                      "InternationalMobileEquipmentIdentity: 490154203237518\nDeviceEnclosureColor: \n"},
                          {"'-u U1 -k DeviceEnclosureColor'", "1\n"},
                          {"'-u U1 -q com.apple.mobile.battery'", "BatteryCurrentCapacity: 85%\nCycleCount: 312\n"},
                          {"'-u U1 -q com.apple.disk_usage'", "TotalDiskCapacity: 255937544192\nTotalDataAvailable: 107374182400\n"},
                          {"'--version'", "ideviceinfo 1.3.0\n"}}));
  }
  void TearDown() override { ::setenv("PATH", full_path_.c_str(), 1); }

  std::string raw(const phone::PhoneDeviceInfo& info, const char* key) {
    const auto* value = info.raw_info.get(key);
    return value && value->get_string() ? *value->get_string() : "<absent>";
  }

  FakeTools tools_;
  std::string full_path_;
};

TEST_F(IphoneReadingTest, WithoutTheDiagnosticsTool) {
  const auto info = phone::read_iphone_details("U1");
  ASSERT_TRUE(info) << info.error().message;
  EXPECT_EQ(info->model, "iPhone 13");
  EXPECT_EQ(info->os_version, "iOS 17.2");
  EXPECT_EQ(info->color, "Midnight");  // number code 1, asked for one by one
  EXPECT_EQ(raw(*info, "diagnostics.lockdown_direct_keys"), "DeviceEnclosureColor");
  EXPECT_EQ(info->region, "LL/A");
  EXPECT_EQ(info->region_country, "United States, Canada");
  EXPECT_EQ(info->imei, "490154203237518");
  EXPECT_EQ(info->imei_source, "lockdown:InternationalMobileEquipmentIdentity");
  EXPECT_EQ(info->imei_status, "read");
  EXPECT_EQ(info->storage_total_gb, 238.4);
  EXPECT_EQ(info->storage_used_gb, 138.4);
  EXPECT_EQ(info->battery_level_percent, 85);
  EXPECT_EQ(info->battery_cycle_count, 312);
  EXPECT_EQ(info->battery_health_percent, -1);
  EXPECT_EQ(info->battery_current_ma, -1);
  EXPECT_EQ(info->factory_info_status, "tool_unsupported");
  EXPECT_EQ(info->component_access, "tool_unsupported");
  EXPECT_EQ(info->display_authenticity, "unknown");
  EXPECT_EQ(raw(*info, "diagnostics.tool_status"), "missing_idevicediagnostics");
  EXPECT_EQ(raw(*info, "diagnostics.component_error"), "idevicediagnostics not installed");
  EXPECT_EQ(raw(*info, "diagnostics.ideviceinfo_version"), "ideviceinfo 1.3.0");
  EXPECT_EQ(raw(*info, "diagnostics.idevicediagnostics_version"), "unavailable");
  EXPECT_EQ(info->wallpaper_status, "unavailable");
  for (const auto& call : tools_.calls("ideviceinfo")) {
    if (call != std::vector<std::string>{"--version"}) {
      EXPECT_EQ(call.at(0), "-u");
    }
  }
}

TEST_F(IphoneReadingTest, WithTheDiagnosticsToolAndARefusedDump) {
  const std::string gestalt = plist(
      "<key>MobileGestalt</key>\n<dict>\n<key>MLBSerialNumber</key>\n<string>C07ABC</string>\n"
      "<key>RearFacingCameraModuleSerialNumber</key>\n<string>DN8REAR</string>\n</dict>\n");
  const std::string syscfg = plist("<key>MobileGestalt</key>\n<dict>\n<key>SysCfgDict</key>\n<dict>\n<key>SrNm</key>\n"
                                   "<string>F2LXK0</string>\n<key>Batt</key>\n<string>F5D999</string>\n</dict>\n</dict>\n");
  tools_.add("idevicediagnostics",
             answering({{"--help", ""},
                        {"'-u U1 mobilegestalt SysCfgDict SysCfg PanelSerialNumber'", syscfg},
                        {"'-u U1 mobilegestalt InternationalMobileEquipmentIdentity'*", gestalt},
                        {"'-u U1 mobilegestalt DisplaySerialNumber'*", gestalt},
                        {"'-u U1 ioregentry AppleSmartBattery'",
                         plist("<key>DesignCapacity</key>\n<integer>3227</integer>\n<key>AppleRawMaxCapacity</key>\n"
                               "<integer>2950</integer>\n<key>BatterySerialNumber</key>\n<string>F5D123</string>\n")},
                        {"'-u U1 ioregentry Port-Lightning'",
                         plist("<key>IOAccessoryAccessoryManufacturer</key>\n<string>Apple Inc.</string>\n"
                               "<key>IOAccessoryAccessoryModelNumber</key>\n<string>A1</string>\n"
                               "<key>IOAccessoryAccessorySerialNumber</key>\n<string>C4H</string>\n")},
                        {"'-u U1 ioregentry multi-touch'",
                         plist("<key>IsAuthentic</key>\n<true/>\n<key>IsTrusted</key>\n<true/>\n")},
                        {"'-u U1 ioregentry AppleH13CamIn'",
                         plist("<key>BackCameraModuleSerialNumString</key>\n<string>DN8IOREG</string>\n")},
                        {"'--version'", "idevicediagnostics 1.3.0\n"}}));
  const auto info = phone::read_iphone_details("U1");
  ASSERT_TRUE(info) << info.error().message;
  EXPECT_EQ(info->factory_info_status, "read");
  EXPECT_EQ(info->factory_info_source, "syscfg_dict");
  EXPECT_EQ(*info->factory_info.get("battery_serial")->get_string(), "F5D999");
  EXPECT_EQ(info->logic_board_serial, "C07ABC");
  EXPECT_EQ(info->battery_design_capacity_mah, 3227);
  EXPECT_EQ(info->battery_max_capacity_mah, 2950);
  EXPECT_EQ(info->battery_is_original, "read");
  EXPECT_EQ(info->battery_serial, "F5D123");
  EXPECT_EQ(info->cable_is_genuine, "yes");
  EXPECT_EQ(info->display_authenticity, "genuine");
  EXPECT_EQ(info->screen_is_original, "yes");
  EXPECT_EQ(info->rear_camera_serial, "DN8IOREG");
  EXPECT_EQ(info->camera_source_node, "AppleH13CamIn");
  EXPECT_EQ(info->camera_is_original, "read");
  EXPECT_EQ(info->component_access, "read");
  EXPECT_EQ(raw(*info, "diagnostics.component_access"), "read");
  EXPECT_EQ(raw(*info, "diag.DesignCapacity"), "3227");
  EXPECT_EQ(raw(*info, "power.DesignCapacity"), "3227");
  EXPECT_EQ(raw(*info, "diagnostics.tool_status"), "available");
  EXPECT_EQ(info->originality_note.substr(0, 58), "The device authenticates the display as genuine, and camer");

  // A device that is locked or not trusted ends the reading with the tool's message.
  tools_.add("ideviceinfo", FakeTools::log_args() +
                                "\necho 'ERROR: Could not connect to lockdownd: Pairing dialog response pending' >&2; exit 255");
  const auto refused = phone::read_iphone_details(std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "ideviceinfo failed: ERROR: Could not connect to lockdownd: Pairing dialog response pending");
  EXPECT_EQ(tools_.calls("ideviceinfo").back(), std::vector<std::string>{});  // no "-u" without a UDID
}

}  // namespace
}  // namespace pos::test
