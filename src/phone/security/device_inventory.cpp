#include "phone/security/device_inventory.hpp"

#include <algorithm>
#include <charconv>

#include "db/value_helpers.hpp"

namespace pos::phone {
namespace {

std::string ascii_upper(std::string_view text) {
  std::string upper(text);
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string trimmed(std::string_view text) { return std::string(db::trim_unicode(text)); }

// Every line after the first (the header), without its carriage return.
std::vector<std::string_view> data_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  bool header = true;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (!header) lines.push_back(line);
    header = false;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A plain decimal unsigned 32-bit number, one leading "+" allowed.
std::optional<std::uint32_t> read_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::uint16_t> read_hex4(std::string_view digits) {
  std::uint16_t value = 0;
  std::from_chars(digits.data(), digits.data() + 4, value, 16);
  return value;
}

// The serial a USB instance id ends with: its last part when it is 6 to 32
// ASCII letters and digits (generated ids carry "&" and are not serials).
std::optional<std::string> serial_of(std::string_view instance_id) {
  const auto slash = instance_id.rfind('\\');
  const auto last = trimmed(slash == std::string_view::npos ? instance_id : instance_id.substr(slash + 1));
  if (last.size() < 6 || last.size() > 32) return std::nullopt;
  if (!std::all_of(last.begin(), last.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
    return std::nullopt;
  return ascii_upper(last);
}

}  // namespace

std::vector<std::string> split_csv_line(std::string_view line) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          field.push_back('"');
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field.push_back(c);
      }
    } else if (c == ',') {
      fields.push_back(std::move(field));
      field.clear();
    } else if (c == '"') {
      quoted = true;
    } else {
      field.push_back(c);
    }
  }
  fields.push_back(std::move(field));
  return fields;
}

std::optional<std::uint16_t> hex_id_after(std::string_view text, std::string_view tag) {
  const auto at = text.find(tag);
  if (at == std::string_view::npos) return std::nullopt;
  const auto digits = text.substr(at + tag.size());
  std::size_t n = 0;
  while (n < digits.size() && is_hex(digits[n])) ++n;
  if (n < 4) return std::nullopt;
  return read_hex4(digits);
}

std::vector<UsbPnpDevice> parse_usb_devices(std::string_view csv) {
  std::vector<UsbPnpDevice> devices;
  for (const auto line : data_lines(csv)) {
    const auto fields = split_csv_line(line);
    if (fields.size() < 2) continue;
    UsbPnpDevice device;
    device.friendly_name = trimmed(fields[0]);
    device.instance_id = trimmed(fields[1]);
    if (fields.size() >= 3) device.bus_reported_name = trimmed(fields[2]);
    if (fields.size() >= 4) device.problem_code = read_u32(trimmed(fields[3]));
    const auto upper = ascii_upper(device.instance_id);
    device.vendor_id = hex_id_after(upper, "VID_");
    device.product_id = hex_id_after(upper, "PID_");
    device.hid_interface = upper.starts_with("HID");
    device.serial = serial_of(device.instance_id);
    devices.push_back(std::move(device));
  }
  return devices;
}

std::vector<BluetoothPnpDevice> parse_bluetooth_devices(std::string_view csv) {
  std::vector<std::pair<std::string, BluetoothPnpDevice>> found;
  for (const auto line : data_lines(csv)) {
    const auto fields = split_csv_line(line);
    if (fields.size() < 3) continue;
    const auto name = trimmed(fields[0]);
    const auto instance_id = trimmed(fields[1]);
    const auto status = trimmed(fields[2]);
    if (instance_id.empty()) continue;
    const auto upper = ascii_upper(instance_id);

    std::optional<std::string> address;
    if (const auto dev = upper.find("DEV_"); dev != std::string::npos) {
      std::string digits;
      for (auto i = dev + 4; i < upper.size() && digits.size() < 12 && is_hex(upper[i]); ++i) digits.push_back(upper[i]);
      if (digits.size() == 12) {
        std::string text;
        for (std::size_t i = 0; i < 12; i += 2) {
          if (i > 0) text.push_back(':');
          text += digits.substr(i, 2);
        }
        address = std::move(text);
      }
    }
    const auto key = address ? *address : ascii_lower(name);
    if (key.empty()) continue;

    auto it = std::find_if(found.begin(), found.end(), [&](const auto& entry) { return entry.first == key; });
    if (it == found.end()) {
      found.emplace_back(key, BluetoothPnpDevice{});
      it = std::prev(found.end());
    }
    auto& device = it->second;
    if (device.name.empty()) device.name = name;
    if (device.instance_id.empty()) device.instance_id = instance_id;
    if (!device.address) device.address = address;
    if (ascii_lower(status) == "ok") device.connected = true;
    if (const auto open = upper.find('{'); open != std::string::npos) {
      if (const auto close = upper.find('}', open + 1); close != std::string::npos) {
        auto service = upper.substr(open + 1, close - open - 1);
        if (std::find(device.services.begin(), device.services.end(), service) == device.services.end())
          device.services.push_back(std::move(service));
      }
    }
    if (!device.vendor_id) {
      if (const auto vid = upper.find("VID&"); vid != std::string::npos) {
        const auto digits = std::string_view(upper).substr(vid + 4);
        std::size_t n = 0;
        while (n < digits.size() && is_hex(digits[n])) ++n;
        if (n >= 8) {
          device.vendor_id_source = read_hex4(digits);
          device.vendor_id = read_hex4(digits.substr(4));
        }
      }
    }
    if (!device.product_id) device.product_id = hex_id_after(upper, "PID&");
  }
  std::vector<BluetoothPnpDevice> devices;
  devices.reserve(found.size());
  for (auto& entry : found) devices.push_back(std::move(entry.second));
  return devices;
}

bool read_bluetooth_adapter_count(std::string_view text) {
  const auto count = read_u32(trimmed(text));
  return count && *count > 0;
}

bool usb_enumeration_failed(const UsbPnpDevice& device) {
  return ascii_upper(device.instance_id).find("DEVICE_DESCRIPTOR_FAILURE") != std::string::npos ||
         device.problem_code == 43u;
}

bool is_airpods_case_candidate(const UsbPnpDevice& device) {
  const auto names = ascii_lower(device.friendly_name + " " + device.bus_reported_name);
  for (const char* word : {"airpod", "pods", "beats", "earbud"})
    if (names.find(word) != std::string::npos) return true;
  return device.vendor_id == kAppleUsbVendor;
}

bool is_apple_bluetooth_vendor(const BluetoothPnpDevice& device) {
  if (!device.vendor_id) return false;
  if (!device.vendor_id_source) return *device.vendor_id == kAppleBluetoothVendor || *device.vendor_id == kAppleUsbVendor;
  if (*device.vendor_id_source == 2) return *device.vendor_id == kAppleUsbVendor;
  if (*device.vendor_id_source == 1) return *device.vendor_id == kAppleBluetoothVendor;
  return false;
}

bool is_airpods_bluetooth_candidate(const BluetoothPnpDevice& device) {
  const auto name = ascii_lower(device.name);
  for (const char* word : {"airpod", "beats", "powerbeats", "pods"})
    if (name.find(word) != std::string::npos) return true;
  return is_apple_bluetooth_vendor(device) || has_aap_service(device.services);
}

bool has_aap_service(const std::vector<std::string>& services) {
  return std::find(services.begin(), services.end(), kAapServiceUuid) != services.end();
}

bool has_apple_service_marker(const std::vector<std::string>& services) {
  return std::any_of(services.begin(), services.end(),
                     [](const std::string& service) { return service.find(kAppleServiceMarker) != std::string::npos; });
}

}  // namespace pos::phone
