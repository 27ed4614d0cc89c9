#include "phone/tools/android_parsers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "db/utf8.hpp"
#include "db/value_helpers.hpp"
#include "phone/tools/imei_text.hpp"
#include "phone/tools/tool_location.hpp"
#include "phone/tools/tool_maps.hpp"

namespace pos::phone {
namespace {

std::string_view trim(std::string_view text) { return db::trim_unicode(text); }

std::vector<std::string_view> split_white(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto c = db::decode_utf8_char(text, at);
    if (db::is_unicode_white_space(c.code_point)) {
      at += c.length;
      continue;
    }
    std::size_t end = at;
    while (end < text.size()) {
      const auto d = db::decode_utf8_char(text, end);
      if (db::is_unicode_white_space(d.code_point)) break;
      end += d.length;
    }
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::string normalise_label(std::string_view label) {
  auto lower = db::ascii_lower(label);
  std::replace(lower.begin(), lower.end(), ' ', '_');
  return lower;
}

double round_half_away(double value) { return std::round(value); }

}  // namespace

std::int32_t round_to_i32(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

PropertyMap parse_getprop_output(std::string_view text) {
  PropertyMap properties;
  for (auto line : tool_lines(text)) {
    line = trim(line);
    if (!line.starts_with('[')) continue;
    const auto split = line.find("]: [");
    if (split == std::string_view::npos) continue;
    const auto name = trim(line.substr(1, split - 1));
    if (name.empty()) continue;
    auto value = line.substr(split + 4);
    while (!value.empty() && value.back() == ']') value.remove_suffix(1);
    properties[std::string(name)] = std::string(trim(value));
  }
  return properties;
}

bool has_cellular_modem(const PropertyMap& properties) {
  if (properties.empty()) return false;
  if (auto it = properties.find("ro.radio.noril"); it != properties.end() && trim(it->second) == "true") return false;
  if (auto it = properties.find("gsm.current.phone-type"); it != properties.end()) {
    const auto value = trim(it->second);
    if (value == "0") return false;
    if (!value.empty()) return true;
  }
  for (const char* name : {"gsm.sim.state", "gsm.version.baseband", "ro.telephony.default_network"})
    if (properties.contains(name)) return true;
  return false;
}

std::optional<std::pair<std::string, std::vector<std::string>>> find_imei_property(const PropertyMap& properties) {
  std::optional<std::pair<std::string, std::vector<std::string>>> best;
  for (const auto& [name, value] : properties) {  // std::map iterates in byte order
    if (db::ascii_lower(name).find("imei") == std::string::npos) continue;
    auto imeis = extract_imeis_from_text(value);
    if (imeis.empty()) continue;
    if (!best || imeis.size() > best->second.size()) best.emplace(name, std::move(imeis));
  }
  return best;
}

std::vector<std::string> extract_imeis_from_labelled_lines(std::string_view text) {
  std::vector<std::string> found;
  for (auto line : tool_lines(text)) {
    const auto lower = db::ascii_lower(line);
    if (lower.find("device id") == std::string::npos && lower.find("imei") == std::string::npos) continue;
    for (auto& imei : extract_imeis_from_text(line))
      if (std::find(found.begin(), found.end(), imei) == found.end()) found.push_back(std::move(imei));
  }
  return found;
}

std::vector<std::vector<std::string>> iphonesubinfo_argument_tails(std::int32_t sdk) {
  const std::vector<std::string> one{"s16", "com.android.shell"};
  const std::vector<std::string> two{"s16", "com.android.shell", "s16", "com.android.shell"};
  if (sdk >= 30) return {two, one, {}};
  if (sdk >= 26) return {one, two, {}};
  return {{}, one};
}

namespace {

void add_plan(std::vector<ServiceCallPlan>& plans, std::uint32_t code, std::vector<std::string> head,
              const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  ServiceCallPlan plan{code, std::move(head)};
  if (std::find(plans.begin(), plans.end(), plan) == plans.end()) plans.push_back(std::move(plan));
}

}  // namespace

std::vector<ServiceCallPlan> iphonesubinfo_primary_plans(std::int32_t sdk) {
  std::vector<ServiceCallPlan> plans;
  for (const auto& tail : iphonesubinfo_argument_tails(sdk)) {
    add_plan(plans, 1, {}, tail);
    add_plan(plans, 3, {"i32", "0"}, tail);
    add_plan(plans, 3, {"i32", "1"}, tail);
  }
  return plans;
}

std::vector<ServiceCallPlan> iphonesubinfo_fallback_plans(std::int32_t sdk) {
  const auto first = iphonesubinfo_argument_tails(sdk).front();
  std::vector<ServiceCallPlan> plans;
  for (std::uint32_t code = 1; code <= 12; ++code) {
    add_plan(plans, code, {}, first);
    add_plan(plans, code, {"i32", "0"}, first);
  }
  const auto primary = iphonesubinfo_primary_plans(sdk);
  std::erase_if(plans, [&](const ServiceCallPlan& plan) {
    return std::find(primary.begin(), primary.end(), plan) != primary.end();
  });
  return plans;
}

std::string decode_parcel_string16(const std::vector<std::uint32_t>& words) {
  if (words.empty()) return {};
  const auto length = static_cast<std::int32_t>(words.front());
  if (length <= 0) return {};
  std::u16string units;
  for (std::size_t i = 1; i < words.size() && units.size() < static_cast<std::size_t>(length); ++i) {
    units.push_back(static_cast<char16_t>(words[i] & 0xFFFFu));
    units.push_back(static_cast<char16_t>(words[i] >> 16));
  }
  if (units.size() > static_cast<std::size_t>(length)) units.resize(static_cast<std::size_t>(length));
  std::string text;
  const auto append = [&](char32_t c) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (c >> 18));
      text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      append(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      append(0xFFFD);
    } else {
      append(u);
    }
  }
  return text;
}

ParcelReply parse_service_call_parcel(std::string_view text) {
  if (trim(text).empty() || text.find("Parcel(Error") != std::string_view::npos ||
      text.find("does not exist") != std::string_view::npos)
    return ParcelNothing{};
  std::vector<std::uint32_t> words;
  for (auto line : tool_lines(text)) {
    line = trim(line);
    if (!line.starts_with("0x")) continue;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    auto rest = line.substr(colon + 1);
    if (const auto quote = rest.find('\''); quote != std::string_view::npos) rest = rest.substr(0, quote);
    for (auto piece : split_white(rest)) {
      if (piece.size() != 8) continue;
      auto digits = piece;
      if (digits.front() == '+') digits.remove_prefix(1);
      std::uint32_t word = 0;
      auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), word, 16);
      if (ec == std::errc() && ptr == digits.data() + digits.size()) words.push_back(word);
    }
  }
  if (words.empty()) return ParcelNothing{};
  const std::vector<std::uint32_t> rest(words.begin() + 1, words.end());
  if (words.front() != 0) return ParcelException{decode_parcel_string16(rest), static_cast<std::int32_t>(words.front())};
  if (words.size() == 1) return ParcelNothing{};
  if (static_cast<std::int32_t>(words[1]) < 0) return ParcelNull{};
  return ParcelText{decode_parcel_string16(rest)};
}

double parse_size_gib(std::string_view field) {
  field = trim(field);
  if (field.empty()) return 0.0;
  const auto strip = [&](char unit) {
    while (!field.empty() && field.back() == unit) field.remove_suffix(1);
  };
  double scale = 1.0 / 1048576.0;
  if (field.back() == 'M') {
    strip('M');
    scale = 1.0 / 1024.0;
  } else if (field.back() == 'K') {
    strip('K');
    scale = 1.0 / 1048576.0;
  } else if (field.back() == 'G') {
    strip('G');
    scale = 1.0;
  }
  const auto value = read_decimal(field);
  return value ? *value * scale : 0.0;
}

std::pair<double, double> parse_df_capacity_line(std::string_view line) {
  const auto fields = split_white(line);
  if (fields.size() < 4) return {0.0, 0.0};
  const auto one_decimal = [](double x) { return round_half_away(x * 10.0) / 10.0; };
  return {one_decimal(parse_size_gib(fields[1])), one_decimal(parse_size_gib(fields[2]))};
}

std::int32_t dumpsys_int_field(std::string_view text, std::string_view label) {
  const auto wanted = normalise_label(label);
  for (auto line : tool_lines(text)) {
    line = trim(line);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (normalise_label(trim(line.substr(0, colon))) != wanted) continue;
    return read_signed_decimal<std::int32_t>(trim(line.substr(colon + 1))).value_or(-1);
  }
  return -1;
}

AndroidBatteryReadings parse_android_battery_readings(std::string_view power_supply_text,
                                                      std::string_view battery_text,
                                                      std::string_view capacity_text) {
  std::map<std::string, std::int64_t> attributes;
  for (auto line : tool_lines(power_supply_text)) {
    line = trim(line);
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const auto value = read_signed_decimal<std::int64_t>(trim(line.substr(eq + 1)));
    if (!value) continue;
    attributes.emplace(std::string(trim(line.substr(0, eq))), *value);  // the first value stays
  }
  // The value of the first key of `chain` that is present.
  const auto first_of = [&](std::initializer_list<const char*> chain) -> std::optional<std::int64_t> {
    for (const char* key : chain)
      if (auto it = attributes.find(key); it != attributes.end()) return it->second;
    return std::nullopt;
  };
  const auto magnitude = [](std::int64_t v) { return std::fabs(static_cast<double>(v)); };

  AndroidBatteryReadings r;

  // Design capacity: a power-supply value in range, else the capacity text.
  bool design_found = false;
  if (auto v = first_of({"charge_full_design", "battery_full_design"})) {
    double x = magnitude(*v);
    if (x > 100000) x /= 1000;
    if (x >= 100 && x <= 20000) {
      r.design_capacity_mah = round_to_i32(x);
      design_found = true;
    }
  }
  if (!design_found) {
    for (auto line : tool_lines(capacity_text)) {
      const auto colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      const auto words = split_white(line.substr(colon + 1));
      if (words.empty()) continue;
      auto word = words.front();
      const auto keep = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
      while (!word.empty() && !keep(word.front())) word.remove_prefix(1);
      while (!word.empty() && !keep(word.back())) word.remove_suffix(1);
      if (auto x = read_decimal(word); x && *x >= 100 && *x <= 20000) {
        r.design_capacity_mah = round_to_i32(*x);
        break;
      }
    }
  }

  if (auto v = first_of({"charge_full", "fcc"})) {
    double x = magnitude(*v);
    if (x > 100000) x /= 1000;
    if (x >= 100 && x <= 20000) r.full_charge_capacity_mah = round_to_i32(x);
  }

  // A dumpsys fallback for a current: magnitude, micro-amperes scaled, at most 30000.
  const auto current_from_dumpsys = [&](std::string_view label) -> std::int32_t {
    const auto raw = dumpsys_int_field(battery_text, label);
    if (raw == -1) return -1;
    double x = std::fabs(static_cast<double>(raw));
    if (x > 10000) x /= 1000;
    return x <= 30000 ? round_to_i32(x) : -1;
  };
  bool current_found = false;
  if (auto v = first_of({"current_now", "current_avg", "batt_current_ua_now"})) {
    double x = magnitude(*v);
    if (x > 10000) x /= 1000;
    if (x >= 0 && x <= 30000) {
      r.current_ma = round_to_i32(x);
      current_found = true;
    }
  }
  if (!current_found) r.current_ma = current_from_dumpsys("current_now");
  r.charge_current_limit_ma = current_from_dumpsys("max_charging_current");

  const auto voltage_in_range = [](double x) -> std::int32_t {
    if (x > 100000) x /= 1000;
    return x >= 2000 && x <= 20000 ? round_to_i32(x) : -1;
  };
  std::int32_t voltage = -1;
  if (auto v = first_of({"voltage_now"})) voltage = voltage_in_range(magnitude(*v));
  if (voltage == -1) {
    const auto raw = dumpsys_int_field(battery_text, "voltage");
    if (raw != -1) voltage = voltage_in_range(std::fabs(static_cast<double>(raw)));
  }
  r.voltage_mv = voltage;

  const auto temperature_in_range = [](double t) -> std::optional<double> {
    if (std::fabs(t) > 100) t /= 10;
    if (t >= -40 && t <= 100) return t;
    return std::nullopt;
  };
  std::optional<double> temperature;
  if (auto v = first_of({"temp", "battery_temp"})) temperature = temperature_in_range(static_cast<double>(*v));
  if (!temperature) {
    const auto raw = dumpsys_int_field(battery_text, "temperature");
    if (raw != -1) temperature = temperature_in_range(static_cast<double>(raw));
  }
  r.temperature_c = temperature.value_or(-1.0);

  bool cycles_found = false;
  if (auto v = first_of({"cycle_count", "batt_cycle", "battery_cycle"})) {
    if (*v >= 0 && *v <= 20000) {
      r.cycle_count = static_cast<std::int32_t>(*v);
      cycles_found = true;
    }
  }
  if (!cycles_found) {
    const auto raw = dumpsys_int_field(battery_text, "cycle_count");
    r.cycle_count = raw >= 0 ? raw : -1;
  }

  if (r.design_capacity_mah >= 1 && r.full_charge_capacity_mah >= 1) {
    const auto percent = round_to_i32(static_cast<double>(r.full_charge_capacity_mah) /
                                      static_cast<double>(r.design_capacity_mah) * 100.0);
    r.health_percent = std::clamp(percent, 0, 100);
  }
  return r;
}

}  // namespace pos::phone
