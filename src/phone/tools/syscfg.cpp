#include "phone/tools/syscfg.hpp"

#include <cstdint>
#include <cstdlib>

#include <fmt/format.h>
#include <plist/plist.h>

#include "base/base64.hpp"
#include "db/utf8.hpp"
#include "db/value_helpers.hpp"
#include "phone/tools/ios_answers.hpp"
#include "phone/tools/plist_value.hpp"
#include "phone/tools/tool_location.hpp"

namespace pos::phone {
namespace {

constexpr std::uint32_t kMaxEntries = 4096;

bool printable(unsigned char c) { return c >= 0x21 && c <= 0x7E; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string strip_spaces(std::string_view text) {
  std::string kept;
  for (char c : text)
    if (!is_space(c)) kept += c;
  return kept;
}

std::uint32_t le32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

// The key of four stored bytes (stored reversed), or none when one is not printable.
std::optional<std::string> stored_key(std::string_view four) {
  for (char c : four)
    if (!printable(static_cast<unsigned char>(c))) return std::nullopt;
  return std::string(four.rbegin(), four.rend());
}

FactoryIdentityReading invalid(std::string detail) { return {"invalid", "", std::move(detail), {}}; }

std::optional<std::string> panel_serial_of(void* root) {
  void* node = plist_dict_child(plist_dict_child(root, "MobileGestalt"), "PanelSerialNumber");
  if (node == nullptr) return std::nullopt;
  std::string text;
  if (auto data = plist_data_bytes(node)) {
    for (char c : *data)
      if (!printable(static_cast<unsigned char>(c))) return std::nullopt;
    text = *data;
  } else if (auto string = plist_string_text(node)) {
    text = *string;
  } else {
    return std::nullopt;
  }
  text = std::string(db::trim_unicode(text));
  if (text.empty()) return std::nullopt;
  return text;
}

// The value bytes of one SysCfgDict entry, or none when the entry is skipped.
std::optional<std::string> dict_value_bytes(plist_t value) {
  switch (plist_get_node_type(value)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(value, &b);
      return std::string(1, b ? '\x01' : '\x00');
    }
    case PLIST_DATA: {
      auto bytes = plist_data_bytes(value);
      if (!bytes || bytes->empty()) return std::nullopt;
      return bytes;
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(value, &v);
      std::string bytes(8, '\0');
      for (int i = 0; i < 8; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
      return bytes;
    }
    case PLIST_STRING: {
      auto text = plist_string_text(value);
      if (!text || text->empty()) return std::nullopt;
      return text;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string decode_serial_text(std::string_view text) {
  auto decoded = base64_decode_strict(strip_spaces(text));
  if (!decoded || decoded->empty()) return std::string(text);
  for (char c : *decoded)
    if (!printable(static_cast<unsigned char>(c))) return std::string(text);
  return *decoded;
}

void merge_display_serial(TextMap& fields, const std::optional<std::string>& panel_serial) {
  if (!fields.contains("display_serial") && panel_serial) fields["display_serial"] = decode_serial_text(*panel_serial);
}

TextMap syscfg_identity_fields(const std::map<std::string, std::string>& entries) {
  enum class Rule { Text, Mac, Color, Hex };
  static const std::pair<const char*, std::pair<const char*, Rule>> kTable[] = {
      {"SrNm", {"device_serial", Rule::Text}},       {"Mod#", {"model_number", Rule::Text}},
      {"Regn", {"region", Rule::Text}},              {"RMd#", {"regulatory_model", Rule::Text}},
      {"MLB#", {"logic_board_serial", Rule::Text}},  {"Batt", {"battery_serial", Rule::Text}},
      {"BCMS", {"rear_camera_serial", Rule::Text}},  {"FCMS", {"front_camera_serial", Rule::Text}},
      {"LCM#", {"display_serial", Rule::Text}},      {"MtSN", {"multitouch_serial", Rule::Text}},
      {"WMac", {"wifi_address", Rule::Mac}},         {"BMac", {"bluetooth_address", Rule::Mac}},
      {"EMac", {"ethernet_address", Rule::Mac}},     {"DClr", {"device_color_code", Rule::Color}},
      {"CLHS", {"housing_color_code", Rule::Color}}, {"CLCG", {"coverglass_color_code", Rule::Color}},
      {"NSrN", {"touch_id_serial_hex", Rule::Hex}},
  };
  TextMap fields;
  for (const auto& [key, target] : kTable) {
    auto it = entries.find(key);
    if (it == entries.end()) continue;
    const std::string_view value = it->second;
    const auto& [field, rule] = target;
    switch (rule) {
      case Rule::Text: {
        const auto end = value.find_first_of(std::string_view("\x00\xFF", 2));
        const auto prefix = value.substr(0, end);
        if (prefix.empty()) break;
        bool ok = true;
        for (char c : prefix) ok = ok && printable(static_cast<unsigned char>(c));
        if (ok) fields[field] = std::string(prefix);
        break;
      }
      case Rule::Mac: {
        if (value.size() < 6) break;
        bool blank = true;
        for (std::size_t i = 0; i < 6; ++i) {
          const auto c = static_cast<unsigned char>(value[i]);
          blank = blank && (c == 0x00 || c == 0xFF);
        }
        if (blank) break;
        std::string mac;
        for (std::size_t i = 0; i < 6; ++i)
          mac += fmt::format("{}{:02x}", i == 0 ? "" : ":", static_cast<unsigned char>(value[i]));
        fields[field] = mac;
        break;
      }
      case Rule::Color:
        if (value.size() >= 4) fields[field] = std::to_string(le32(value, 0));
        break;
      case Rule::Hex: {
        if (value.empty()) break;
        std::string hex;
        for (char c : value) hex += fmt::format("{:02X}", static_cast<unsigned char>(c));
        fields[field] = hex;
        break;
      }
    }
  }
  return fields;
}

FactoryIdentityReading factory_identity_from_record(std::string_view record,
                                                    const std::optional<std::string>& panel_serial) {
  if (record.size() < 24 || record.substr(0, 4) != "gfCS") return invalid("missing gfCS SysCfg signature");
  const auto count = le32(record, 20);
  if (count == 0 || count > kMaxEntries) return invalid(fmt::format("invalid SysCfg entry count: {}", count));
  const std::uint64_t declared = le32(record, 8);
  if (record.size() < declared || declared < 24 + 20ull * count)
    return invalid("SysCfg directory exceeds validated record bounds");
  record = record.substr(0, declared);
  std::map<std::string, std::string> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto entry = record.substr(24 + 20ull * i, 20);
    if (entry.substr(0, 4) == "BTNC") {
      auto key = stored_key(entry.substr(4, 4));
      if (!key) continue;
      const std::uint64_t length = le32(entry, 8), offset = le32(entry, 12);
      if (length == 0 || offset + length > declared) return invalid(fmt::format("SysCfg {} value is outside the record", *key));
      entries[*key] = std::string(record.substr(offset, length));
    } else {
      auto key = stored_key(entry.substr(0, 4));
      if (!key) continue;
      entries[*key] = std::string(entry.substr(4, 16));
    }
  }
  auto fields = syscfg_identity_fields(entries);
  merge_display_serial(fields, panel_serial);
  if (fields.empty()) return invalid("SysCfg contained no recognized factory identity fields");
  return {"read", "syscfg_raw", fmt::format("validated gfCS record; {} entries", entries.size()), std::move(fields)};
}

FactoryIdentityReading factory_identity_from_answer(std::string_view answer) {
  const auto tree = PlistTree::parse(answer);
  void* root = tree ? tree->root() : nullptr;
  const auto panel = root != nullptr ? panel_serial_of(root) : std::nullopt;
  void* gestalt = plist_dict_child(root, "MobileGestalt");

  if (void* dict = plist_dict_child(gestalt, "SysCfgDict"); plist_is_dict(dict)) {
    std::map<std::string, std::string> entries;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(static_cast<plist_t>(dict), &iter);
    while (iter != nullptr) {
      char* key = nullptr;
      plist_t value = nullptr;
      plist_dict_next_item(static_cast<plist_t>(dict), iter, &key, &value);
      if (key == nullptr) break;
      const std::string name(key);
      std::free(key);
      if (name.size() != 4) continue;
      if (auto bytes = dict_value_bytes(value)) entries[name] = std::move(*bytes);
    }
    std::free(iter);
    auto fields = syscfg_identity_fields(entries);
    merge_display_serial(fields, panel);
    if (!fields.empty())
      return {"read", "syscfg_dict", fmt::format("protected SysCfgDict; {} entries", entries.size()), std::move(fields)};
  }
  if (auto record = plist_data_bytes(plist_dict_child(gestalt, "SysCfg"))) return factory_identity_from_record(*record, panel);

  const auto text = db::utf8_lossy(answer);
  const auto map = parse_tool_output_map(text);
  if (auto it = map.find("SysCfg"); it != map.end())
    if (auto record = base64_decode_strict(strip_spaces(it->second))) return factory_identity_from_record(*record, panel);

  TextMap fields;
  merge_display_serial(fields, panel);
  if (!fields.empty())
    return {"read", "mobilegestalt_sysconfig", "factory display identity only; full SysCfg was withheld", std::move(fields)};
  return {"unavailable", "", plist_status_text(text).value_or("no factory values returned"), {}};
}

FactoryIdentityReading read_iphone_factory_identity(const std::optional<std::string>& udid) {
  auto run = run_with_time_limit(
      ios_command("idevicediagnostics", udid, {"mobilegestalt", "SysCfgDict", "SysCfg", "PanelSerialNumber"}),
      kIosToolLimit);
  if (!run) {
    const auto& message = run.error().message;
    if (message.starts_with("Failed to spawn process: ")) return {"tool_unsupported", "", start_failure_text(message), {}};
    return {"unavailable", "", message, {}};
  }
  if (run->exit_code != 0) {
    auto error = tool_text(run->stderr_bytes);
    return {"unavailable", "", error.empty() ? "SysCfg query failed" : error, {}};
  }
  return factory_identity_from_answer(run->stdout_bytes);
}

}  // namespace pos::phone
