// Pure readers of what adb prints about an Android phone: the property list,
// the modem question, IMEIs from properties, dumpsys and binder parcels, the
// binder call plans, the data partition's size and the battery readings.
// None runs a command or fails: unreadable text gives the empty or sentinel
// result.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pos::phone {

using PropertyMap = std::map<std::string, std::string>;

PropertyMap parse_getprop_output(std::string_view text);
bool has_cellular_modem(const PropertyMap& properties);
// The property (by name in byte order) whose value holds the most IMEIs.
std::optional<std::pair<std::string, std::vector<std::string>>> find_imei_property(const PropertyMap& properties);
std::vector<std::string> extract_imeis_from_labelled_lines(std::string_view text);

// One `service call iphonesubinfo` attempt: the code and the words after it.
struct ServiceCallPlan {
  std::uint32_t code = 0;
  std::vector<std::string> args;
  friend bool operator==(const ServiceCallPlan&, const ServiceCallPlan&) = default;
};
std::vector<std::vector<std::string>> iphonesubinfo_argument_tails(std::int32_t sdk);
std::vector<ServiceCallPlan> iphonesubinfo_primary_plans(std::int32_t sdk);
std::vector<ServiceCallPlan> iphonesubinfo_fallback_plans(std::int32_t sdk);

// The outcome of a `service call` dump.
struct ParcelText {
  std::string text;
};
struct ParcelNull {};
struct ParcelException {
  std::string message;
  std::int32_t code = 0;
};
struct ParcelNothing {};
using ParcelReply = std::variant<ParcelText, ParcelNull, ParcelException, ParcelNothing>;
ParcelReply parse_service_call_parcel(std::string_view text);
std::string decode_parcel_string16(const std::vector<std::uint32_t>& words);

// Total and used size of the data partition in GiB, one decimal each.
std::pair<double, double> parse_df_capacity_line(std::string_view line);
double parse_size_gib(std::string_view field);

// The signed 32-bit value of the first line labelled `label` (case and
// spaces folded), or -1.
std::int32_t dumpsys_int_field(std::string_view text, std::string_view label);

// One battery reading; -1 (-1.0 for the temperature) when unknown.
struct AndroidBatteryReadings {
  double temperature_c = -1.0;
  std::int32_t design_capacity_mah = -1;
  std::int32_t full_charge_capacity_mah = -1;
  std::int32_t health_percent = -1;
  std::int32_t current_ma = -1;
  std::int32_t charge_current_limit_ma = -1;
  std::int32_t voltage_mv = -1;
  std::int32_t cycle_count = -1;
};
AndroidBatteryReadings parse_android_battery_readings(std::string_view power_supply_text,
                                                      std::string_view battery_text,
                                                      std::string_view capacity_text);

// Rounds to the nearest whole number, halves away from zero, saturating to
// 32 bits (NaN gives 0).
std::int32_t round_to_i32(double value);

}  // namespace pos::phone
