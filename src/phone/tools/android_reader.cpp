#include "phone/tools/android_reader.hpp"

#include <algorithm>
#include <charconv>
#include <thread>

#include <fmt/format.h>

#include "base/base64.hpp"
#include "db/utf8.hpp"
#include "db/value_helpers.hpp"
#include "phone/tools/imei_text.hpp"
#include "phone/tools/tool_location.hpp"
#include "phone/tools/tool_maps.hpp"
#include "phone/tools/tool_runner.hpp"

namespace pos::phone {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::seconds kReadinessLimit{30};

std::string_view trim(std::string_view text) { return db::trim_unicode(text); }

std::string value_of(const PropertyMap& properties, std::string_view name) {
  auto it = properties.find(std::string(name));
  return it == properties.end() ? std::string() : it->second;
}

// From the dump when there is one, else one "getprop <name>" run.
std::string read_device_property(std::string_view serial, const PropertyMap& properties, std::string_view name) {
  if (!properties.empty()) return value_of(properties, name);
  return adb_shell(serial, {"getprop", std::string(name)});
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(prefix[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

// The model as the shop names it: the marketing name, else the model, with a
// leading brand word taken off.
std::string display_model_of(const std::string& brand, const std::string& model, const std::string& marketing) {
  std::string display = trim(marketing).empty() ? model : marketing;
  if (brand.size() < display.size() && starts_with_ascii_nocase(display, brand)) {
    const auto c = db::decode_utf8_char(display, brand.size());
    if (db::is_unicode_white_space(c.code_point)) display = std::string(trim(std::string_view(display).substr(brand.size())));
  }
  return display;
}

std::int32_t read_sdk(std::string_view text) { return read_signed_decimal<std::int32_t>(trim(text)).value_or(0); }

// One pass of binder calls; the candidates and their source, or none.
struct BinderLoop {
  std::string_view serial;
  std::vector<std::string>& trace;
  bool& security_refused;
  bool& null_answer;

  std::optional<std::pair<std::vector<std::string>, std::string>> run(const std::vector<std::string>& services,
                                                                      const std::vector<ServiceCallPlan>& plans) {
    for (const auto& service : services) {
      for (const auto& plan : plans) {
        std::vector<std::string> args{"service", "call", service, std::to_string(plan.code)};
        args.insert(args.end(), plan.args.begin(), plan.args.end());
        const auto reply = parse_service_call_parcel(adb_shell(serial, args));
        const auto label = service + "#" + std::to_string(plan.code);
        if (const auto* text = std::get_if<ParcelText>(&reply)) {
          auto imeis = extract_imeis_from_text(text->text);
          if (!imeis.empty()) {
            trace.push_back("binder " + label + " -> ok");
            return std::make_pair(std::move(imeis), "binder:" + label);
          }
        } else if (std::holds_alternative<ParcelNull>(reply)) {
          null_answer = true;
        } else if (const auto* failure = std::get_if<ParcelException>(&reply)) {
          if (failure->code == -1) security_refused = true;
          if (trace.size() < 6) {
            // The first 90 characters of the message.
            std::size_t cut = 0;
            for (int n = 0; n < 90 && cut < failure->message.size(); ++n)
              cut += db::decode_utf8_char(failure->message, cut).length;
            trace.push_back("binder " + label + " -> exception " + std::to_string(failure->code) + " " +
                            failure->message.substr(0, cut));
          }
        }
      }
    }
    return std::nullopt;
  }
};

AndroidImeiResult from_candidates(std::vector<std::string> candidates, std::string source,
                                  std::vector<std::string> trace) {
  AndroidImeiResult result;
  result.imei = candidates.at(0);
  if (candidates.size() > 1) result.imei2 = candidates[1];
  result.source = std::move(source);
  result.status = "read";
  result.trace = std::move(trace);
  return result;
}

std::string one_decimal(double value) { return fmt::format("{:.1f}", value); }

}  // namespace

AndroidImeiResult read_android_imei(std::string_view serial, const PropertyMap& properties, std::int32_t sdk) {
  std::vector<std::string> trace;
  bool security_refused = false, null_answer = false;

  std::vector<std::string> services;
  const auto service_list = adb_shell(serial, {"service", "list"});
  for (auto line : tool_lines(service_list)) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    auto head = line.substr(0, colon);
    while (!head.empty() && is_ascii_space(head.back())) head.remove_suffix(1);
    const auto space = head.find_last_of(" \t");
    auto name = std::string(trim(space == std::string_view::npos ? head : head.substr(space + 1)));
    if (name.find("phonesubinfo") != std::string::npos && std::find(services.begin(), services.end(), name) == services.end())
      services.push_back(std::move(name));
  }
  if (services.empty()) services.push_back("iphonesubinfo");

  BinderLoop binder{serial, trace, security_refused, null_answer};
  if (auto found = binder.run(services, iphonesubinfo_primary_plans(sdk)))
    return from_candidates(std::move(found->first), std::move(found->second), std::move(trace));

  if (auto property = find_imei_property(properties)) {
    trace.push_back("getprop " + property->first + " -> ok");
    return from_candidates(std::move(property->second), "getprop:" + property->first, std::move(trace));
  }

  if (auto dumped = extract_imeis_from_labelled_lines(adb_shell(serial, {"dumpsys", "iphonesubinfo"})); !dumped.empty()) {
    trace.push_back("dumpsys iphonesubinfo -> ok");
    return from_candidates(std::move(dumped), "dumpsys:iphonesubinfo", std::move(trace));
  }

  if (auto found = binder.run(services, iphonesubinfo_fallback_plans(sdk)))
    return from_candidates(std::move(found->first), std::move(found->second), std::move(trace));

  const auto su = parse_service_call_parcel(
      adb_shell(serial, {"su -c 'service call iphonesubinfo 1 s16 com.android.shell s16 com.android.shell'"}));
  if (const auto* text = std::get_if<ParcelText>(&su)) {
    if (auto imeis = extract_imeis_from_text(text->text); !imeis.empty()) {
      trace.push_back("su binder -> ok");
      return from_candidates(std::move(imeis), "binder:su", std::move(trace));
    }
  }

  AndroidImeiResult result;
  result.trace = std::move(trace);
  if (!has_cellular_modem(properties))
    result.status = "no_modem";
  else if (security_refused || sdk > 28)
    result.status = "restricted";
  else if (null_answer)
    result.status = "no_modem";
  else
    result.status = "unavailable";
  return result;
}

std::string battery_health_text(std::int32_t code) {
  switch (code) {
    case 2: return "good";
    case 3: return "overheat";
    case 4: return "dead";
    case 5: return "over_voltage";
    case 6: return "failure";
    default: return "unknown";
  }
}

AndroidPowerAndNetwork read_android_power_and_network(std::string_view serial, const PropertyMap& properties) {
  AndroidPowerAndNetwork r;
  const auto [total, used] = parse_df_capacity_line(adb_shell(serial, {"df /data | tail -1"}));
  r.storage_total_gb = total;
  r.storage_used_gb = used;

  const auto battery_text = adb_shell(serial, {"dumpsys", "battery"});
  const auto health_code = dumpsys_int_field(battery_text, "health");
  r.battery_level = dumpsys_int_field(battery_text, "level");

  const auto stats_text = adb_shell(serial, {"dumpsys batterystats | grep -i 'capacity' | head -20"});
  const auto property_capacity =
      first_meaningful_value(properties, {"ro.config.hw_battery_capacity", "ro.vendor.battery.capacity",
                                          "ro.boot.battery_capacity", "persist.sys.battery.capacity"});
  const auto capacity_text = trim(stats_text).empty() && !property_capacity.empty()
                                 ? "Capacity: " + property_capacity + " mAh"
                                 : stats_text;

  const auto combined = battery_text + "\n" + adb_shell(serial, {"dumpsys batteryproperties 2>/dev/null"});
  const auto sysfs_text = adb_shell(
      serial,
      {"for b in /sys/class/power_supply/*; do n=$(basename \"$b\"); case \"$n\" in "
       "*battery*|*Battery*|*bms*|*BMS*|*fg*) for f in charge_full_design charge_full fcc current_now current_avg "
       "batt_current_ua_now voltage_now temp battery_temp cycle_count batt_cycle battery_cycle; do if [ -r "
       "\"$b/$f\" ]; then printf '%s=' \"$f\"; cat \"$b/$f\"; fi; done;; esac; done"});
  r.battery = parse_android_battery_readings(sysfs_text, combined, capacity_text);
  r.health_status = battery_health_text(health_code);
  r.wifi_address = adb_shell(serial, {"cat /sys/class/net/wlan0/address 2>/dev/null"});
  r.bluetooth_address = value_of(properties, "persist.service.bdroid.bdaddr");
  return r;
}

AndroidWallpaper read_android_wallpaper(std::string_view serial, std::int32_t sdk) {
  constexpr std::string_view kCache = "/sdcard/Android/data/com.brantel.security/cache";
  const std::string status_file = std::string(kCache) + "/phone_register_wallpaper.status";
  const std::string image_file = std::string(kCache) + "/phone_register_wallpaper.jpg";
  AndroidWallpaper result;
  if (sdk > 32) {
    result.status = "platform_restricted";
    return result;
  }
  if (!adb_shell(serial, {"pm", "path", std::string(kCompanionPackageId)}).starts_with("package:")) {
    result.status = "companion_required";
    return result;
  }
  const auto broadcast = adb_shell(serial, {"am", "broadcast", "-a", "com.brantel.security.EXPORT_WALLPAPER", "-n",
                                            "com.brantel.security/.WallpaperExportReceiver"});
  if (broadcast.find("does not exist") != std::string::npos || broadcast.find("unable to resolve") != std::string::npos ||
      broadcast.find("Unknown receiver") != std::string::npos) {
    result.status = "companion_update_required";
    return result;
  }
  std::string status;
  for (int poll = 0; poll < 15; ++poll) {
    status = adb_shell(serial, {"cat", status_file});
    if (!(status.empty() || status == "working" || status.find("No such file") != std::string::npos)) break;
    if (poll + 1 < 15) std::this_thread::sleep_for(120ms);
  }
  if (status.starts_with("ready:")) {
    std::string bytes;
    if (auto copy = run_with_time_limit({adb_executable_path(), {"-s", std::string(serial), "exec-out", "cat", image_file}},
                                        kAdbLimit);
        copy && copy->exit_code == 0)
      bytes = std::move(copy->stdout_bytes);
    adb_shell(serial, {"rm", "-f", image_file, status_file});
    const bool whole_jpeg = bytes.size() >= 4 && bytes.size() <= 5'242'880 && bytes.starts_with("\xFF\xD8") &&
                            bytes.ends_with("\xFF\xD9");
    if (!whole_jpeg) {
      result.status = "transfer_failed";
      return result;
    }
    result.status = "read";
    result.data_url = "data:image/jpeg;base64," + base64_encode(bytes);
    result.source = "brantel_security:" + std::string(trim(std::string_view(status).substr(6)));
    return result;
  }
  if (status == "unavailable" || status == "decode_failed" || status == "encode_failed")
    result.status = "unavailable";
  else if (status == "permission_required")
    result.status = "permission_required";
  else if (status == "platform_restricted")
    result.status = "platform_restricted";
  else
    result.status = "companion_update_required";
  return result;
}

Result<PhoneDeviceInfo> read_android_details(std::string_view serial) {
  const auto readiness =
      TRY(run_with_time_limit({adb_executable_path(), {"-s", std::string(serial), "get-state"}}, kReadinessLimit));
  const auto state = tool_text(readiness.stdout_bytes);
  if (state != "device")
    return fail("Device not ready. State: '" + state +
                "'. Make sure USB debugging is enabled and you tapped 'Allow' on the phone.");

  const auto properties = parse_getprop_output(adb_shell(serial, {"getprop"}));
  const auto brand_raw = read_device_property(serial, properties, "ro.product.brand");
  const auto model_raw = read_device_property(serial, properties, "ro.product.model");
  const auto marketing = read_device_property(serial, properties, "ro.config.marketing_name");
  const auto display_model = display_model_of(brand_raw, model_raw, marketing);
  const auto model_number =
      trim(model_raw).empty() ? read_device_property(serial, properties, "ro.product.device") : model_raw;
  auto serial_number = read_device_property(serial, properties, "ro.serialno");
  if (serial_number.empty()) serial_number = std::string(serial);
  const auto release = read_device_property(serial, properties, "ro.build.version.release");
  const auto display_id = read_device_property(serial, properties, "ro.build.display.id");
  const auto sdk_text = read_device_property(serial, properties, "ro.build.version.sdk");
  const auto sdk = read_sdk(sdk_text);

  auto imei = read_android_imei(serial, properties, sdk);
  const auto power = read_android_power_and_network(serial, properties);
  const auto wallpaper = read_android_wallpaper(serial, sdk);

  PhoneDeviceInfo info;
  info.connection_type = "usb_android";
  info.connected = true;
  info.brand = capitalize_name(brand_raw);
  info.model = display_model;
  info.model_number = model_number;
  info.serial_number = serial_number;
  info.imei = imei.imei;
  info.imei2 = imei.imei2;
  info.imei_source = imei.source;
  info.imei_status = imei.status;
  info.color_source = "unknown";
  info.hardware_model = first_meaningful_value(properties, {"ro.product.hardwareversion", "ro.hardware"});
  info.os_version = "Android " + release;
  info.build_version = display_id;
  info.firmware_version = value_of(properties, "ro.build.version.incremental");
  info.storage_total_gb = power.storage_total_gb;
  info.storage_used_gb = power.storage_used_gb;
  info.battery_level_percent = power.battery_level;
  info.battery_health_percent = power.battery.health_percent;
  info.battery_health_status = power.health_status;
  info.battery_cycle_count = power.battery.cycle_count;
  info.battery_is_original = "unknown";
  info.battery_design_capacity_mah = power.battery.design_capacity_mah;
  info.battery_max_capacity_mah = power.battery.full_charge_capacity_mah;
  info.battery_current_ma = power.battery.current_ma;
  info.battery_charge_current_limit_ma = power.battery.charge_current_limit_ma;
  info.battery_voltage_mv = power.battery.voltage_mv;
  info.battery_temperature_c = power.battery.temperature_c;
  info.screen_is_original = "unknown";
  info.camera_is_original = "unknown";
  info.component_access = "tool_unsupported";
  info.display_authenticity = "unknown";
  info.taptic_serial_valid = "unknown";
  info.originality_note = "Android originality detection requires manual visual inspection.";
  info.cable_is_genuine = "unknown";
  info.wifi_address = power.wifi_address;
  info.bluetooth_address = power.bluetooth_address;
  info.board_id = value_of(properties, "ro.board.platform");
  info.chip_id = value_of(properties, "ro.hardware.chipname");
  info.region = value_of(properties, "ro.csc.country_code");
  info.carrier = value_of(properties, "gsm.operator.alpha");
  info.activation_state = "Active";
  info.factory_info = text_map_value({});
  info.factory_info_status = "unavailable";
  info.wallpaper_data_url = wallpaper.data_url;
  info.wallpaper_status = wallpaper.status;
  info.wallpaper_source = wallpaper.source;

  TextMap raw;
  raw["brand"] = brand_raw;
  raw["model"] = display_model;
  raw["android_version"] = release;
  raw["sdk_version"] = sdk_text;
  raw["battery_level"] = std::to_string(power.battery_level);
  raw["battery_health_enum"] = power.health_status;
  raw["battery_design_capacity_mah"] = std::to_string(power.battery.design_capacity_mah);
  raw["battery_full_charge_capacity_mah"] = std::to_string(power.battery.full_charge_capacity_mah);
  raw["battery_current_ma"] = std::to_string(power.battery.current_ma);
  raw["battery_charge_current_limit_ma"] = std::to_string(power.battery.charge_current_limit_ma);
  raw["battery_voltage_mv"] = std::to_string(power.battery.voltage_mv);
  raw["battery_cycle_count"] = std::to_string(power.battery.cycle_count);
  raw["battery_temperature_c"] = one_decimal(power.battery.temperature_c);
  raw["wallpaper_status"] = wallpaper.status;
  if (!wallpaper.source.empty()) raw["wallpaper_source"] = wallpaper.source;
  raw["security_patch"] = value_of(properties, "ro.build.version.security_patch");
  raw["imei_status"] = imei.status;
  raw["imei_source"] = imei.source;
  if (!imei.imei2.empty()) raw["imei2"] = imei.imei2;
  for (std::size_t n = 0; n < imei.trace.size(); ++n) raw["imei_trace." + std::to_string(n)] = imei.trace[n];
  info.raw_info = text_map_value(raw);
  return info;
}

}  // namespace pos::phone
