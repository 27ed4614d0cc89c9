#include "phone/tools/ios_components.hpp"

#include "db/utf8.hpp"
#include "db/value_helpers.hpp"
#include "phone/tools/ios_answers.hpp"
#include "phone/tools/syscfg.hpp"
#include "phone/tools/tool_location.hpp"

namespace pos::phone {
namespace {

TextMap ioreg(const std::optional<std::string>& udid, std::string_view entry, bool network) {
  auto command = idevice_tool_command("idevicediagnostics");
  if (network) command.args.push_back("-n");
  if (udid) {
    command.args.push_back("-u");
    command.args.push_back(*udid);
  }
  command.args.push_back("ioregentry");
  command.args.emplace_back(entry);
  auto run = run_with_time_limit(command, kIosToolLimit);
  if (!run || run->exit_code != 0) return {};
  return parse_tool_output_map(db::utf8_lossy(run->stdout_bytes));
}

}  // namespace

TextMap query_ioreg_entry(const std::optional<std::string>& udid, std::string_view entry) {
  return ioreg(udid, entry, false);
}

TextMap query_ioreg_entry_network(const std::optional<std::string>& udid, std::string_view entry) {
  return ioreg(udid, entry, true);
}

TextMap parse_domain_lines(std::string_view text) {
  TextMap map;
  while (true) {
    const auto end = text.find('\n');
    const auto line = text.substr(0, end);
    if (const auto colon = line.find(':'); colon != std::string_view::npos)
      map[std::string(db::trim_unicode(line.substr(0, colon)))] = std::string(db::trim_unicode(line.substr(colon + 1)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return map;
}

TextMap query_ideviceinfo_domain(const std::optional<std::string>& udid, std::string_view domain) {
  auto run = run_with_time_limit(ios_command("ideviceinfo", udid, {"-q", std::string(domain)}), kIosToolLimit);
  if (!run) return {};
  return parse_domain_lines(db::utf8_lossy(run->stdout_bytes));
}

std::string panel_serial_base(std::string_view text) {
  auto decoded = decode_serial_text(text);
  std::string_view base = decoded;
  base = base.substr(0, base.find('+'));
  while (!base.empty() && base.front() == '\0') base.remove_prefix(1);
  while (!base.empty() && base.back() == '\0') base.remove_suffix(1);
  return std::string(db::trim_unicode(base));
}

IphoneComponentIdentity read_iphone_component_identity(const std::optional<std::string>& udid) {
  IphoneComponentIdentity identity;
  const auto product = query_ioreg_entry(udid, "product");
  const auto raw_panel = first_meaningful_value(product, {"raw-panel-serial-number", "RawPanelSerialNumber", "Panel_ID"});
  identity.panel_serial = decode_serial_text(raw_panel);
  identity.screen_serial = panel_serial_base(raw_panel);
  identity.coverglass_serial =
      decode_serial_text(first_meaningful_value(product, {"coverglass-serial-number", "CoverglassSerialNumber"}));

  for (const char* entry : {"AppleH17CamIn", "AppleH16CamIn", "AppleH15CamIn", "AppleH14CamIn", "AppleH13CamIn",
                            "AppleH11CamIn", "AppleH10CamIn", "AppleH9CamIn", "AppleH7CamIn", "AppleH6CamIn",
                            "AppleCamIn"}) {
    const auto camera = query_ioreg_entry(udid, entry);
    if (camera.empty()) continue;
    IphoneComponentIdentity found;
    found.rear_camera_serial = first_meaningful_value(camera, {"BackCameraModuleSerialNumString"});
    found.rear_superwide_camera_serial = first_meaningful_value(camera, {"BackSuperWideCameraModuleSerialNumString"});
    found.rear_telephoto_camera_serial = first_meaningful_value(camera, {"BackTelephotoCameraModuleSerialNumString"});
    found.front_camera_serial = first_meaningful_value(camera, {"FrontCameraModuleSerialNumString"});
    for (const char* key : {"CmClValidationStatus", "CmPMValidationStatus", "FCClValidationStatus"}) {
      auto it = camera.find(key);
      if (it == camera.end()) continue;
      const auto value = db::trim_unicode(it->second);
      if (!value.empty()) found.camera_validation.emplace_back(key, std::string(value));
    }
    if (found.rear_camera_serial.empty() && found.rear_superwide_camera_serial.empty() &&
        found.rear_telephoto_camera_serial.empty() && found.front_camera_serial.empty() &&
        found.camera_validation.empty())
      continue;
    identity.rear_camera_serial = std::move(found.rear_camera_serial);
    identity.rear_superwide_camera_serial = std::move(found.rear_superwide_camera_serial);
    identity.rear_telephoto_camera_serial = std::move(found.rear_telephoto_camera_serial);
    identity.front_camera_serial = std::move(found.front_camera_serial);
    identity.camera_validation = std::move(found.camera_validation);
    identity.camera_source_node = entry;
    break;
  }

  const auto touch = query_ioreg_entry(udid, "multi-touch");
  identity.display_authentic = parse_tri_state(map_value(touch, "IsAuthentic"));
  identity.display_trusted = parse_tri_state(map_value(touch, "IsTrusted"));
  const auto haptics = query_ioreg_entry(udid, "AppleHapticsSupportArcEEPROM");
  identity.taptic_serial = first_meaningful_value(haptics, {"ArcSerialNumber"});
  identity.taptic_serial_valid = parse_tri_state(map_value(haptics, "IsArcSerialNumberValid"));
  return identity;
}

std::string component_originality_note(std::string_view display_verdict, std::string_view camera_status) {
  if (display_verdict == "yes" && camera_status == "read")
    return "The device authenticates the display as genuine, and camera module serials were read. Compare the "
           "serials with a trusted factory report to confirm the modules were never swapped.";
  if (display_verdict == "yes")
    return "The device authenticates the display as genuine. Camera module serials could not be read.";
  if (display_verdict == "no")
    return "The device does NOT recognise the installed display as genuine. Inspect the screen and check Parts & "
           "Service History.";
  if (camera_status == "read") return "Camera module serials were read. The device did not report a display verdict.";
  return "No module identity could be read over USB. Check the component access reason in diagnostics, and Settings "
         "\xE2\x86\x92 General \xE2\x86\x92 About \xE2\x86\x92 Parts & Service History on the device.";
}

CableIdentity lightning_cable_verdict(const TextMap& entry) {
  CableIdentity cable;
  if (entry.empty()) {
    cable.verdict = "unknown";
    return cable;
  }
  cable.manufacturer = map_value(entry, "IOAccessoryAccessoryManufacturer").value_or("");
  cable.model = map_value(entry, "IOAccessoryAccessoryModelNumber").value_or("");
  cable.serial = map_value(entry, "IOAccessoryAccessorySerialNumber").value_or("");
  const auto active = map_value(entry, "ConnectionActive");
  if (active && *active != "1" && *active != "true" && cable.manufacturer.empty()) {
    cable.verdict = "no_cable_detected";
  } else if (cable.manufacturer.empty()) {
    cable.verdict = "unknown";
  } else if (db::ascii_lower(cable.manufacturer).find("apple") != std::string::npos) {
    cable.verdict = !cable.model.empty() && !cable.serial.empty() ? "yes" : "unknown";
  } else {
    cable.verdict = "no";
  }
  return cable;
}

BatterySerialReading battery_serial_from_maps(std::initializer_list<const TextMap*> maps) {
  for (const auto* map : maps) {
    const auto serial = first_meaningful_value(*map, {"BatterySerialNumber", "Serial", "BatterySerial"});
    if (!serial.empty()) return {"read", serial};
  }
  return {"unknown", ""};
}

}  // namespace pos::phone
