// What the register learns of phones attached over USB: which are attached,
// and everything one read of a device tells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::phone {

struct PhoneConnectionSummary {
  bool idevice_available = false;
  bool adb_available = false;
  std::int64_t iphone_connected_count = 0;
  std::int64_t android_connected_count = 0;
  std::vector<std::string> iphone_udids;
  std::vector<std::string> android_serials;
};
POS_RECORD(PhoneConnectionSummary, "PhoneConnectionSummary",
           field("idevice_available", &PhoneConnectionSummary::idevice_available, required),
           field("adb_available", &PhoneConnectionSummary::adb_available, required),
           field("iphone_connected_count", &PhoneConnectionSummary::iphone_connected_count, required),
           field("android_connected_count", &PhoneConnectionSummary::android_connected_count, required),
           field("iphone_udids", &PhoneConnectionSummary::iphone_udids, required),
           field("android_serials", &PhoneConnectionSummary::android_serials, required));

// One read of a device, as the phone diagnostics fill it. Numbers that are
// not finite are written as null.
struct PhoneDeviceInfo {
  std::string connection_type;
  bool connected = false;
  std::string brand;
  std::string model;
  std::string model_number;
  std::string serial_number;
  std::string imei;
  std::string imei2;
  std::string imei_source;
  std::string imei_status;
  std::string color;
  bool color_is_exact = false;
  std::string color_source;
  std::string color_raw;
  std::string hardware_model;
  std::string os_version;
  std::string build_version;
  std::string firmware_version;
  double storage_total_gb = 0;
  double storage_used_gb = 0;
  std::int32_t battery_level_percent = 0;
  std::int32_t battery_health_percent = 0;
  std::string battery_health_status;
  std::int32_t battery_cycle_count = 0;
  std::string battery_is_original;
  std::string battery_serial;
  std::int32_t battery_design_capacity_mah = 0;
  std::int32_t battery_max_capacity_mah = 0;
  std::int32_t battery_current_ma = 0;
  std::int32_t battery_charge_current_limit_ma = 0;
  std::int32_t battery_voltage_mv = 0;
  double battery_temperature_c = 0;
  std::string screen_is_original;
  std::string camera_is_original;
  std::string component_access;
  std::string display_authenticity;
  std::string taptic_serial;
  std::string taptic_serial_valid;
  std::vector<json::Value> camera_validation;
  std::string camera_source_node;
  std::string originality_note;
  std::string screen_serial;
  std::string coverglass_serial;
  std::string rear_camera_serial;
  std::string front_camera_serial;
  std::string rear_telephoto_camera_serial;
  std::string rear_superwide_camera_serial;
  std::string cable_is_genuine;
  std::string cable_manufacturer;
  std::string cable_model;
  std::string cable_serial;
  std::string wifi_address;
  std::string bluetooth_address;
  std::string logic_board_serial;
  std::string board_id;
  std::string chip_id;
  std::string region;
  std::string region_country;
  std::string region_code;
  std::string phone_number;
  std::string carrier;
  std::string activation_state;
  json::Value factory_info;
  std::string factory_info_source;
  std::string factory_info_status;
  std::string wallpaper_data_url;
  std::string wallpaper_status;
  std::string wallpaper_source;
  json::Value raw_info;
};
POS_RECORD(PhoneDeviceInfo, "PhoneDeviceInfo",
           field("connection_type", &PhoneDeviceInfo::connection_type, default_value),
           field("connected", &PhoneDeviceInfo::connected, default_value),
           field("brand", &PhoneDeviceInfo::brand, default_value),
           field("model", &PhoneDeviceInfo::model, default_value),
           field("model_number", &PhoneDeviceInfo::model_number, default_value),
           field("serial_number", &PhoneDeviceInfo::serial_number, default_value),
           field("imei", &PhoneDeviceInfo::imei, default_value),
           field("imei2", &PhoneDeviceInfo::imei2, default_value),
           field("imei_source", &PhoneDeviceInfo::imei_source, default_value),
           field("imei_status", &PhoneDeviceInfo::imei_status, default_value),
           field("color", &PhoneDeviceInfo::color, default_value),
           field("color_is_exact", &PhoneDeviceInfo::color_is_exact, default_value),
           field("color_source", &PhoneDeviceInfo::color_source, default_value),
           field("color_raw", &PhoneDeviceInfo::color_raw, default_value),
           field("hardware_model", &PhoneDeviceInfo::hardware_model, default_value),
           field("os_version", &PhoneDeviceInfo::os_version, default_value),
           field("build_version", &PhoneDeviceInfo::build_version, default_value),
           field("firmware_version", &PhoneDeviceInfo::firmware_version, default_value),
           field("storage_total_gb", &PhoneDeviceInfo::storage_total_gb, default_value),
           field("storage_used_gb", &PhoneDeviceInfo::storage_used_gb, default_value),
           field("battery_level_percent", &PhoneDeviceInfo::battery_level_percent, default_value),
           field("battery_health_percent", &PhoneDeviceInfo::battery_health_percent, default_value),
           field("battery_health_status", &PhoneDeviceInfo::battery_health_status, default_value),
           field("battery_cycle_count", &PhoneDeviceInfo::battery_cycle_count, default_value),
           field("battery_is_original", &PhoneDeviceInfo::battery_is_original, default_value),
           field("battery_serial", &PhoneDeviceInfo::battery_serial, default_value),
           field("battery_design_capacity_mah", &PhoneDeviceInfo::battery_design_capacity_mah, default_value),
           field("battery_max_capacity_mah", &PhoneDeviceInfo::battery_max_capacity_mah, default_value),
           field("battery_current_ma", &PhoneDeviceInfo::battery_current_ma, default_value),
           field("battery_charge_current_limit_ma", &PhoneDeviceInfo::battery_charge_current_limit_ma, default_value),
           field("battery_voltage_mv", &PhoneDeviceInfo::battery_voltage_mv, default_value),
           field("battery_temperature_c", &PhoneDeviceInfo::battery_temperature_c, default_value),
           field("screen_is_original", &PhoneDeviceInfo::screen_is_original, default_value),
           field("camera_is_original", &PhoneDeviceInfo::camera_is_original, default_value),
           field("component_access", &PhoneDeviceInfo::component_access, default_value),
           field("display_authenticity", &PhoneDeviceInfo::display_authenticity, default_value),
           field("taptic_serial", &PhoneDeviceInfo::taptic_serial, default_value),
           field("taptic_serial_valid", &PhoneDeviceInfo::taptic_serial_valid, default_value),
           field("camera_validation", &PhoneDeviceInfo::camera_validation, default_value),
           field("camera_source_node", &PhoneDeviceInfo::camera_source_node, default_value),
           field("originality_note", &PhoneDeviceInfo::originality_note, default_value),
           field("screen_serial", &PhoneDeviceInfo::screen_serial, default_value),
           field("coverglass_serial", &PhoneDeviceInfo::coverglass_serial, default_value),
           field("rear_camera_serial", &PhoneDeviceInfo::rear_camera_serial, default_value),
           field("front_camera_serial", &PhoneDeviceInfo::front_camera_serial, default_value),
           field("rear_telephoto_camera_serial", &PhoneDeviceInfo::rear_telephoto_camera_serial, default_value),
           field("rear_superwide_camera_serial", &PhoneDeviceInfo::rear_superwide_camera_serial, default_value),
           field("cable_is_genuine", &PhoneDeviceInfo::cable_is_genuine, default_value),
           field("cable_manufacturer", &PhoneDeviceInfo::cable_manufacturer, default_value),
           field("cable_model", &PhoneDeviceInfo::cable_model, default_value),
           field("cable_serial", &PhoneDeviceInfo::cable_serial, default_value),
           field("wifi_address", &PhoneDeviceInfo::wifi_address, default_value),
           field("bluetooth_address", &PhoneDeviceInfo::bluetooth_address, default_value),
           field("logic_board_serial", &PhoneDeviceInfo::logic_board_serial, default_value),
           field("board_id", &PhoneDeviceInfo::board_id, default_value),
           field("chip_id", &PhoneDeviceInfo::chip_id, default_value),
           field("region", &PhoneDeviceInfo::region, default_value),
           field("region_country", &PhoneDeviceInfo::region_country, default_value),
           field("region_code", &PhoneDeviceInfo::region_code, default_value),
           field("phone_number", &PhoneDeviceInfo::phone_number, default_value),
           field("carrier", &PhoneDeviceInfo::carrier, default_value),
           field("activation_state", &PhoneDeviceInfo::activation_state, default_value),
           field("factory_info", &PhoneDeviceInfo::factory_info, default_value),
           field("factory_info_source", &PhoneDeviceInfo::factory_info_source, default_value),
           field("factory_info_status", &PhoneDeviceInfo::factory_info_status, default_value),
           field("wallpaper_data_url", &PhoneDeviceInfo::wallpaper_data_url, default_value),
           field("wallpaper_status", &PhoneDeviceInfo::wallpaper_status, default_value),
           field("wallpaper_source", &PhoneDeviceInfo::wallpaper_source, default_value),
           field("raw_info", &PhoneDeviceInfo::raw_info, default_value));

}  // namespace pos::phone
