#include "phone/security/airpods_presence.hpp"

#include "phone/security/device_inventory.hpp"
#include "phone/tools/tool_location.hpp"

namespace pos::phone {
namespace {

QueryBounds fresh_bounds() { return {std::chrono::steady_clock::now() + kPresenceQueryLimit, nullptr}; }

}  // namespace

AirpodsPresence detect_airpods_presence(const DeviceInventory& inventory) {
  AirpodsPresence presence;
  presence.iphone_udids = list_ios_device_udids();

  std::vector<std::string> bluetooth_names;
  if (const auto csv = inventory.bluetooth_devices(fresh_bounds()))
    for (const auto& device : parse_bluetooth_devices(*csv))
      if (is_airpods_bluetooth_candidate(device)) bluetooth_names.push_back(device.name);

  bool enumeration_failed = false;
  if (const auto csv = inventory.usb_hid_devices(fresh_bounds())) {
    for (const auto& device : parse_usb_devices(*csv)) {
      enumeration_failed = enumeration_failed || usb_enumeration_failed(device);
      if (!is_airpods_case_candidate(device)) continue;
      presence.airpods_case_wired = true;
      presence.airpods_candidates.push_back(device.bus_reported_name.empty() ? device.friendly_name
                                                                             : device.bus_reported_name);
    }
  }
  presence.airpods_candidates.insert(presence.airpods_candidates.end(), bluetooth_names.begin(), bluetooth_names.end());
  presence.airpods_candidate_count = presence.airpods_candidates.size();

  if (const auto count = inventory.bluetooth_adapter_count(fresh_bounds()))
    presence.bluetooth_available = read_bluetooth_adapter_count(*count);
  presence.idevice_available = is_idevice_tools_available();
  presence.iphone_connected = !presence.iphone_udids.empty();
  presence.airpods_case_enumeration_failed = !presence.airpods_case_wired && enumeration_failed;
  return presence;
}

}  // namespace pos::phone
