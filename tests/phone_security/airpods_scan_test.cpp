// The AirPods scan: the examinations of a wired case and of Bluetooth
// earphones, and the scan commands over a sysfs tree and a fake bluetoothctl,
// including a cancel that must end a hanging query at once.
#include <signal.h>

#include <cerrno>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "phone/security/airpods_scan.hpp"
#include "phone/security/device_inventory.hpp"
#include "phone/security/scan_registry.hpp"
#include "phone_security/accessory_test_support.hpp"

namespace pos::test {
namespace {

using namespace std::chrono_literals;

std::string codes(const phone::AccessoryCheckVerdict& result) {
  std::string out;
  for (const auto& item : result.evidence) out += item.kind + ":" + item.code + ":" + std::to_string(item.weight) + " ";
  return out;
}

TEST(AirpodsExamination, WeighsWhatTheInventoryShows) {
  struct Case {
    const char* name;
    std::string csv_row;  // one row of the USB table, or of the Bluetooth table
    bool bluetooth;
    std::string evidence;
    std::string verdict;
    int confidence;
  };
  const Case cases[] = {
      {"Apple case with HID and serial", R"("Case","HID\VID_05AC&PID_2002\ABC123DEF4","AirPods Case","0")", false,
       "pass:usb_vendor_apple:5 info:usb_product_id:0 pass:usb_hid_interface_present:3 pass:usb_serial_published:5 ",
       "unable_to_verify", 60},
      {"earbuds of another maker", R"("Cheap Earbuds","USB\VID_1234\5&1&0","","0")", false,
       "warn:usb_vendor_not_apple:5 ", "unable_to_verify", 23},
      {"Bluetooth AirPods",
       R"("AirPods","BTHENUM\{74EC2172-0BAD-4D01-8F77-997B2BE0722A}_VID&0001004C_PID&2014\DEV_1C57DC0A0B0C","OK")"
       "\n"
       R"("AirPods","BTHENUM\{00000000-DECA-FADE-DECA-DEAFDECACAFF}_VID&0001004C_PID&2014\DEV_1C57DC0A0B0C","OK")",
       true,
       "pass:vendor_id_apple:4 pass:product_id_expected:2 pass:aap_service_present:6 pass:apple_service_present:3 ",
       "unable_to_verify", 54},
      {"a copy under Apple's name",
       R"("AirPods","BTHENUM\{0000110B-0000-1000-8000-00805F9B34FB}_VID&00010A12_PID&0001\DEV_1C57DC0A0B0D","OK")", true,
       "warn:vendor_id_not_apple:4 info:product_id_unrecognized:0 warn:aap_service_absent:6 ", "possibly_counterfeit",
       46},
      {"a name and nothing else", R"("AirPods","BTHENUM\DEV_1C57DC0A0B0E","Unknown")", true,
       "warn:vendor_id_absent:3 warn:aap_service_absent:6 ", "unable_to_verify", 33},
  };
  for (const auto& c : cases) {
    phone::AccessoryCheckVerdict result;
    if (c.bluetooth) {
      const auto devices = phone::parse_bluetooth_devices("header\n" + c.csv_row);
      ASSERT_EQ(devices.size(), 1u) << c.name;
      result = phone::examine_bluetooth_earphones(devices[0]);
    } else {
      const auto devices = phone::parse_usb_devices("header\n" + c.csv_row);
      ASSERT_EQ(devices.size(), 1u) << c.name;
      result = phone::examine_wired_case(devices[0]);
    }
    EXPECT_EQ(codes(result), c.evidence) << c.name;
    EXPECT_EQ(result.verdict, c.verdict) << c.name;
    EXPECT_EQ(int(result.confidence), c.confidence) << c.name;
    EXPECT_TRUE(result.device_present) << c.name;
  }
}

TEST(AirpodsExamination, BluetoothDetailLinesNameTheRecordsSource) {
  const auto devices = phone::parse_bluetooth_devices(
      "h\n\"\",\"BTHENUM\\{0000110B-0000-1000-8000-00805F9B34FB}_VID&000205AC_PID&1299\\DEV_1C57DC0A0B0C\",\"x\"");
  ASSERT_EQ(devices.size(), 1u);
  const auto result = phone::examine_bluetooth_earphones(devices[0]);
  EXPECT_EQ(json::to_text(result.fields),
            R"J([{"label":"Vendor ID","value":"0x05AC (USB-IF)","mono":true},)J"
            R"({"label":"Product ID","value":"0x1299","mono":true},)"
            R"({"label":"Bluetooth services","value":"0000110B-0000-1000-8000-00805F9B34FB","mono":true},)"
            R"({"label":"Bluetooth address","value":"1C:57:DC:0A:0B:0C","mono":true},)"
            R"({"label":"Device name","value":"Bluetooth audio device","mono":false},)"
            R"({"label":"Connection","value":"Paired, not connected","mono":false}])");
  EXPECT_EQ(result.limitations,
            (std::vector<std::string>{"ble_capture_unsupported", "no_mfi_challenge", "no_serial_over_bluetooth"}));
  EXPECT_EQ(result.raw.at("transport"), "bluetooth");
  EXPECT_EQ(result.raw.at("bluetooth_address"), "1C:57:DC:0A:0B:0C");
}

TEST(AirpodsScanRegistry, AnIdIsFreedHoweverTheScanEnds) {
  auto flag = phone::register_airpods_scan("thrown");
  ASSERT_TRUE(flag);
  try {
    const phone::ScanRegistration registration("thrown", *flag);
    throw std::runtime_error("scan failed midway");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(phone::cancel_airpods_scan("thrown"));
  EXPECT_TRUE(phone::register_airpods_scan("thrown"));
  phone::unregister_airpods_scan("thrown");
}

class AirpodsScanTest : public AccessoryChecksTest {
 protected:
  void SetUp() override {
    AccessoryChecksTest::SetUp();
    sign_in("Tech", "technician");
    fake_bluetoothctl();
  }
  // One adapter and the given devices, each with its "info" answer.
  void bluetooth_devices(const std::vector<std::pair<std::string, std::string>>& devices) {
    bluetooth_answer("list.txt", "Controller 00:11:22:33:44:55 till [default]\n");
    std::string listed;
    for (const auto& [address, info] : devices) {
      listed += "Device " + address + " listed name\n";
      bluetooth_answer("info_" + address + ".txt", info);
    }
    bluetooth_answer("devices.txt", listed);
  }
};

TEST_F(AirpodsScanTest, AWiredCaseIsExaminedAndBluetoothIsNotAsked) {
  sysfs_.add_usb("1-1", "05ac", "2002", "AirPods Case", "ABC123DEF456");
  sysfs_.add_hidraw("hidraw0", "0003:000005AC:00002002", "AirPods Case", "ABC123DEF456");
  sysfs_.add_usb("1-2", "046d", "c52b", "USB Receiver");
  EXPECT_EQ(call_text("accessory_scan_airpods", R"({"scanId":"wired"})"),
            R"({"target":"airpods","verdict":"unable_to_verify","confidence":60,"device_present":true,)"
            R"("device_label":"AirPods Case","evidence":[)"
            R"({"kind":"pass","code":"usb_vendor_apple","detail":"0x05AC","weight":5},)"
            R"({"kind":"info","code":"usb_product_id","detail":"0x2002","weight":0},)"
            R"({"kind":"pass","code":"usb_hid_interface_present","detail":"HID collection exposed","weight":3},)"
            R"({"kind":"pass","code":"usb_serial_published","detail":"ABC123DEF456","weight":5}],)"
            R"("fields":[{"label":"USB vendor ID","value":"0x05AC","mono":true},)"
            R"({"label":"USB product ID","value":"0x2002","mono":true},)"
            R"({"label":"USB serial","value":"ABC123DEF456","mono":true},)"
            R"({"label":"Bus reported name","value":"AirPods Case","mono":false},)"
            R"({"label":"Connection","value":"USB cable","mono":false}],)"
            R"("limitations":["usb_case_protocol_not_implemented","no_mfi_challenge","bluetooth_identity_not_used"],)"
            R"("raw":{"transport":"usb_case","usb_instance_id":"HID\\VID_05AC&PID_2002\\ABC123DEF456",)"
            R"("usb_serial":"ABC123DEF456"},"blocked_reason":""})");
  EXPECT_TRUE(tools_.calls("bluetoothctl").empty());
}

TEST_F(AirpodsScanTest, BluetoothEarphonesTheConnectedOneFirst) {
  bluetooth_devices({
      {"1C:57:DC:0A:0B:01", "\tName: AirPods (old)\n\tConnected: no\n"},
      {"1C:57:DC:0A:0B:02",
       "\tName: AirPods Pro\n\tConnected: yes\n"
       "\tUUID: Vendor specific (74ec2172-0bad-4d01-8f77-997b2be0722a)\n"
       "\tUUID: Vendor specific (00000000-deca-fade-deca-deafdecacaff)\n"
       "\tModalias: bluetooth:v004Cp2014d0E20\n"},
      {"00:11:22:33:44:99", "\tName: Keyboard\n\tConnected: yes\n"},
  });
  const auto answer = call_text("accessory_scan_airpods", R"({"scanId":"bt"})");
  EXPECT_NE(answer.find(R"("verdict":"unable_to_verify","confidence":54,"device_present":true,)"
                        R"("device_label":"AirPods Pro")"),
            std::string::npos)
      << answer;
  EXPECT_NE(answer.find(R"J({"label":"Vendor ID","value":"0x004C (Bluetooth SIG)","mono":true})J"), std::string::npos);
  EXPECT_NE(answer.find(R"("raw":{"bluetooth_address":"1C:57:DC:0A:0B:02","instance_id":"BTHENUM\\{74EC2172)"),
            std::string::npos);
  EXPECT_NE(answer.find(R"("transport":"bluetooth"},"blocked_reason":""})"), std::string::npos);
  const auto calls = tools_.calls("bluetoothctl");
  ASSERT_EQ(calls.size(), 5u);  // list, devices, and info for each of the three
  EXPECT_EQ(calls[0], std::vector<std::string>{"list"});
  EXPECT_EQ(calls[2], (std::vector<std::string>{"info", "1C:57:DC:0A:0B:01"}));
}

TEST_F(AirpodsScanTest, BlockedReasonsAndProbeFailures) {
  const auto blocked = [&](const std::string& id) {
    const auto answer = call_text("accessory_scan_airpods", R"({"scanId":")" + id + R"("})");
    const auto at = answer.find(R"("blocked_reason":")");
    return at == std::string::npos ? answer : answer.substr(at + 18, answer.size() - at - 20);
  };
  // No adapter.
  bluetooth_answer("list.txt", "");
  EXPECT_EQ(blocked("a"), "no_wired_case_and_no_bluetooth");
  // An adapter, but nothing that looks like earphones.
  bluetooth_devices({{"00:11:22:33:44:99", "\tName: Keyboard\n\tConnected: yes\n"}});
  EXPECT_EQ(blocked("b"), "no_airpods_found");
  // bluetoothctl failing is a probe failure, not an answer.
  bluetooth_answer("fail_devices", "");
  EXPECT_EQ(call_text("accessory_scan_airpods", R"({"scanId":"c"})"), "ERR: probe_failed");
  std::filesystem::remove(tools_.root() / "bin" / "bluetoothctl");
  EXPECT_EQ(call_text("accessory_scan_airpods", R"({"scanId":"c"})"), "ERR: probe_failed");

  // A USB device that failed to enumerate may be the case: Bluetooth is
  // then not asked; a failed candidate sorts after a sound one.
  fake_bluetoothctl();
  const auto asked = tools_.calls("bluetoothctl").size();
  sysfs_.add_usb("1-9", "", "");
  EXPECT_EQ(blocked("d"), "usb_case_enumeration_failed");
  EXPECT_EQ(tools_.calls("bluetoothctl").size(), asked);
  sysfs_.add_usb("1-1", "05ac", "2002", "AirPods Case");
  EXPECT_EQ(blocked("e"), "");
}

TEST_F(AirpodsScanTest, ACancelEndsAHangingQueryAtOnceAndFreesTheId) {
  bluetooth_answer("list.txt", "Controller 00:11:22:33:44:55 till\n");
  bluetooth_answer("sleep_devices", "");
  EXPECT_EQ(call_text("accessory_cancel_airpods_scan", R"({"scanId":"s1"})"), "false");

  auto scan = std::async(std::launch::async, [&] { return call_text("accessory_scan_airpods", R"({"scanId":"s1"})"); });
  const auto pid_file = answers() / "pid";
  for (int i = 0; i < 500 && !std::filesystem::exists(pid_file); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(std::filesystem::exists(pid_file));
  std::this_thread::sleep_for(50ms);
  pid_t pid = 0;
  std::ifstream(pid_file) >> pid;
  ASSERT_GT(pid, 0);

  EXPECT_EQ(call_text("accessory_scan_airpods", R"({"scanId":"s1"})"), "ERR: scan_already_running");
  EXPECT_EQ(call_text("accessory_scan_airpods", R"({"scanId":"  "})"), "ERR: invalid_scan_id");
  EXPECT_EQ(call_text("accessory_cancel_airpods_scan", R"({"scanId":" s1"})"), "false");

  const auto cancelled_at = std::chrono::steady_clock::now();
  EXPECT_EQ(call_text("accessory_cancel_airpods_scan", R"({"scanId":"s1"})"), "true");
  ASSERT_EQ(scan.wait_for(1s), std::future_status::ready);
  EXPECT_EQ(scan.get(), "ERR: scan_cancelled");
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled_at, 1s);
  EXPECT_EQ(::kill(pid, 0), -1);  // killed and reaped
  EXPECT_EQ(errno, ESRCH);

  // The id is free again, and a late cancel finds nothing.
  EXPECT_EQ(call_text("accessory_cancel_airpods_scan", R"({"scanId":"s1"})"), "false");
  std::filesystem::remove(answers() / "sleep_devices");
  const auto again = call_text("accessory_scan_airpods", R"({"scanId":"s1"})");
  EXPECT_NE(again.find(R"("blocked_reason":"no_airpods_found")"), std::string::npos) << again;
}

TEST_F(AirpodsScanTest, NeedASessionWithTheAccessoryPermission) {
  session_.clear();
  EXPECT_EQ(call_text("accessory_scan_airpods", R"({"scanId":"x"})"), "ERR: Authentication required");
  EXPECT_EQ(call_text("accessory_cancel_airpods_scan", R"({"scanId":"x"})"), "ERR: Authentication required");
  EXPECT_EQ(call_text("accessory_detect_presence"), "ERR: Authentication required");
  EXPECT_EQ(call_text("accessory_scan_lightning_cable"), "ERR: Authentication required");
  sign_in("Cashier", "cashier");
  EXPECT_EQ(call_text("accessory_scan_airpods", R"({"scanId":"x"})"), "ERR: Permission denied: accessory_check");
  EXPECT_EQ(denied_rows(), 1);
  // The argument is read before the guard.
  EXPECT_EQ(call_text("accessory_scan_airpods", R"({"scanId":5})").substr(0, 5), "ERR: ");
  EXPECT_EQ(denied_rows(), 1);
  EXPECT_TRUE(tools_.calls("bluetoothctl").empty());
}

TEST_F(AirpodsScanTest, PresenceListsWiredCandidatesFirstAndSwallowsFailures) {
  fake_iphone_tools("00008030-001A\n");
  sysfs_.add_usb("1-1", "05ac", "2002", "", "ABC123DEF456");
  sysfs_.add_usb("1-2", "", "");
  bluetooth_devices({{"1C:57:DC:0A:0B:02", "\tName: Ana's AirPods\n"}, {"1C:57:DC:0A:0B:03", "\tName: Beats Solo\n"}});
  const auto answer = call_text("accessory_detect_presence");
  const std::string head = R"({"bluetooth_available":true,"idevice_available":true,"iphone_connected":true,)"
                           R"("iphone_udids":["00008030-001A"],"airpods_candidate_count":3,"airpods_candidates":["USB Device",)";
  EXPECT_EQ(answer.substr(0, head.size()), head) << answer;
  EXPECT_NE(answer.find(R"("Ana's AirPods")"), std::string::npos);
  EXPECT_NE(answer.find(R"("Beats Solo")"), std::string::npos);
  EXPECT_NE(answer.find(R"("airpods_case_wired":true,"airpods_case_enumeration_failed":false})"), std::string::npos);

  // Without bluetoothctl and without a wired candidate, but with a failed
  // device: nothing fails.
  std::filesystem::remove(tools_.root() / "bin" / "bluetoothctl");
  write_file(answers() / "udids.txt", "");
  std::filesystem::remove_all(std::getenv("BRANTEL_SYSFS_ROOT") + std::string("/bus/usb/devices/1-1"));
  EXPECT_EQ(call_text("accessory_detect_presence"),
            R"({"bluetooth_available":false,"idevice_available":true,"iphone_connected":false,"iphone_udids":[],)"
            R"("airpods_candidate_count":0,"airpods_candidates":[],"airpods_case_wired":false,)"
            R"("airpods_case_enumeration_failed":true})");
}

}  // namespace
}  // namespace pos::test
