// Where the device tables of device_inventory.hpp come from: the USB and HID
// devices from sysfs, the Bluetooth adapters and devices from bluetoothctl.
// Each query answers the table as CSV text (or the adapter count as a
// number), so that one reader serves whatever source made the table. A
// query is bounded by the caller's deadline and, when the caller gives one,
// its cancel flag; bluetoothctl is killed and reaped on either.
#pragma once

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace pos::phone {

struct InventoryError {
  enum class Kind { Failed, Cancelled, TimedOut };
  Kind kind = Kind::Failed;
  std::string text;  // what failed, for Failed

  static InventoryError failed(std::string text) { return {Kind::Failed, std::move(text)}; }
};

template <class T>
using InventoryResult = std::expected<T, InventoryError>;

// The bounds of one query: its deadline on the monotonic clock and an
// optional cancel flag.
struct QueryBounds {
  std::chrono::steady_clock::time_point deadline;
  const std::atomic<bool>* cancel = nullptr;
};

// The environment variable that points the USB and HID reading at another
// sysfs tree (tests); "/sys" otherwise.
inline constexpr const char* kSysfsRootVariable = "BRANTEL_SYSFS_ROOT";

class DeviceInventory {
 public:
  // The sysfs root from the environment, bluetoothctl from the search path.
  DeviceInventory();
  DeviceInventory(std::filesystem::path sysfs_root, std::string bluetoothctl);

  // CSV with the columns FriendlyName, InstanceId, BusReported, Problem: the
  // devices of bus/usb/devices and the HID devices of class/hidraw.
  InventoryResult<std::string> usb_hid_devices(const QueryBounds& bounds) const;
  // The number of Bluetooth adapters, as decimal text.
  InventoryResult<std::string> bluetooth_adapter_count(const QueryBounds& bounds) const;
  // CSV with the columns FriendlyName, InstanceId, Status: one row per
  // published service of every known device (one row when it publishes none).
  InventoryResult<std::string> bluetooth_devices(const QueryBounds& bounds) const;

 private:
  InventoryResult<std::string> run_bluetoothctl(std::vector<std::string> args, const QueryBounds& bounds) const;

  std::filesystem::path sysfs_root_;
  std::string bluetoothctl_;
};

// The CSV form the readers take: every field quoted, quotes doubled, control
// characters (line breaks among them) made blanks.
std::string csv_line(const std::vector<std::string>& fields);

// The rows bluetoothctl's answers become, apart from running it.
struct BluetoothctlDevice {
  std::string address;  // "00:1A:7D:DA:71:13"
  std::string name;
};
std::vector<BluetoothctlDevice> parse_bluetoothctl_devices(std::string_view text);
std::size_t count_bluetoothctl_controllers(std::string_view text);
// The table rows of one device from its "info" answer.
std::vector<std::vector<std::string>> bluetooth_rows_from_info(const BluetoothctlDevice& device, std::string_view info);

}  // namespace pos::phone
