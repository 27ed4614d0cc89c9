// The Bluetooth side of the device inventory, from bluetoothctl: "list" for
// the adapters, "devices" for the known devices and "info <address>" for each
// one's name, connection, services and Device ID record. Each device becomes
// the rows the device manager would show for it, so the one reader of
// device_inventory.hpp serves both.
#include <algorithm>
#include <cctype>

#include "db/utf8.hpp"
#include "db/value_helpers.hpp"
#include "phone/security/device_inventory_query.hpp"
#include "phone/tools/tool_runner.hpp"

namespace pos::phone {
namespace {

// bluetoothctl may colour its answer even without a terminal; the escapes
// ("ESC [ ... letter") go, so that the lines compare as text.
std::string without_escapes(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      i += 2;
      while (i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
      continue;
    }
    if (text[i] == '\x01' || text[i] == '\x02') continue;  // readline's prompt markers
    plain.push_back(text[i]);
  }
  return plain;
}

template <class Fn>
void for_each_line(std::string_view text, Fn&& fn) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    fn(db::trim_unicode(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

bool is_address(std::string_view text) {
  if (text.size() != 17) return false;
  for (std::size_t i = 0; i < 17; ++i) {
    const bool colon = i % 3 == 2;
    if (colon ? text[i] != ':' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// "bluetooth:v004Cp2014d0100" (ids assigned by the Bluetooth SIG, source 1)
// or "usb:v05ACp12A0d0100" (by the USB-IF, source 2) as the instance id's
// "VID&<source><vendor>_PID&<product>".
std::string device_id_part(std::string_view modalias) {
  const auto colon = modalias.find(':');
  if (colon == std::string_view::npos) return {};
  const auto scheme = upper(modalias.substr(0, colon));
  const std::string_view source = scheme == "BLUETOOTH" ? "0001" : scheme == "USB" ? "0002" : "";
  const auto ids = upper(modalias.substr(colon + 1));
  if (source.empty() || ids.size() < 10 || ids[0] != 'V' || ids[5] != 'P') return {};
  const auto hex = [](std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  };
  if (!hex(ids.substr(1, 4)) || !hex(ids.substr(6, 4))) return {};
  return "VID&" + std::string(source) + ids.substr(1, 4) + "_PID&" + ids.substr(6, 4);
}

}  // namespace

std::vector<BluetoothctlDevice> parse_bluetoothctl_devices(std::string_view text) {
  std::vector<BluetoothctlDevice> devices;
  for_each_line(without_escapes(text), [&](std::string_view line) {
    if (!line.starts_with("Device ")) return;
    line.remove_prefix(7);
    const auto address = line.substr(0, 17);
    if (!is_address(address)) return;
    if (std::any_of(devices.begin(), devices.end(), [&](const auto& d) { return d.address == upper(address); })) return;
    devices.push_back({upper(address), std::string(db::trim_unicode(line.substr(17)))});
  });
  return devices;
}

std::size_t count_bluetoothctl_controllers(std::string_view text) {
  std::size_t count = 0;
  for_each_line(without_escapes(text), [&](std::string_view line) {
    if (line.starts_with("Controller ") && is_address(line.substr(11, 17))) ++count;
  });
  return count;
}

std::vector<std::vector<std::string>> bluetooth_rows_from_info(const BluetoothctlDevice& device, std::string_view info) {
  std::string name, alias, modalias;
  bool connected = false;
  std::vector<std::string> services;
  for_each_line(without_escapes(info), [&](std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const auto key = line.substr(0, colon);
    const auto value = db::trim_unicode(line.substr(colon + 1));
    if (key == "Name") name = std::string(value);
    else if (key == "Alias") alias = std::string(value);
    else if (key == "Connected") connected = value == "yes";
    else if (key == "Modalias") modalias = std::string(value);
    else if (key == "UUID") {
      // "Audio Sink (0000110b-0000-1000-8000-00805f9b34fb)"
      const auto open = value.rfind('('), close = value.rfind(')');
      if (open == std::string_view::npos || close == std::string_view::npos || close < open) return;
      auto uuid = upper(value.substr(open + 1, close - open - 1));
      if (uuid.empty() || uuid.find_first_of("{}\\") != std::string::npos) return;
      if (std::find(services.begin(), services.end(), uuid) == services.end()) services.push_back(std::move(uuid));
    }
  });
  const auto label = !name.empty() ? name : (!alias.empty() ? alias : device.name);
  std::string digits;
  for (char c : device.address)
    if (c != ':') digits.push_back(c);
  const auto ids = device_id_part(modalias);
  const std::string status = connected ? "OK" : "Unknown";

  std::vector<std::vector<std::string>> rows;
  const auto row = [&](const std::string& service) {
    std::string head = "BTHENUM\\";
    if (!service.empty()) head += "{" + service + "}" + (ids.empty() ? "" : "_");
    head += ids;
    rows.push_back({label, head + "\\DEV_" + digits, status});
  };
  if (services.empty()) row({});
  for (const auto& service : services) row(service);
  return rows;
}

InventoryResult<std::string> DeviceInventory::run_bluetoothctl(std::vector<std::string> args,
                                                              const QueryBounds& bounds) const {
  using Kind = InventoryError::Kind;
  if (bounds.cancel != nullptr && bounds.cancel->load()) return std::unexpected(InventoryError{Kind::Cancelled, {}});
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(bounds.deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return std::unexpected(InventoryError{Kind::TimedOut, {}});

  auto run = run_with_time_limit({bluetoothctl_, std::move(args)}, left, bounds.cancel);
  if (!run) {
    if (run.error().message == kToolCancelledText) return std::unexpected(InventoryError{Kind::Cancelled, {}});
    if (std::chrono::steady_clock::now() >= bounds.deadline) return std::unexpected(InventoryError{Kind::TimedOut, {}});
    return std::unexpected(InventoryError::failed(start_failure_text(run.error().message)));
  }
  if (run->exit_code != 0) {
    auto err = tool_text(run->stderr_bytes);
    if (err.empty()) err = "bluetoothctl exited with " + exit_status_text(run->exit_code);
    return std::unexpected(InventoryError::failed(std::move(err)));
  }
  return db::utf8_lossy(run->stdout_bytes);
}

InventoryResult<std::string> DeviceInventory::bluetooth_adapter_count(const QueryBounds& bounds) const {
  const auto listed = run_bluetoothctl({"list"}, bounds);
  if (!listed) return std::unexpected(listed.error());
  return std::to_string(count_bluetoothctl_controllers(*listed));
}

InventoryResult<std::string> DeviceInventory::bluetooth_devices(const QueryBounds& bounds) const {
  const auto listed = run_bluetoothctl({"devices"}, bounds);
  if (!listed) return std::unexpected(listed.error());
  std::string csv = csv_line({"FriendlyName", "InstanceId", "Status"});
  for (const auto& device : parse_bluetoothctl_devices(*listed)) {
    // A device that went away between the two calls is still listed, under
    // the name the list gave it; only a stop ends the whole query.
    const auto info = run_bluetoothctl({"info", device.address}, bounds);
    if (!info && info.error().kind != InventoryError::Kind::Failed) return std::unexpected(info.error());
    for (const auto& row : bluetooth_rows_from_info(device, info.value_or(""))) csv += csv_line(row);
  }
  return csv;
}

}  // namespace pos::phone
