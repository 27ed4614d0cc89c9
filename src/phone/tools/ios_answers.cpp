#include "phone/tools/ios_answers.hpp"

#include <algorithm>

#include "db/utf8.hpp"
#include "db/value_helpers.hpp"
#include "phone/tools/imei_text.hpp"
#include "phone/tools/tool_location.hpp"

namespace pos::phone {
namespace {

std::string_view trim(std::string_view text) { return db::trim_unicode(text); }

std::vector<std::string_view> split_newlines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The keys asked, with a value that is not blank.
TextMap keep_asked(TextMap map, const std::vector<std::string>& keys) {
  TextMap kept;
  for (const auto& key : keys) {
    auto it = map.find(key);
    if (it != map.end() && !trim(it->second).empty()) kept.emplace(key, std::move(it->second));
  }
  return kept;
}

}  // namespace

std::optional<std::string> xml_element_text(std::string_view line, std::string_view tag) {
  const auto open = "<" + std::string(tag) + ">";
  const auto close = "</" + std::string(tag) + ">";
  if (line.size() < open.size() + close.size() || !line.starts_with(open) || !line.ends_with(close)) return std::nullopt;
  return std::string(trim(line.substr(open.size(), line.size() - open.size() - close.size())));
}

TextMap parse_tool_output_map(std::string_view text) {
  TextMap map;
  const auto lines = split_newlines(text);
  for (auto line : lines) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const auto key = trim(line.substr(0, colon));
    const auto value = trim(line.substr(colon + 1));
    if (!key.empty() && !value.empty()) map[std::string(key)] = std::string(value);
  }
  std::optional<std::string> pending;
  bool in_data = false;
  std::string buffer;
  for (auto raw : lines) {
    const auto line = trim(raw);
    if (in_data) {
      if (line.starts_with("</data>")) {
        if (pending) map[*pending] = std::string(trim(buffer));
        buffer.clear();
        pending.reset();
        in_data = false;
      } else {
        buffer.append(line);
      }
      continue;
    }
    if (auto key = xml_element_text(line, "key")) {
      pending = std::move(key);
      continue;
    }
    if (line == "<data>") {
      in_data = true;
      buffer.clear();
      continue;
    }
    std::optional<std::string> value;
    for (const char* tag : {"integer", "real", "string", "data"}) {
      value = xml_element_text(line, tag);
      if (value) break;
    }
    if (!value) {
      if (line.starts_with("<true/>"))
        value = "true";
      else if (line.starts_with("<false/>"))
        value = "false";
    }
    if (value && pending) map[*pending] = std::move(*value);
    pending.reset();
  }
  return map;
}

std::optional<std::string> plist_status_text(std::string_view text) {
  bool after_status = false;
  for (auto line : tool_lines(text)) {
    line = trim(line);
    if (auto key = xml_element_text(line, "key")) {
      after_status = *key == "Status";
      continue;
    }
    if (after_status)
      if (auto status = xml_element_text(line, "string")) return status;
  }
  return std::nullopt;
}

ImeiSelection select_iphone_imeis(const TextMap& lockdown, const TextMap& gestalt) {
  ImeiSelection selection;
  std::vector<std::string> chosen;
  const std::pair<const TextMap*, const char*> maps[] = {{&lockdown, "lockdown"}, {&gestalt, "mobilegestalt"}};
  for (const auto& [map, label] : maps) {
    for (const char* key : {"InternationalMobileEquipmentIdentity", "IMEI", "InternationalMobileEquipmentIdentity2", "IMEI2"}) {
      auto it = map->find(key);
      if (it == map->end()) continue;
      std::string digits;
      for (char c : it->second)
        if (c >= '0' && c <= '9') digits += c;
      const auto candidates = digits.size() == 15 ? std::vector<std::string>{digits} : extract_imeis_from_text(it->second);
      for (const auto& candidate : candidates) {
        if (std::find(chosen.begin(), chosen.end(), candidate) != chosen.end()) continue;
        if (chosen.empty()) selection.source = std::string(label) + ":" + key;
        chosen.push_back(candidate);
      }
    }
  }
  if (!chosen.empty()) selection.imei = chosen[0];
  if (chosen.size() > 1) selection.imei2 = chosen[1];
  return selection;
}

ToolCommand ios_command(std::string_view tool, const std::optional<std::string>& udid, std::vector<std::string> args) {
  auto command = idevice_tool_command(tool);
  if (udid) {
    command.args.push_back("-u");
    command.args.push_back(*udid);
  }
  command.args.insert(command.args.end(), std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
  return command;
}

const std::vector<std::string>& component_serial_keys() {
  static const std::vector<std::string> keys{
      "DisplaySerialNumber",         "ScreenSerialNumber",
      "RawPanelSerialNumber",        "LCDSerialNumber",
      "CoverglassSerialNumber",      "RearFacingCameraModuleSerialNumber",
      "RearCameraSerialNumber",      "FrontFacingCameraModuleSerialNumber",
      "FrontCameraSerialNumber",     "RearFacingTelephotoCameraModuleSerialNumber",
      "RearFacingSuperWideCameraModuleSerialNumber", "ArcModuleSerialNumber"};
  return keys;
}

TextMap query_gestalt_keys(const std::optional<std::string>& udid, const std::vector<std::string>& keys) {
  std::vector<std::string> args{"mobilegestalt"};
  args.insert(args.end(), keys.begin(), keys.end());
  auto run = run_with_time_limit(ios_command("idevicediagnostics", udid, std::move(args)), kIosToolLimit);
  if (!run || run->exit_code != 0) return {};
  return keep_asked(parse_tool_output_map(db::utf8_lossy(run->stdout_bytes)), keys);
}

ComponentSerialsAnswer query_component_serials(const std::optional<std::string>& udid) {
  std::vector<std::string> args{"mobilegestalt"};
  const auto& keys = component_serial_keys();
  args.insert(args.end(), keys.begin(), keys.end());
  auto run = run_with_time_limit(ios_command("idevicediagnostics", udid, std::move(args)), kIosToolLimit);
  if (!run) return ComponentFailed{start_failure_text(run.error().message)};
  if (run->exit_code != 0) {
    auto error = tool_text(run->stderr_bytes);
    return ComponentFailed{error.empty() ? "diagnostics query failed" : error};
  }
  const auto out = db::utf8_lossy(run->stdout_bytes);
  if (trim(out).empty()) return ComponentFailed{"empty diagnostics response"};
  auto values = keep_asked(parse_tool_output_map(out), keys);
  if (!values.empty()) return ComponentValues{std::move(values)};
  if (auto status = plist_status_text(out)) return ComponentStatus{*status};
  return ComponentFailed{"diagnostics returned no component values"};
}

}  // namespace pos::phone
