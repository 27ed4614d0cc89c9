// What the iPhone tools answer, as flat maps: "ideviceinfo" prints "key:
// value" lines, "idevicediagnostics" an XML property list one element per
// line. Also the MobileGestalt queries that need no further decoding and the
// choice of IMEI and IMEI2 from the lockdown and MobileGestalt answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "phone/tools/tool_maps.hpp"
#include "phone/tools/tool_runner.hpp"

namespace pos::phone {

TextMap parse_tool_output_map(std::string_view text);
std::optional<std::string> xml_element_text(std::string_view line, std::string_view tag);
std::optional<std::string> plist_status_text(std::string_view text);

struct ImeiSelection {
  std::string imei;
  std::string imei2;
  std::string source;  // "lockdown:<key>" or "mobilegestalt:<key>"
};
ImeiSelection select_iphone_imeis(const TextMap& lockdown, const TextMap& gestalt);

// An iPhone tool command with "-u" and the UDID right after the program
// when a UDID is given, then `args`.
ToolCommand ios_command(std::string_view tool, const std::optional<std::string>& udid, std::vector<std::string> args);

// The asked MobileGestalt keys that came back with a value; empty on any
// failure of the tool.
TextMap query_gestalt_keys(const std::optional<std::string>& udid, const std::vector<std::string>& keys);

struct ComponentValues {
  TextMap values;
};
struct ComponentStatus {
  std::string status;
};
struct ComponentFailed {
  std::string error;
};
using ComponentSerialsAnswer = std::variant<ComponentValues, ComponentStatus, ComponentFailed>;
ComponentSerialsAnswer query_component_serials(const std::optional<std::string>& udid);

// The twelve keys that name the display, cover glass, camera and taptic
// serial numbers, in the order they are asked.
const std::vector<std::string>& component_serial_keys();

}  // namespace pos::phone
