#include "phone/tools/iphone_reader.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "db/utf8.hpp"
#include "db/value_helpers.hpp"
#include "phone/tools/android_parsers.hpp"
#include "phone/tools/imei_text.hpp"
#include "phone/tools/iphone_tables.hpp"
#include "phone/tools/iphone_wallpaper.hpp"
#include "phone/tools/tool_location.hpp"

namespace pos::phone {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::seconds kWallpaperLimit{12};

std::string lockdown_value(const TextMap& lockdown, const char* name) { return map_value(lockdown, name).value_or(""); }

double one_decimal(double value) { return std::round(value * 10.0) / 10.0; }

const char* tri_text(TriState value) {
  switch (value) {
    case TriState::True: return "yes";
    case TriState::False: return "no";
    default: return "unknown";
  }
}

const char* access_text(const ComponentSerialsAnswer& answer) {
  if (std::holds_alternative<ComponentValues>(answer)) return "read";
  if (std::holds_alternative<ComponentStatus>(answer)) return "refused_by_device";
  return "tool_unsupported";
}

// The wallpaper, abandoned when it takes longer than its bound.
IphoneWallpaper bounded_wallpaper(const std::optional<std::string>& udid) {
  auto promise = std::make_shared<std::promise<IphoneWallpaper>>();
  auto future = promise->get_future();
  std::thread([promise, udid] { promise->set_value(read_iphone_wallpaper(udid)); }).detach();
  if (future.wait_for(kWallpaperLimit) == std::future_status::ready) return future.get();
  return {"", "unavailable", ""};
}

const std::vector<std::string> kSingleKeys{"InternationalMobileEquipmentIdentity", "InternationalMobileEquipmentIdentity2",
                                           "IMEI", "IMEI2", "DeviceEnclosureColor", "DeviceEnclosureRGBColor",
                                           "DeviceHousingColor", "DeviceBackingColor"};

const std::vector<std::string> kGestaltKeys{
    "InternationalMobileEquipmentIdentity", "InternationalMobileEquipmentIdentity2", "TelephonyCapability",
    "CellularTelephonyCapability", "contains-cellular-radio", "DeviceEnclosureColor", "DeviceEnclosureRGBColor",
    "DeviceHousingColor", "DeviceBackingColor", "MLBSerialNumber", "EthernetMacAddress"};

}  // namespace

void compute_iphone_storage(const TextMap& disk_usage, PhoneDeviceInfo& info) {
  constexpr double kGib = 1073741824.0;
  bool have_total = false;
  if (auto total = map_value(disk_usage, "TotalDiskCapacity"))
    if (auto bytes = read_decimal(db::trim_unicode(*total))) {
      info.storage_total_gb = one_decimal(*bytes / kGib);
      have_total = true;
    }
  // Without a total there is nothing to subtract the free space from.
  if (auto available = map_value(disk_usage, "TotalDataAvailable"); available && have_total)
    if (auto bytes = read_decimal(db::trim_unicode(*available))) info.storage_used_gb = one_decimal(info.storage_total_gb - *bytes / kGib);
}

void compute_iphone_battery(const TextMap& battery_domain, const TextMap& power_entry, const TextMap& gestalt,
                            const TextMap& lockdown, PhoneDeviceInfo& info) {
  if (auto health = first_integer_from_maps({&battery_domain, &power_entry, &gestalt, &lockdown},
                                            {"MaximumCapacityPercent", "BatteryHealthMaximumCapacityPercent",
                                             "BatteryHealth", "MaximumCapacity"})) {
    info.battery_health_percent = *health;
  } else {
    info.battery_health_percent = -1;
    const auto design = first_number_from_maps({&battery_domain, &power_entry, &gestalt},
                                                {"DesignCapacity", "AppleRawBatteryDesignCapacity", "DesignCycleCapacity"});
    const auto full = first_number_from_maps({&battery_domain, &power_entry, &gestalt},
                                              {"NominalChargeCapacity", "AppleRawCurrentCapacity", "MaxCapacity",
                                               "FullChargeCapacity"});
    if (design && full && *design > 0) {
      info.battery_health_percent = std::clamp(round_to_i32(*full / *design * 100.0), 0, 100);
    }
  }
  const auto level = first_integer_from_maps({&power_entry, &battery_domain, &gestalt, &lockdown},
                                             {"CurrentCapacity", "BatteryCurrentCapacity", "BatteryLevel"});
  info.battery_level_percent = level && *level >= 0 && *level <= 100 ? *level : -1;
  info.battery_cycle_count = first_integer_from_maps({&battery_domain, &power_entry, &gestalt, &lockdown},
                                                     {"CycleCount", "BatteryCycleCount", "AppleRawMaxCapacityCycleCount"})
                                 .value_or(-1);
  info.battery_design_capacity_mah =
      first_integer_from_maps({&power_entry, &battery_domain}, {"DesignCapacity", "AppleRawBatteryDesignCapacity"}).value_or(-1);
  info.battery_max_capacity_mah =
      first_integer_from_maps({&power_entry, &battery_domain}, {"AppleRawMaxCapacity", "MaxCapacity", "NominalChargeCapacity"})
          .value_or(-1);
  const auto identity = battery_serial_from_maps({&power_entry, &battery_domain, &gestalt, &lockdown});
  info.battery_is_original = identity.status;
  info.battery_serial = identity.serial;
}

void compute_iphone_cable(const TextMap& port_entry, PhoneDeviceInfo& info) {
  auto cable = lightning_cable_verdict(port_entry);
  info.cable_is_genuine = std::move(cable.verdict);
  info.cable_manufacturer = std::move(cable.manufacturer);
  info.cable_model = std::move(cable.model);
  info.cable_serial = std::move(cable.serial);
}

TextMap compute_iphone_parts(const IphoneComponentIdentity& report, const TextMap& gestalt,
                             const ComponentSerialsAnswer& component_query, PhoneDeviceInfo& info) {
  const auto or_gestalt = [&](const std::string& reported, std::initializer_list<std::string_view> keys) {
    return !reported.empty() ? reported : first_meaningful_value(gestalt, keys);
  };
  info.rear_camera_serial =
      or_gestalt(report.rear_camera_serial, {"RearFacingCameraModuleSerialNumber", "RearCameraSerialNumber"});
  info.front_camera_serial =
      or_gestalt(report.front_camera_serial, {"FrontFacingCameraModuleSerialNumber", "FrontCameraSerialNumber"});
  info.rear_superwide_camera_serial =
      or_gestalt(report.rear_superwide_camera_serial, {"RearFacingSuperWideCameraModuleSerialNumber"});
  info.rear_telephoto_camera_serial =
      or_gestalt(report.rear_telephoto_camera_serial, {"RearFacingTelephotoCameraModuleSerialNumber"});
  info.screen_serial = !report.screen_serial.empty()
                           ? report.screen_serial
                           : panel_serial_base(first_meaningful_value(
                                 gestalt, {"DisplaySerialNumber", "ScreenSerialNumber", "RawPanelSerialNumber"}));
  info.coverglass_serial = !report.coverglass_serial.empty()
                               ? report.coverglass_serial
                               : decode_serial_text(first_meaningful_value(gestalt, {"CoverglassSerialNumber"}));

  const auto a = report.display_authentic, t = report.display_trusted;
  if (a == TriState::False || t == TriState::False)
    info.display_authenticity = "not_genuine";
  else if (a == TriState::True && t == TriState::True)
    info.display_authenticity = "genuine";
  else
    info.display_authenticity = "unknown";

  info.taptic_serial = report.taptic_serial;
  info.taptic_serial_valid = tri_text(report.taptic_serial_valid);
  info.camera_validation.clear();
  for (const auto& [name, value] : report.camera_validation) info.camera_validation.emplace_back(name + "=" + value);
  info.camera_source_node = report.camera_source_node;
  info.screen_is_original = info.display_authenticity == "genuine"       ? "yes"
                            : info.display_authenticity == "not_genuine" ? "no"
                                                                         : "unknown";
  const bool camera_read = !report.rear_camera_serial.empty() || !report.rear_superwide_camera_serial.empty() ||
                           !report.rear_telephoto_camera_serial.empty() || !report.front_camera_serial.empty();
  info.camera_is_original = camera_read ? "read" : "unknown";
  info.component_access = camera_read ? "read" : access_text(component_query);
  info.originality_note = component_originality_note(info.screen_is_original, info.camera_is_original);

  TextMap entries;
  entries["diagnostics.component_access"] = access_text(component_query);
  if (const auto* status = std::get_if<ComponentStatus>(&component_query))
    entries["diagnostics.component_status"] = status->status;
  if (const auto* failed = std::get_if<ComponentFailed>(&component_query))
    entries["diagnostics.component_error"] = failed->error;
  return entries;
}

Result<PhoneDeviceInfo> read_iphone_details(const std::optional<std::string>& udid) {
  // 1. The full lockdown dump.
  const auto dump = TRY(run_with_time_limit(ios_command("ideviceinfo", udid, {}), kIosToolLimit));
  if (dump.exit_code != 0) return fail("ideviceinfo failed: " + tool_text(dump.stderr_bytes));
  TextMap lockdown = parse_domain_lines(db::utf8_lossy(dump.stdout_bytes));

  // 2. The names the dump left blank, one by one.
  std::vector<std::string> direct_keys;
  for (const auto& name : kSingleKeys) {
    if (auto it = lockdown.find(name); it != lockdown.end() && !db::trim_unicode(it->second).empty()) continue;
    auto run = run_with_time_limit(ios_command("ideviceinfo", udid, {"-k", name}), kIosToolLimit);
    if (!run || run->exit_code != 0) continue;
    auto value = tool_text(run->stdout_bytes);
    if (value.empty()) continue;
    lockdown[name] = std::move(value);
    direct_keys.push_back(name);
  }

  // 3-5. Battery domain and the diagnostics tool.
  const auto battery_domain = query_ideviceinfo_domain(udid, "com.apple.mobile.battery");
  const bool diagnostics_present = is_idevicediagnostics_available();
  TextMap gestalt, power_entry, port_entry;
  ComponentSerialsAnswer component_query = ComponentFailed{"idevicediagnostics not installed"};
  FactoryIdentityReading factory{"tool_unsupported", "", "idevicediagnostics not installed", {}};
  if (diagnostics_present) {
    gestalt = query_gestalt_keys(udid, kGestaltKeys);
    component_query = query_component_serials(udid);
    if (const auto* values = std::get_if<ComponentValues>(&component_query))
      for (const auto& [key, value] : values->values) gestalt[key] = value;
    factory = read_iphone_factory_identity(udid);
    power_entry = query_ioreg_entry(udid, "IOPMPowerSource");
    if (power_entry.empty()) power_entry = query_ioreg_entry(udid, "AppleSmartBattery");
    if (power_entry.empty()) power_entry = query_ioreg_entry(udid, "AppleARMPMUCharger");
    port_entry = query_ioreg_entry(udid, "Port-Lightning");
    if (port_entry.empty()) port_entry = query_ioreg_entry(udid, "AppleTriStarBuiltIn");
  }

  // 6. The record from the lockdown values.
  PhoneDeviceInfo info;
  info.connection_type = "usb_iphone";
  info.connected = true;
  info.brand = "Apple";
  info.model = lockdown_value(lockdown, "ProductType");
  info.model_number = lockdown_value(lockdown, "ModelNumber");
  info.serial_number = lockdown_value(lockdown, "SerialNumber");
  info.hardware_model = lockdown_value(lockdown, "HardwareModel");
  if (const auto version = lockdown_value(lockdown, "ProductVersion"); !db::trim_unicode(version).empty())
    info.os_version = "iOS " + version;
  info.build_version = lockdown_value(lockdown, "BuildVersion");
  info.firmware_version = lockdown_value(lockdown, "FirmwareVersion");
  info.wifi_address = lockdown_value(lockdown, "WiFiAddress");
  info.bluetooth_address = lockdown_value(lockdown, "BluetoothAddress");
  info.board_id = lockdown_value(lockdown, "BoardId");
  info.chip_id = lockdown_value(lockdown, "ChipID");
  info.region = lockdown_value(lockdown, "RegionInfo");
  info.phone_number = lockdown_value(lockdown, "PhoneNumber");
  info.carrier = lockdown_value(lockdown, "CarrierBundleInfoArray");
  info.activation_state = lockdown_value(lockdown, "ActivationState");
  info.battery_current_ma = -1;
  info.battery_charge_current_limit_ma = -1;
  info.battery_voltage_mv = -1;
  info.battery_temperature_c = -1.0;
  info.factory_info = text_map_value(factory.fields);
  info.factory_info_source = factory.source;
  info.factory_info_status = factory.status;
  info.logic_board_serial = first_meaningful_value(gestalt, {"MLBSerialNumber"});

  // 7-8. Colour.
  std::optional<std::string> raw_color;
  for (const char* key : {"DeviceEnclosureColor", "DeviceEnclosureRGBColor", "DeviceHousingColor", "DeviceBackingColor"}) {
    for (const TextMap* map : {&lockdown, &gestalt}) {
      if (auto value = map_value(*map, key); value && !db::trim_unicode(*value).empty()) {
        raw_color = value;
        break;
      }
    }
    if (raw_color) break;
  }
  const auto color = iphone_color_from_code(info.model, raw_color);
  info.color = color.color;
  info.color_is_exact = color.color_is_exact;
  info.color_raw = color.color_raw;
  info.color_source = color.color_source.empty() ? "unknown" : color.color_source;

  // 9-11. Model name, region, IMEIs.
  info.model = iphone_marketing_name(info.model);
  const auto region = iphone_region_from_codes(info.region, info.model_number);
  info.region = region.region;
  info.region_country = region.region_country;
  info.region_code = region.region_code;
  const auto imeis = select_iphone_imeis(lockdown, gestalt);
  info.imei = imeis.imei;
  info.imei2 = imeis.imei2;
  info.imei_source = imeis.source;
  if (!info.imei.empty())
    info.imei_status = is_plausible_imei(info.imei) ? "read" : "unverified";
  else if (iphone_has_modem(lockdown, gestalt))
    info.imei_status = "unavailable";
  else if (iphone_lacks_modem(lockdown, gestalt))
    info.imei_status = "no_modem";
  else
    info.imei_status = "unavailable";

  // 12-15. Storage, battery, cable, parts.
  compute_iphone_storage(query_ideviceinfo_domain(udid, "com.apple.disk_usage"), info);
  compute_iphone_battery(battery_domain, power_entry, gestalt, lockdown, info);
  compute_iphone_cable(port_entry, info);
  const auto report = diagnostics_present ? read_iphone_component_identity(udid) : IphoneComponentIdentity{};
  const auto component_entries = compute_iphone_parts(report, gestalt, component_query, info);

  // 16. The raw values.
  TextMap raw = lockdown;
  const auto copy_prefixed = [&](const char* prefix, const TextMap& map) {
    for (const auto& [key, value] : map) raw[prefix + key] = value;
  };
  copy_prefixed("battery.", battery_domain);
  copy_prefixed("diag.", power_entry);
  copy_prefixed("power.", power_entry);
  copy_prefixed("cable.", port_entry);
  copy_prefixed("mg.", gestalt);
  copy_prefixed("factory.", factory.fields);
  raw["diagnostics.factory_info_status"] = info.factory_info_status;
  if (!factory.detail.empty()) raw["diagnostics.factory_info_detail"] = factory.detail;
  raw["derived.battery_health_percent"] = std::to_string(info.battery_health_percent);
  raw["derived.battery_cycle_count"] = std::to_string(info.battery_cycle_count);
  raw["derived.battery_is_original"] = info.battery_is_original;
  raw["derived.battery_serial"] = info.battery_serial;
  raw["derived.battery_design_capacity_mah"] = std::to_string(info.battery_design_capacity_mah);
  raw["derived.battery_max_capacity_mah"] = std::to_string(info.battery_max_capacity_mah);
  raw["derived.cable_is_genuine"] = info.cable_is_genuine;
  raw["derived.cable_manufacturer"] = info.cable_manufacturer;
  raw["derived.screen_is_original"] = info.screen_is_original;
  raw["derived.camera_is_original"] = info.camera_is_original;
  raw["derived.originality_note"] = info.originality_note;
  raw["derived.color"] = info.color;
  raw["derived.color_source"] = info.color_source;
  raw["derived.color_raw"] = info.color_raw;
  raw["derived.color_is_exact"] = info.color_is_exact ? "true" : "false";
  raw["derived.imei_source"] = info.imei_source;
  raw["derived.imei_status"] = info.imei_status;
  if (!direct_keys.empty()) {
    std::string joined;
    for (const auto& key : direct_keys) joined += (joined.empty() ? "" : ",") + key;
    raw["diagnostics.lockdown_direct_keys"] = joined;
  }
  raw["derived.product_type"] = lockdown_value(lockdown, "ProductType");
  raw["diagnostics.tool_status"] = is_idevicediagnostics_available() ? "available" : "missing_idevicediagnostics";
  for (const auto& [key, value] : component_entries) raw[key] = value;
  raw["derived.display_authenticity"] = info.display_authenticity;
  if (!report.panel_serial.empty()) raw["ioreg.product.raw-panel-serial-number"] = report.panel_serial;
  if (!report.coverglass_serial.empty()) raw["ioreg.product.coverglass-serial-number"] = report.coverglass_serial;
  raw["derived.taptic_serial_valid"] = info.taptic_serial_valid;
  raw["derived.camera_source_node"] = info.camera_source_node;
  if (!info.camera_validation.empty()) {
    std::string joined;
    for (const auto& item : info.camera_validation)
      joined += (joined.empty() ? "" : ", ") + (item.get_string() ? *item.get_string() : std::string());
    raw["derived.camera_validation"] = joined;
  }
  raw["diagnostics.ideviceinfo_version"] = idevice_tool_version("ideviceinfo");
  raw["diagnostics.idevicediagnostics_version"] = idevice_tool_version("idevicediagnostics");

  // 17. The wallpaper, bounded.
  const auto wallpaper = bounded_wallpaper(udid);
  info.wallpaper_data_url = wallpaper.data_url;
  info.wallpaper_status = wallpaper.status;
  info.wallpaper_source = wallpaper.source;
  if (!wallpaper.status.empty()) raw["derived.wallpaper_status"] = wallpaper.status;
  if (!wallpaper.source.empty()) raw["derived.wallpaper_source"] = wallpaper.source;
  info.raw_info = text_map_value(raw);
  return info;
}

}  // namespace pos::phone
