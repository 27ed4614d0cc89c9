// What is attached to the till PC, as the earphone checks see it: the USB and
// HID devices and the Bluetooth devices, each read from a CSV table (one row
// per device, or per Bluetooth service of a device), and the tests that pick
// AirPods candidates out of them. The tables come from `DeviceInventory`
// (device_inventory_query.hpp); the readers never fail: rows that do not fit
// are skipped and numbers that do not read are left absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos::phone {

// One row of the USB and HID table.
struct UsbPnpDevice {
  std::string friendly_name;
  std::string instance_id;  // e.g. "USB\VID_05AC&PID_2002\SERIAL"
  std::string bus_reported_name;
  std::optional<std::string> serial;
  std::optional<std::uint32_t> problem_code;
  std::optional<std::uint16_t> vendor_id;
  std::optional<std::uint16_t> product_id;
  bool hid_interface = false;
};

// One Bluetooth device, merged from its rows (one per published service).
struct BluetoothPnpDevice {
  std::string name;
  std::string instance_id;
  std::vector<std::string> services;
  std::optional<std::string> address;  // "00:1A:7D:DA:71:13"
  std::optional<std::uint16_t> vendor_id;
  std::optional<std::uint16_t> vendor_id_source;  // 1 Bluetooth SIG, 2 USB-IF
  std::optional<std::uint16_t> product_id;
  bool connected = false;
};

inline constexpr std::uint16_t kAppleBluetoothVendor = 0x004C;
inline constexpr std::uint16_t kAppleUsbVendor = 0x05AC;
inline constexpr std::string_view kAapServiceUuid = "74EC2172-0BAD-4D01-8F77-997B2BE0722A";
inline constexpr std::string_view kAppleServiceMarker = "DECA-FADE-DECA-DEAF";

// The fields of one CSV line: quotes open and close quoting, "" inside quotes
// is one quote; fields are not trimmed; the last field is always there.
std::vector<std::string> split_csv_line(std::string_view line);

// The first four hexadecimal digits right after the first `tag`.
std::optional<std::uint16_t> hex_id_after(std::string_view text, std::string_view tag);

// Columns FriendlyName, InstanceId, BusReported, Problem; header skipped.
std::vector<UsbPnpDevice> parse_usb_devices(std::string_view csv);
// Columns FriendlyName, InstanceId, Status; header skipped. Rows of one
// address (else of one lower-cased name) merge into one device.
std::vector<BluetoothPnpDevice> parse_bluetooth_devices(std::string_view csv);
// Bluetooth counts as available when the count reads and is above 0.
bool read_bluetooth_adapter_count(std::string_view text);

bool usb_enumeration_failed(const UsbPnpDevice& device);
bool is_airpods_case_candidate(const UsbPnpDevice& device);
bool is_apple_bluetooth_vendor(const BluetoothPnpDevice& device);
bool is_airpods_bluetooth_candidate(const BluetoothPnpDevice& device);
bool has_aap_service(const std::vector<std::string>& services);
bool has_apple_service_marker(const std::vector<std::string>& services);

}  // namespace pos::phone
