// The device tables: the CSV readers, the candidate tests, and the tables
// that sysfs and bluetoothctl's answers become.
#include <gtest/gtest.h>

#include "phone/security/device_inventory.hpp"
#include "phone/security/device_inventory_query.hpp"
#include "phone_security/accessory_test_support.hpp"

namespace pos::phone {
namespace {

using Fields = std::vector<std::string>;

TEST(InventoryReaders, CsvFieldsKeepQuotedCommasAndDoubledQuotes) {
  const std::pair<std::string, Fields> cases[] = {
      {"", {""}},
      {"a,", {"a", ""}},
      {R"("a,b","say ""hi""",c)", {"a,b", R"(say "hi")", "c"}},
      {R"("x"y, z )", {"xy", " z "}},  // a closing quote, then plain text
  };
  for (const auto& [line, fields] : cases) EXPECT_EQ(split_csv_line(line), fields) << line;
}

TEST(InventoryReaders, UsbRowsGiveIdsSerialsAndEnumerationFailures) {
  const auto devices = parse_usb_devices(
      "\"FriendlyName\",\"InstanceId\",\"BusReported\",\"Problem\"\r\n"
      "\" Case \",\"USB\\VID_05AC&PID_2002\\ABC123DEF4\",\" AirPods Case \",\" 0 \"\r\n"
      "\"Hub\",\"usb\\vid_05ac&pid_2002\\5&1A2B3C&0&1\"\r\n"
      "\"Short\",\"HID\\VID_05A&PID_12345\\AB12C\",\"\",\"x\"\r\n"
      "\"Broken\",\"USB\\VID_1234&PID_0001\\PORT&1-4\",\"\",\"43\"\r\n"
      "\"Failed\",\"USB\\DEVICE_DESCRIPTOR_FAILURE\\PORT&1-5\",\"\",\"\"\r\n"
      "\"only one field\"\r\n");
  ASSERT_EQ(devices.size(), 5u);
  EXPECT_EQ(devices[0].friendly_name, "Case");
  EXPECT_EQ(devices[0].bus_reported_name, "AirPods Case");
  EXPECT_EQ(devices[0].vendor_id, 0x05AC);
  EXPECT_EQ(devices[0].product_id, 0x2002);
  EXPECT_EQ(devices[0].serial, "ABC123DEF4");
  EXPECT_EQ(devices[0].problem_code, 0u);
  EXPECT_FALSE(devices[0].hid_interface);
  // Lower-case ids read; a generated last part is no serial; two fields
  // leave the bus name empty and the problem absent.
  EXPECT_EQ(devices[1].vendor_id, 0x05AC);
  EXPECT_EQ(devices[1].serial, std::nullopt);
  EXPECT_EQ(devices[1].bus_reported_name, "");
  EXPECT_EQ(devices[1].problem_code, std::nullopt);
  // Three digits give no vendor, a five-character last part no serial.
  EXPECT_EQ(devices[2].vendor_id, std::nullopt);
  EXPECT_EQ(devices[2].product_id, 0x1234);
  EXPECT_EQ(devices[2].serial, std::nullopt);
  EXPECT_TRUE(devices[2].hid_interface);
  EXPECT_EQ(devices[2].problem_code, std::nullopt);
  EXPECT_TRUE(usb_enumeration_failed(devices[3]));
  EXPECT_TRUE(usb_enumeration_failed(devices[4]));
  EXPECT_FALSE(usb_enumeration_failed(devices[0]));

  EXPECT_TRUE(is_airpods_case_candidate(devices[0]));
  EXPECT_TRUE(is_airpods_case_candidate(devices[1]));  // Apple's vendor alone
  EXPECT_FALSE(is_airpods_case_candidate(devices[3]));
  EXPECT_TRUE(parse_usb_devices("").empty());
  EXPECT_TRUE(parse_usb_devices("\"FriendlyName\",\"InstanceId\"\n").empty());
}

TEST(InventoryReaders, BluetoothRowsMergeByAddressElseByName) {
  const auto devices = parse_bluetooth_devices(
      "FriendlyName,InstanceId,Status\n"
      "\"\",\"BTHENUM\\{0000111e-0000-1000-8000-00805f9b34fb}_VID&0001004C_PID&2014\\7&1&0&DEV_001A7DDA7113_C0\",\"Unknown\"\n"
      "\"Pods\",\"BTHENUM\\{74EC2172-0BAD-4D01-8F77-997B2BE0722A}_VID&00020000_PID&0000\\DEV_001a7dda7113\",\"ok\"\n"
      "\"Later\",\"BTHENUM\\{0000111E-0000-1000-8000-00805F9B34FB}\\DEV_001A7DDA7113\",\"Unknown\"\n"
      "\"My AirPods\",\"BTHENUM\\{00000000-DECA-FADE-DECA-DEAFDECACAFF}\\X\",\"Unknown\"\n"
      "\"\",\"BTHLE\\NOADDRESS\",\"OK\"\n"
      "\"Blank id\",\"  \",\"OK\"\n");
  ASSERT_EQ(devices.size(), 2u);
  const auto& pods = devices[0].address ? devices[0] : devices[1];
  const auto& named = devices[0].address ? devices[1] : devices[0];
  EXPECT_EQ(pods.address, "00:1A:7D:DA:71:13");
  EXPECT_EQ(pods.name, "Pods");  // the first non-empty name
  EXPECT_EQ(pods.instance_id.substr(0, 9), "BTHENUM\\{");
  EXPECT_EQ(pods.services, (Fields{"0000111E-0000-1000-8000-00805F9B34FB", std::string(kAapServiceUuid)}));
  EXPECT_EQ(pods.vendor_id_source, 1);  // the first Device ID record stays
  EXPECT_EQ(pods.vendor_id, 0x004C);
  EXPECT_EQ(pods.product_id, 0x2014);
  EXPECT_TRUE(pods.connected);
  EXPECT_TRUE(is_airpods_bluetooth_candidate(pods));
  EXPECT_TRUE(has_aap_service(pods.services));

  EXPECT_EQ(named.name, "My AirPods");
  EXPECT_EQ(named.address, std::nullopt);
  EXPECT_FALSE(named.connected);
  EXPECT_TRUE(has_apple_service_marker(named.services));
  EXPECT_FALSE(has_aap_service(named.services));
}

TEST(InventoryReaders, BluetoothCandidatesByNameVendorOrService) {
  const auto device = [](std::string name, std::optional<std::uint16_t> source, std::optional<std::uint16_t> vendor,
                         Fields services = {}) {
    BluetoothPnpDevice d;
    d.name = std::move(name);
    d.vendor_id_source = source;
    d.vendor_id = vendor;
    d.services = std::move(services);
    return d;
  };
  EXPECT_TRUE(is_airpods_bluetooth_candidate(device("Powerbeats Pro", std::nullopt, std::nullopt)));
  EXPECT_TRUE(is_airpods_bluetooth_candidate(device("Headset", 1, 0x004C)));
  EXPECT_TRUE(is_airpods_bluetooth_candidate(device("Headset", 2, 0x05AC)));
  EXPECT_TRUE(is_airpods_bluetooth_candidate(device("Headset", std::nullopt, 0x05AC)));
  EXPECT_FALSE(is_airpods_bluetooth_candidate(device("Headset", 1, 0x05AC)));
  EXPECT_FALSE(is_airpods_bluetooth_candidate(device("Headset", 3, 0x004C)));
  EXPECT_TRUE(is_airpods_bluetooth_candidate(device("Headset", 3, 0x1234, {std::string(kAapServiceUuid)})));
  EXPECT_FALSE(is_airpods_bluetooth_candidate(device("Headset", std::nullopt, std::nullopt,
                                                     {"74ec2172-0bad-4d01-8f77-997b2be0722a"})));
}

TEST(InventoryReaders, AdapterCountReadsAPositiveNumberOnly) {
  for (const char* yes : {"1", " 2\r\n", "+3"}) EXPECT_TRUE(read_bluetooth_adapter_count(yes)) << yes;
  for (const char* no : {"", "0", "-1", "two", "4294967296", "1.0"}) EXPECT_FALSE(read_bluetooth_adapter_count(no)) << no;
}

TEST(InventoryReaders, BluetoothctlAnswersBecomeDeviceRows) {
  const auto devices = parse_bluetoothctl_devices(
      "\x1b[0;93m[CHG]\x1b[0m Controller 00:11:22:33:44:55 Discovering: yes\n"
      "Device 1c:57:dc:0a:0b:0c Ana's AirPods\n"
      "Device 1C:57:DC:0A:0B:0C again\n"
      "Device not-an-address x\n"
      "Device 00:00:00:00:00:01\n");
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].address, "1C:57:DC:0A:0B:0C");
  EXPECT_EQ(devices[0].name, "Ana's AirPods");
  EXPECT_EQ(devices[1].name, "");
  EXPECT_EQ(count_bluetoothctl_controllers("Controller 00:11:22:33:44:55 till [default]\n"
                                           "Controller 00:11:22:33:44:66 dongle\n[NEW] Controller 00:11:22:33:44:77 x\n"),
            2u);

  const auto rows = bluetooth_rows_from_info(devices[0],
                                             "Device 1C:57:DC:0A:0B:0C (public)\n"
                                             "\tName: AirPods Pro\n\tAlias: Ana's AirPods\n\tConnected: yes\n"
                                             "\tUUID: Vendor specific           (74ec2172-0bad-4d01-8f77-997b2be0722a)\n"
                                             "\tUUID: Audio Sink                (0000110b-0000-1000-8000-00805f9b34fb)\n"
                                             "\tModalias: bluetooth:v004Cp2014d0E20\n");
  const std::vector<Fields> expected = {
      {"AirPods Pro", "BTHENUM\\{74EC2172-0BAD-4D01-8F77-997B2BE0722A}_VID&0001004C_PID&2014\\DEV_1C57DC0A0B0C", "OK"},
      {"AirPods Pro", "BTHENUM\\{0000110B-0000-1000-8000-00805F9B34FB}_VID&0001004C_PID&2014\\DEV_1C57DC0A0B0C", "OK"},
  };
  EXPECT_EQ(rows, expected);
  // No services and a USB-IF record: one row; no name at all: the list's.
  EXPECT_EQ(bluetooth_rows_from_info(devices[0], "\tConnected: no\n\tModalias: usb:v05ACp12A0d0100\n"),
            (std::vector<Fields>{{"Ana's AirPods", "BTHENUM\\VID&000205AC_PID&12A0\\DEV_1C57DC0A0B0C", "Unknown"}}));

  // And the reader takes them back as one device.
  std::string csv = csv_line({"FriendlyName", "InstanceId", "Status"});
  for (const auto& row : rows) csv += csv_line(row);
  const auto read = parse_bluetooth_devices(csv);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].address, "1C:57:DC:0A:0B:0C");
  EXPECT_EQ(read[0].vendor_id_source, 1);
  EXPECT_EQ(read[0].vendor_id, 0x004C);
  EXPECT_EQ(read[0].product_id, 0x2014);
  EXPECT_EQ(read[0].services.size(), 2u);
  EXPECT_TRUE(read[0].connected);
}

TEST(InventoryReaders, BluetoothctlRunsAreBoundedAndTheirFailuresTold) {
  using Kind = InventoryError::Kind;
  using std::chrono::steady_clock;
  test::FakeTools tools;
  const DeviceInventory inventory("/nonexistent", "bluetoothctl");
  std::atomic<bool> cancel{false};
  const auto soon = [] { return steady_clock::now() + std::chrono::seconds(5); };

  tools.add("bluetoothctl", tools.log_args() + "\necho ' not ready ' >&2; echo partial; exit 1");
  auto failed = inventory.bluetooth_adapter_count({soon(), &cancel});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, Kind::Failed);
  EXPECT_EQ(failed.error().text, "not ready");

  tools.add("bluetoothctl", tools.log_args() + "\necho 'Controller 00:11:22:33:44:55 x' ; echo noise >&2");
  EXPECT_EQ(inventory.bluetooth_adapter_count({soon(), &cancel}).value_or("?"), "1");

  // Cancel is looked at before the deadline; neither starts the tool.
  const auto calls = tools.calls("bluetoothctl").size();
  EXPECT_EQ(inventory.bluetooth_devices({steady_clock::now(), nullptr}).error().kind, Kind::TimedOut);
  cancel = true;
  EXPECT_EQ(inventory.bluetooth_devices({steady_clock::now(), &cancel}).error().kind, Kind::Cancelled);
  EXPECT_EQ(tools.calls("bluetoothctl").size(), calls);

  // A hanging tool is ended at the deadline.
  cancel = false;
  tools.add("bluetoothctl", "exec /bin/sleep 30");
  const auto started = steady_clock::now();
  EXPECT_EQ(inventory.bluetooth_devices({started + std::chrono::milliseconds(300), &cancel}).error().kind,
            Kind::TimedOut);
  EXPECT_LT(steady_clock::now() - started, std::chrono::seconds(2));
}

TEST(InventoryReaders, SysfsDevicesBecomeUsbAndHidRows) {
  test::FakeSysfs sysfs;
  const auto empty = DeviceInventory().usb_hid_devices({std::chrono::steady_clock::now() + std::chrono::seconds(5)});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(parse_usb_devices(*empty).empty());  // no folders: no devices

  sysfs.add_usb("1-1", "05ac", "2002", "AirPods Case", "ABC123DEF456");
  sysfs.add_usb("1-1:1.0", "", "");  // an interface, not a device
  sysfs.add_usb("1-2", "", "");      // no readable descriptor
  sysfs.add_usb("1-3", "1234", "abcd", "Line\nbreak \"Pods\"", "bad\\serial");
  sysfs.add_usb("usb1", "1d6b", "0002", "xHCI Host Controller");
  sysfs.add_hidraw("hidraw0", "0003:000005AC:00002002", "Apple AirPods Case", "ABC123DEF456");
  sysfs.add_hidraw("hidraw1", "0005:0000004C:0000201", "Truncated", "");

  const auto csv = DeviceInventory().usb_hid_devices({std::chrono::steady_clock::now() + std::chrono::seconds(5)});
  ASSERT_TRUE(csv);
  const auto devices = parse_usb_devices(*csv);
  ASSERT_EQ(devices.size(), 5u) << *csv;
  EXPECT_EQ(devices[0].instance_id, "USB\\VID_05AC&PID_2002\\ABC123DEF456");
  EXPECT_EQ(devices[0].bus_reported_name, "AirPods Case");
  EXPECT_EQ(devices[0].serial, "ABC123DEF456");
  EXPECT_TRUE(usb_enumeration_failed(devices[1]));
  EXPECT_EQ(devices[1].problem_code, 43u);
  EXPECT_EQ(devices[2].instance_id, "USB\\VID_1234&PID_ABCD\\PORT&1-3");
  EXPECT_EQ(devices[2].bus_reported_name, "Line break \"Pods\"");
  EXPECT_EQ(devices[2].serial, std::nullopt);
  EXPECT_FALSE(usb_enumeration_failed(devices[3]));
  EXPECT_EQ(devices[3].serial, std::nullopt);  // "usb1" is a port, not a serial
  EXPECT_EQ(devices[4].instance_id, "HID\\VID_05AC&PID_2002\\ABC123DEF456");
  EXPECT_TRUE(devices[4].hid_interface);
  EXPECT_EQ(devices[4].friendly_name, "Apple AirPods Case");
}

}  // namespace
}  // namespace pos::phone
