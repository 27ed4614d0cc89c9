#include "phone/security/airpods_scan.hpp"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "base/log.hpp"

namespace pos::phone {
namespace {

constexpr std::string_view kTarget = "airpods";
constexpr std::string_view kNotPublished = "not published";

std::string hex_id(std::uint16_t id) { return fmt::format("0x{:04X}", id); }

std::string_view vendor_source_name(const std::optional<std::uint16_t>& source) {
  if (source == 1) return "Bluetooth SIG";
  if (source == 2) return "USB-IF";
  return "unspecified";
}

bool expected_product(const BluetoothPnpDevice& device) {
  if (!device.product_id) return false;
  const auto id = *device.product_id;
  if (device.vendor_id_source == 1) return id >= 0x2000 && id <= 0x2FFF;
  if (device.vendor_id_source == 2) return id >= 0x1200 && id <= 0x12FF;
  return false;
}

Error scan_failure(const InventoryError& error) {
  switch (error.kind) {
    case InventoryError::Kind::Cancelled: return Error(std::string(kScanCancelled));
    case InventoryError::Kind::TimedOut: return Error(std::string(kScanTimedOut));
    case InventoryError::Kind::Failed: break;
  }
  log::target("app_lib::accessory_check")->warn("Accessory probe failed: {}", error.text);
  return Error(std::string(kProbeFailed));
}

}  // namespace

AccessoryCheckVerdict examine_wired_case(const UsbPnpDevice& device) {
  auto result = new_accessory_result(kTarget);
  std::int32_t unverified = 8;
  result.device_present = true;
  result.device_label = !device.bus_reported_name.empty() ? device.bus_reported_name
                        : !device.friendly_name.empty()   ? device.friendly_name
                                                          : "Wired accessory";
  if (device.vendor_id) {
    const auto vendor = hex_id(*device.vendor_id);
    result.fields.push_back(new_check_field("USB vendor ID", vendor, true));
    result.evidence.push_back(*device.vendor_id == kAppleUsbVendor ? pass_evidence("usb_vendor_apple", vendor, 5)
                                                                   : warn_evidence("usb_vendor_not_apple", vendor, 5));
  } else {
    result.fields.push_back(new_check_field("USB vendor ID", std::string(kNotPublished), true));
    result.evidence.push_back(warn_evidence("usb_vendor_absent", "no USB vendor ID", 4));
  }
  if (device.product_id) {
    const auto product = hex_id(*device.product_id);
    result.fields.push_back(new_check_field("USB product ID", product, true));
    result.evidence.push_back(info_evidence("usb_product_id", product));
  } else {
    result.fields.push_back(new_check_field("USB product ID", std::string(kNotPublished), true));
    unverified += 1;
  }
  if (device.hid_interface) {
    result.evidence.push_back(pass_evidence("usb_hid_interface_present", "HID collection exposed", 3));
  } else {
    result.limitations.emplace_back("usb_hid_interface_not_found");
    unverified += 3;
  }
  if (device.serial) {
    result.fields.push_back(new_check_field("USB serial", *device.serial, true));
    result.raw["usb_serial"] = *device.serial;
    result.evidence.push_back(pass_evidence("usb_serial_published", *device.serial, 5));
  } else {
    result.fields.push_back(new_check_field("USB serial", std::string(kNotPublished), true));
    result.limitations.emplace_back("usb_serial_not_published");
    unverified += 5;
  }
  if (!device.bus_reported_name.empty())
    result.fields.push_back(new_check_field("Bus reported name", device.bus_reported_name, false));
  result.fields.push_back(new_check_field("Connection", "USB cable", false));
  result.raw["usb_instance_id"] = device.instance_id;
  result.raw["transport"] = "usb_case";
  result.limitations.emplace_back("usb_case_protocol_not_implemented");
  result.limitations.emplace_back("no_mfi_challenge");
  apply_accessory_verdict(result, unverified);
  // A wired case ends the scan: the Bluetooth side is not looked at.
  result.limitations.emplace_back("bluetooth_identity_not_used");
  return result;
}

AccessoryCheckVerdict examine_bluetooth_earphones(const BluetoothPnpDevice& device) {
  auto result = new_accessory_result(kTarget);
  std::int32_t unverified = 13;
  result.device_present = true;
  result.device_label = device.name.empty() ? std::string("Bluetooth audio device") : device.name;

  if (device.vendor_id) {
    const auto vendor = hex_id(*device.vendor_id);
    result.fields.push_back(
        new_check_field("Vendor ID", fmt::format("{} ({})", vendor, vendor_source_name(device.vendor_id_source)), true));
    result.evidence.push_back(is_apple_bluetooth_vendor(device) ? pass_evidence("vendor_id_apple", vendor, 4)
                                                                : warn_evidence("vendor_id_not_apple", vendor, 4));
  } else {
    result.evidence.push_back(warn_evidence("vendor_id_absent", "no Device-ID record", 3));
    result.fields.push_back(new_check_field("Vendor ID", std::string(kNotPublished), true));
  }
  if (device.product_id) {
    const auto product = hex_id(*device.product_id);
    result.fields.push_back(new_check_field("Product ID", product, true));
    if (expected_product(device)) {
      result.evidence.push_back(pass_evidence("product_id_expected", product, 2));
    } else {
      result.evidence.push_back(info_evidence("product_id_unrecognized", product));
      unverified += 2;
    }
  } else {
    result.fields.push_back(new_check_field("Product ID", std::string(kNotPublished), true));
    unverified += 2;
  }
  if (has_aap_service(device.services))
    result.evidence.push_back(pass_evidence("aap_service_present", std::string(kAapServiceUuid), 6));
  else
    result.evidence.push_back(warn_evidence("aap_service_absent", "AAP L2CAP service not published", 6));
  if (has_apple_service_marker(device.services))
    result.evidence.push_back(pass_evidence("apple_service_present", "DECA-FADE proprietary service", 3));
  else
    unverified += 3;

  std::string services;
  for (const auto& service : device.services) services += (services.empty() ? "" : ", ") + service;
  result.fields.push_back(new_check_field("Bluetooth services", services.empty() ? "none reported" : services, true));
  if (device.address) {
    result.fields.push_back(new_check_field("Bluetooth address", *device.address, true));
    result.raw["bluetooth_address"] = *device.address;
  }
  result.fields.push_back(new_check_field("Device name", result.device_label, false));
  result.fields.push_back(new_check_field("Connection", device.connected ? "Connected" : "Paired, not connected", false));
  for (const char* code : {"ble_capture_unsupported", "no_mfi_challenge", "no_serial_over_bluetooth"})
    result.limitations.emplace_back(code);
  apply_accessory_verdict(result, unverified);
  result.raw["instance_id"] = device.instance_id;
  result.raw["transport"] = "bluetooth";
  return result;
}

Result<AccessoryCheckVerdict> scan_airpods(const std::atomic<bool>& cancel, const DeviceInventory& inventory) {
  const QueryBounds bounds{std::chrono::steady_clock::now() + kAirpodsScanBudget, &cancel};
  const auto stop_check = [&]() -> std::optional<Error> {
    if (cancel.load()) return Error(std::string(kScanCancelled));
    if (std::chrono::steady_clock::now() >= bounds.deadline) return Error(std::string(kScanTimedOut));
    return std::nullopt;
  };

  if (auto stop = stop_check()) return std::unexpected(*stop);
  const auto usb_csv = inventory.usb_hid_devices(bounds);
  if (!usb_csv) return std::unexpected(scan_failure(usb_csv.error()));
  const auto usb = parse_usb_devices(*usb_csv);
  std::vector<UsbPnpDevice> cases;
  std::copy_if(usb.begin(), usb.end(), std::back_inserter(cases), is_airpods_case_candidate);
  // A case that enumerated cleanly, and then one with a HID interface, is the
  // one to examine.
  std::stable_sort(cases.begin(), cases.end(), [](const UsbPnpDevice& a, const UsbPnpDevice& b) {
    const bool a_failed = usb_enumeration_failed(a), b_failed = usb_enumeration_failed(b);
    if (a_failed != b_failed) return !a_failed;
    return a.hid_interface && !b.hid_interface;
  });
  if (!cases.empty()) {
    if (usb_enumeration_failed(cases.front())) return accessory_result_with_detail(kTarget, "usb_case_enumeration_failed");
    auto result = examine_wired_case(cases.front());
    if (auto stop = stop_check()) return std::unexpected(*stop);
    return result;
  }
  // A device that failed to enumerate may be the case itself.
  if (std::any_of(usb.begin(), usb.end(), usb_enumeration_failed))
    return accessory_result_with_detail(kTarget, "usb_case_enumeration_failed");

  if (auto stop = stop_check()) return std::unexpected(*stop);
  const auto adapters = inventory.bluetooth_adapter_count(bounds);
  if (!adapters) return std::unexpected(scan_failure(adapters.error()));
  if (!read_bluetooth_adapter_count(*adapters))
    return accessory_result_with_detail(kTarget, "no_wired_case_and_no_bluetooth");

  if (auto stop = stop_check()) return std::unexpected(*stop);
  const auto bluetooth_csv = inventory.bluetooth_devices(bounds);
  if (!bluetooth_csv) return std::unexpected(scan_failure(bluetooth_csv.error()));
  auto earphones = parse_bluetooth_devices(*bluetooth_csv);
  std::erase_if(earphones, [](const BluetoothPnpDevice& device) { return !is_airpods_bluetooth_candidate(device); });
  if (earphones.empty()) return accessory_result_with_detail(kTarget, "no_airpods_found");
  std::stable_sort(earphones.begin(), earphones.end(),
                   [](const BluetoothPnpDevice& a, const BluetoothPnpDevice& b) { return a.connected && !b.connected; });
  auto result = examine_bluetooth_earphones(earphones.front());
  if (auto stop = stop_check()) return std::unexpected(*stop);
  return result;
}

}  // namespace pos::phone
