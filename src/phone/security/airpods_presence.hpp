// What is there before any check: Bluetooth, the iPhone tools, attached
// iPhones and AirPods candidates, wired or over Bluetooth. Nothing is examined
// in depth, and a query that fails simply contributes nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "phone/security/device_inventory_query.hpp"

namespace pos::phone {

struct AirpodsPresence {
  bool bluetooth_available = false;
  bool idevice_available = false;
  bool iphone_connected = false;
  std::vector<std::string> iphone_udids;
  std::uint64_t airpods_candidate_count = 0;
  std::vector<std::string> airpods_candidates;  // wired ones first
  bool airpods_case_wired = false;
  // No wired candidate, but some USB or HID device failed to enumerate.
  bool airpods_case_enumeration_failed = false;
};
POS_RECORD(AirpodsPresence, "AirpodsPresence",
           field("bluetooth_available", &AirpodsPresence::bluetooth_available, required),
           field("idevice_available", &AirpodsPresence::idevice_available, required),
           field("iphone_connected", &AirpodsPresence::iphone_connected, required),
           field("iphone_udids", &AirpodsPresence::iphone_udids, required),
           field("airpods_candidate_count", &AirpodsPresence::airpods_candidate_count, required),
           field("airpods_candidates", &AirpodsPresence::airpods_candidates, required),
           field("airpods_case_wired", &AirpodsPresence::airpods_case_wired, required),
           field("airpods_case_enumeration_failed", &AirpodsPresence::airpods_case_enumeration_failed, required));

// Each inventory query gets this long of its own.
inline constexpr std::chrono::seconds kPresenceQueryLimit{6};

AirpodsPresence detect_airpods_presence(const DeviceInventory& inventory);

}  // namespace pos::phone
