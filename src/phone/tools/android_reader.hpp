// Reading an Android phone over adb into the register's device record: the
// readiness check, the property dump, identity and build, the IMEI from five
// sources, storage, battery and network addresses, and the wallpaper through
// the shop's companion application. Only the readiness check can fail the
// reading; every later value is best effort.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "phone/device_reader_records.hpp"
#include "phone/tools/android_parsers.hpp"

namespace pos::phone {

Result<PhoneDeviceInfo> read_android_details(std::string_view serial);

struct AndroidImeiResult {
  std::string imei;
  std::string imei2;
  std::string source;
  std::string status;  // "read", "restricted", "no_modem", "unavailable"
  std::vector<std::string> trace;
};
AndroidImeiResult read_android_imei(std::string_view serial, const PropertyMap& properties, std::int32_t sdk);

struct AndroidPowerAndNetwork {
  double storage_total_gb = 0.0;
  double storage_used_gb = 0.0;
  std::int32_t battery_level = -1;
  std::string health_status = "unknown";
  AndroidBatteryReadings battery;
  std::string wifi_address;
  std::string bluetooth_address;
};
AndroidPowerAndNetwork read_android_power_and_network(std::string_view serial, const PropertyMap& properties);
std::string battery_health_text(std::int32_t code);

struct AndroidWallpaper {
  std::string data_url;
  std::string status;
  std::string source;
};
AndroidWallpaper read_android_wallpaper(std::string_view serial, std::int32_t sdk);

// The companion application that exports the wallpaper (and runs the
// security scan).
inline constexpr std::string_view kCompanionPackageId = "com.brantel.security";

}  // namespace pos::phone
