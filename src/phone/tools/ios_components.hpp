// An iPhone's parts as the phone itself reports them: display, cover glass,
// camera and taptic identities with the device's own verdicts from its
// IORegistry, the Lightning accessory, the battery serial; and the runners
// of the IORegistry entries and lockdown domains.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "phone/tools/tool_maps.hpp"

namespace pos::phone {

struct IphoneComponentIdentity {
  std::string screen_serial;
  std::string panel_serial;
  std::string coverglass_serial;
  std::string rear_camera_serial;
  std::string rear_superwide_camera_serial;
  std::string rear_telephoto_camera_serial;
  std::string front_camera_serial;
  std::vector<std::pair<std::string, std::string>> camera_validation;
  std::string taptic_serial;
  std::string camera_source_node;
  TriState display_authentic = TriState::Unknown;
  TriState display_trusted = TriState::Unknown;
  TriState taptic_serial_valid = TriState::Unknown;
};
IphoneComponentIdentity read_iphone_component_identity(const std::optional<std::string>& udid);

std::string component_originality_note(std::string_view display_verdict, std::string_view camera_status);

struct CableIdentity {
  std::string verdict;  // "yes", "no", "unknown", "no_cable_detected"
  std::string manufacturer;
  std::string model;
  std::string serial;
};
CableIdentity lightning_cable_verdict(const TextMap& entry);

struct BatterySerialReading {
  std::string status;  // "read" or "unknown"
  std::string serial;
};
BatterySerialReading battery_serial_from_maps(std::initializer_list<const TextMap*> maps);

TextMap query_ioreg_entry(const std::optional<std::string>& udid, std::string_view entry);
TextMap query_ioreg_entry_network(const std::optional<std::string>& udid, std::string_view entry);
TextMap query_ideviceinfo_domain(const std::optional<std::string>& udid, std::string_view domain);
TextMap parse_domain_lines(std::string_view text);

// The panel serial decoded, cut before its first "+", NULs and white space
// trimmed.
std::string panel_serial_base(std::string_view text);

}  // namespace pos::phone
