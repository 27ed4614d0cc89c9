// The USB and HID table from sysfs. A USB device whose descriptor could not
// be read has no idVendor/idProduct there; it is listed the way the device
// manager lists such a device (problem 43), since it may be the very case
// being checked.
#include "phone/security/device_inventory_query.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "db/utf8.hpp"
#include "db/value_helpers.hpp"

namespace pos::phone {
namespace fs = std::filesystem;
namespace {

std::filesystem::path sysfs_root_from_environment() {
  const char* root = std::getenv(kSysfsRootVariable);
  return (root != nullptr && *root != '\0') ? fs::path(root) : fs::path("/sys");
}

// A sysfs attribute, trimmed; none when it cannot be read.
std::optional<std::string> attribute(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::string(db::trim_unicode(db::utf8_lossy(bytes.str())));
}

std::string upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Four hexadecimal digits, upper case; none for anything else.
std::optional<std::string> hex4(const std::optional<std::string>& text) {
  if (!text || text->size() != 4) return std::nullopt;
  if (!std::all_of(text->begin(), text->end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  return upper(*text);
}

// The last part of an instance id: the device's own serial when it can stand
// there, else a generated one (with "&", as generated ids have).
std::string instance_tail(const std::optional<std::string>& serial, std::string_view port) {
  if (serial && !serial->empty() && serial->find('\\') == std::string::npos) return *serial;
  return "PORT&" + std::string(port);
}

// The entries of a sysfs folder in name order; a missing folder has none.
InventoryResult<std::vector<fs::path>> entries_of(const fs::path& folder) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) return std::vector<fs::path>{};
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  if (ec) return std::unexpected(InventoryError::failed("Cannot list " + folder.string() + ": " + ec.message()));
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::optional<InventoryError> stopped(const QueryBounds& bounds) {
  if (bounds.cancel != nullptr && bounds.cancel->load()) return InventoryError{InventoryError::Kind::Cancelled, {}};
  if (std::chrono::steady_clock::now() >= bounds.deadline) return InventoryError{InventoryError::Kind::TimedOut, {}};
  return std::nullopt;
}

}  // namespace

DeviceInventory::DeviceInventory() : DeviceInventory(sysfs_root_from_environment(), "bluetoothctl") {}

DeviceInventory::DeviceInventory(fs::path sysfs_root, std::string bluetoothctl)
    : sysfs_root_(std::move(sysfs_root)), bluetoothctl_(std::move(bluetoothctl)) {}

std::string csv_line(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line.push_back(',');
    line.push_back('"');
    for (char c : fields[i]) {
      if (c == '"') line += "\"\"";
      else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) line.push_back(' ');
      else line.push_back(c);
    }
    line.push_back('"');
  }
  line.push_back('\n');
  return line;
}

InventoryResult<std::string> DeviceInventory::usb_hid_devices(const QueryBounds& bounds) const {
  if (auto stop = stopped(bounds)) return std::unexpected(*stop);
  std::string csv = csv_line({"FriendlyName", "InstanceId", "BusReported", "Problem"});

  const auto usb = entries_of(sysfs_root_ / "bus" / "usb" / "devices");
  if (!usb) return std::unexpected(usb.error());
  for (const auto& entry : *usb) {
    const auto port = entry.filename().string();
    // "1-1:1.0" and the like are interfaces of a device, not devices.
    if (port.find(':') != std::string::npos) continue;
    const auto vendor = hex4(attribute(entry / "idVendor"));
    const auto product = hex4(attribute(entry / "idProduct"));
    if (!vendor || !product) {
      csv += csv_line({"Unknown USB Device (Device Descriptor Request Failed)",
                       "USB\\DEVICE_DESCRIPTOR_FAILURE\\" + instance_tail(std::nullopt, port), "", "43"});
      continue;
    }
    const auto name = attribute(entry / "product").value_or("");
    const auto maker = attribute(entry / "manufacturer").value_or("");
    const auto friendly = !name.empty() ? name : (!maker.empty() ? maker : std::string("USB Device"));
    csv += csv_line({friendly, "USB\\VID_" + *vendor + "&PID_" + *product + "\\" +
                                   instance_tail(attribute(entry / "serial"), port),
                     name, "0"});
  }

  const auto hid = entries_of(sysfs_root_ / "class" / "hidraw");
  if (!hid) return std::unexpected(hid.error());
  for (const auto& entry : *hid) {
    const auto uevent = attribute(entry / "device" / "uevent");
    if (!uevent) continue;
    std::string id, name;
    std::optional<std::string> uniq;
    std::istringstream lines(*uevent);
    for (std::string line; std::getline(lines, line);) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const auto key = line.substr(0, eq);
      auto value = std::string(db::trim_unicode(line.substr(eq + 1)));
      if (key == "HID_ID") id = value;
      else if (key == "HID_NAME") name = value;
      else if (key == "HID_UNIQ") uniq = value;
    }
    // HID_ID is "bus:vendor:product", eight hexadecimal digits each.
    const auto first = id.find(':'), second = id.find(':', first == std::string::npos ? first : first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const auto vendor = id.substr(first + 1, second - first - 1), product = id.substr(second + 1);
    if (vendor.size() != 8 || product.size() != 8) continue;
    const auto vendor4 = hex4(vendor.substr(4)), product4 = hex4(product.substr(4));
    if (!vendor4 || !product4) continue;
    csv += csv_line({name.empty() ? std::string("HID-compliant device") : name,
                     "HID\\VID_" + *vendor4 + "&PID_" + *product4 + "\\" +
                         instance_tail(uniq, entry.filename().string()),
                     name, "0"});
  }
  return csv;
}

}  // namespace pos::phone
