// Do the AirPods attached to the till PC look genuine? A charging case on
// USB is looked for first; without one, earphones known to the Bluetooth
// adapter. Only what the PC's device inventory reports is examined (vendor
// and product ids, HID interface, serial, Bluetooth services): the earphones
// themselves are never spoken to, and the limitations say so.
#pragma once

#include <atomic>
#include <chrono>
#include <string_view>

#include "base/result.hpp"
#include "phone/security/accessory_verdict.hpp"
#include "phone/security/device_inventory.hpp"
#include "phone/security/device_inventory_query.hpp"

namespace pos::phone {

// The failures of a scan, as its command answers them.
inline constexpr std::string_view kScanCancelled = "scan_cancelled";
inline constexpr std::string_view kScanTimedOut = "scan_timed_out";
inline constexpr std::string_view kProbeFailed = "probe_failed";

// How long one scan may take, all of its queries together.
inline constexpr std::chrono::seconds kAirpodsScanBudget{20};

// The verdict for target "airpods" (a blocked reason when nothing could be
// examined), or one of the three failure codes. `cancel` is looked at
// before each query, at the end, and every 40 ms inside a running query.
Result<AccessoryCheckVerdict> scan_airpods(const std::atomic<bool>& cancel, const DeviceInventory& inventory);

// The two examinations, apart from the queries.
AccessoryCheckVerdict examine_wired_case(const UsbPnpDevice& device);
AccessoryCheckVerdict examine_bluetooth_earphones(const BluetoothPnpDevice& device);

}  // namespace pos::phone
