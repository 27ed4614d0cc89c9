#include "phone/tools/iphone_tables.hpp"

#include <array>
#include <initializer_list>
#include <utility>

#include "db/value_helpers.hpp"

namespace pos::phone {
namespace {

struct NameRow {
  std::initializer_list<std::string_view> types;
  std::string_view name;
};

const NameRow kNames[] = {
    {{"iPhone5,1", "iPhone5,2"}, "iPhone 5"},
    {{"iPhone5,3", "iPhone5,4"}, "iPhone 5c"},
    {{"iPhone6,1", "iPhone6,2"}, "iPhone 5s"},
    {{"iPhone7,2"}, "iPhone 6"},
    {{"iPhone7,1"}, "iPhone 6 Plus"},
    {{"iPhone8,1"}, "iPhone 6s"},
    {{"iPhone8,2"}, "iPhone 6s Plus"},
    {{"iPhone8,4"}, "iPhone SE (1st generation)"},
    {{"iPhone9,1", "iPhone9,3"}, "iPhone 7"},
    {{"iPhone9,2", "iPhone9,4"}, "iPhone 7 Plus"},
    {{"iPhone10,1", "iPhone10,4"}, "iPhone 8"},
    {{"iPhone10,2", "iPhone10,5"}, "iPhone 8 Plus"},
    {{"iPhone10,3", "iPhone10,6"}, "iPhone X"},
    {{"iPhone11,2"}, "iPhone XS"},
    {{"iPhone11,4", "iPhone11,6"}, "iPhone XS Max"},
    {{"iPhone11,8"}, "iPhone XR"},
    {{"iPhone12,1"}, "iPhone 11"},
    {{"iPhone12,3"}, "iPhone 11 Pro"},
    {{"iPhone12,5"}, "iPhone 11 Pro Max"},
    {{"iPhone13,1"}, "iPhone 12 Mini"},
    {{"iPhone13,2"}, "iPhone 12"},
    {{"iPhone13,3"}, "iPhone 12 Pro"},
    {{"iPhone13,4"}, "iPhone 12 Pro Max"},
    {{"iPhone14,4"}, "iPhone 13 Mini"},
    {{"iPhone14,5"}, "iPhone 13"},
    {{"iPhone14,2"}, "iPhone 13 Pro"},
    {{"iPhone14,3"}, "iPhone 13 Pro Max"},
    {{"iPhone14,7"}, "iPhone 14"},
    {{"iPhone14,8"}, "iPhone 14 Plus"},
    {{"iPhone15,2"}, "iPhone 14 Pro"},
    {{"iPhone15,3"}, "iPhone 14 Pro Max"},
    {{"iPhone15,4"}, "iPhone 15"},
    {{"iPhone15,5"}, "iPhone 15 Plus"},
    {{"iPhone16,1"}, "iPhone 15 Pro"},
    {{"iPhone16,2"}, "iPhone 15 Pro Max"},
    {{"iPhone17,3"}, "iPhone 16"},
    {{"iPhone17,4"}, "iPhone 16 Plus"},
    {{"iPhone17,1"}, "iPhone 16 Pro"},
    {{"iPhone17,2"}, "iPhone 16 Pro Max"},
    {{"iPhone17,5"}, "iPhone 16e"},
    {{"iPhone18,3"}, "iPhone 17"},
    {{"iPhone18,1"}, "iPhone 17 Pro"},
    {{"iPhone18,2"}, "iPhone 17 Pro Max"},
    {{"iPhone18,4"}, "iPhone Air"},
    {{"iPhone18,5"}, "iPhone 17e"},
};

using Pair = std::pair<std::string_view, std::string_view>;

struct ColorTable {
  std::initializer_list<std::string_view> types;
  std::initializer_list<Pair> rows;
};

const ColorTable kEnclosureColors[] = {
    {{"iPhone12,1"}, {{"B6062A", "(PRODUCT)RED"}, {"1E1E1E", "Black"}, {"ABDDCA", "Green"}, {"D7D1E0", "Purple"},
                      {"FBF9F2", "White"}, {"FEE581", "Yellow"}}},
    {{"iPhone12,3", "iPhone12,5"}, {{"F4D2B9", "Gold"}, {"414A46", "Midnight Green"}, {"E0E0D8", "Silver"}, {"3A3839", "Space Gray"}}},
    {{"iPhone12,8"}, {{"AF0125", "(PRODUCT)RED"}, {"1D1D1F", "Black"}, {"F1F1F1", "White"}}},
    {{"iPhone13,1", "iPhone13,2"}, {{"AFA9DF", "Purple"}, {"DF3434", "(PRODUCT)RED"}, {"221C24", "Black"}, {"033356", "Blue"},
                                    {"DDF4D8", "Green"}, {"FDF4F4", "White"}}},
    {{"iPhone13,3", "iPhone13,4"}, {{"FCEFD9", "Gold"}, {"494846", "Graphite"}, {"304B55", "Pacific Blue"}, {"F3F4F0", "Silver"}}},
    {{"iPhone14,2", "iPhone14,3"}, {{"546554", "Alpine Green"}, {"F6E4C7", "Gold"}, {"4C4C4A", "Graphite"},
                                    {"93A9C0", "Sierra Blue"}, {"F1F1E7", "Silver"}}},
    {{"iPhone14,4", "iPhone14,5"}, {{"334434", "Green"}, {"96060D", "(PRODUCT)RED"}, {"235D7B", "Blue"}, {"151D23", "Midnight"},
                                    {"FCDDD8", "Pink"}, {"F9F4EE", "Starlight"}}},
    {{"iPhone14,6"}, {{"A10415", "(PRODUCT)RED"}, {"161E24", "Midnight"}, {"F7F2EE", "Starlight"}}},
    {{"iPhone14,7", "iPhone14,8"}, {{"F8D868", "Yellow"}, {"F80628", "(PRODUCT)RED"}, {"A8B8C8", "Blue"}, {"192928", "Midnight"},
                                    {"E8D8E8", "Purple"}, {"F8F8E7", "Starlight"}}},
    {{"iPhone15,2", "iPhone15,3"}, {{"595261", "Deep Purple"}, {"F3E6CC", "Gold"}, {"F0F2F2", "Silver"}, {"3B3937", "Space Black"}}},
    {{"iPhone15,4", "iPhone15,5"}, {{"4E4F4E", "Black"}, {"F3F8F8", "Blue"}, {"F3F8E8", "Green"}, {"FCE8E8", "Pink"},
                                    {"FCFBE4", "Yellow"}}},
    {{"iPhone16,1", "iPhone16,2"}, {{"464646", "Black Titanium"}, {"545A66", "Blue Titanium"}, {"A6A29B", "Natural Titanium"},
                                    {"EEEAE6", "White Titanium"}}},
    {{"iPhone17,1", "iPhone17,2"}, {{"4F4F4F", "Black Titanium"}, {"EBD8C8", "Desert Titanium"}, {"CBC7C0", "Natural Titanium"},
                                    {"ECECEA", "White Titanium"}}},
    {{"iPhone17,3", "iPhone17,4"}, {{"464747", "Black"}, {"F1A8D8", "Pink"}, {"AFD4D2", "Teal"}, {"94A6F1", "Ultramarine"},
                                    {"F7F7F5", "White"}}},
    {{"iPhone17,5"}, {{"404040", "Black"}, {"F6F6F4", "White"}}},
    {{"iPhone18,1", "iPhone18,2"}, {{"F8833E", "Cosmic Orange"}, {"4A5680", "Deep Blue"}, {"E7E7E7", "Silver"}}},
    {{"iPhone18,3"}, {{"464747", "Black"}, {"E7D7F2", "Lavender"}, {"A6BDDD", "Mist Blue"}, {"BAC79C", "Sage"}, {"F7F7F5", "White"}}},
    {{"iPhone18,4"}, {{"FCFCFC", "Cloud White"}, {"FAF2E5", "Light Gold"}, {"E5F2FA", "Sky Blue"}, {"0E0E0E", "Space Black"}}},
    {{"iPhone18,5"}, {{"404040", "Black"}, {"FCE7E6", "Soft Pink"}, {"F6F6F4", "White"}}},
};

const ColorTable kNumberColors[] = {
    {{"iPhone9,1", "iPhone9,2", "iPhone9,3", "iPhone9,4"},
     {{"1", "Black"}, {"2", "Silver"}, {"3", "Gold"}, {"4", "Rose Gold"}, {"5", "Jet Black"}, {"6", "(PRODUCT)RED"}}},
    {{"iPhone10,1", "iPhone10,2", "iPhone10,4", "iPhone10,5"},
     {{"1", "Space Gray"}, {"2", "Silver"}, {"3", "Gold"}, {"6", "(PRODUCT)RED"}, {"7", "Gold"}}},
    {{"iPhone10,3", "iPhone10,6"}, {{"1", "Space Gray"}, {"2", "Silver"}}},
    {{"iPhone11,2", "iPhone11,4", "iPhone11,6"}, {{"1", "Space Gray"}, {"2", "Silver"}, {"4", "Gold"}}},
    {{"iPhone11,8"}, {{"1", "Black"}, {"2", "White"}, {"6", "(PRODUCT)RED"}, {"7", "Yellow"}, {"8", "Coral"}, {"9", "Blue"}}},
    {{"iPhone12,1"}, {{"1", "Black"}, {"2", "White"}, {"6", "(PRODUCT)RED"}, {"7", "Yellow"}, {"17", "Purple"}, {"18", "Green"}}},
    {{"iPhone12,3", "iPhone12,5"}, {{"1", "Space Gray"}, {"2", "Silver"}, {"4", "Gold"}, {"18", "Midnight Green"}}},
    {{"iPhone12,8"}, {{"1", "Black"}, {"2", "White"}, {"6", "(PRODUCT)RED"}}},
    {{"iPhone13,1", "iPhone13,2"}, {{"1", "Black"}, {"2", "White"}, {"6", "(PRODUCT)RED"}, {"9", "Blue"}, {"17", "Purple"}, {"18", "Green"}}},
    {{"iPhone13,3", "iPhone13,4"}, {{"1", "Graphite"}, {"2", "Silver"}, {"3", "Gold"}, {"9", "Pacific Blue"}}},
    {{"iPhone14,2", "iPhone14,3"}, {{"1", "Graphite"}, {"2", "Silver"}, {"3", "Gold"}, {"9", "Sierra Blue"}, {"18", "Alpine Green"}}},
    {{"iPhone14,4", "iPhone14,5"}, {{"1", "Midnight"}, {"2", "Starlight"}, {"4", "Pink"}, {"6", "(PRODUCT)RED"}, {"9", "Blue"}, {"18", "Green"}}},
    {{"iPhone14,6"}, {{"1", "Midnight"}, {"2", "Starlight"}, {"6", "(PRODUCT)RED"}}},
    {{"iPhone14,7", "iPhone14,8"}, {{"1", "Midnight"}, {"2", "Starlight"}, {"6", "(PRODUCT)RED"}, {"7", "Yellow"}, {"9", "Blue"}, {"17", "Purple"}}},
    {{"iPhone15,2", "iPhone15,3"}, {{"1", "Space Black"}, {"2", "Silver"}, {"3", "Gold"}, {"17", "Deep Purple"}}},
    {{"iPhone15,4", "iPhone15,5"}, {{"1", "Black"}, {"4", "Pink"}, {"7", "Yellow"}, {"9", "Blue"}, {"18", "Green"}}},
    {{"iPhone16,1", "iPhone16,2"}, {{"1", "Black Titanium"}, {"2", "White Titanium"}, {"5", "Natural Titanium"}, {"9", "Blue Titanium"}}},
    {{"iPhone17,1", "iPhone17,2"}, {{"1", "Black Titanium"}, {"2", "White Titanium"}, {"4", "Desert Titanium"}, {"5", "Natural Titanium"}}},
    {{"iPhone17,3", "iPhone17,4"}, {{"1", "Black"}, {"2", "White"}, {"4", "Pink"}, {"9", "Ultramarine"}, {"18", "Teal"}}},
    {{"iPhone17,5"}, {{"1", "Black"}, {"2", "White"}}},
    {{"iPhone18,1", "iPhone18,2"}, {{"2", "Silver"}, {"8", "Cosmic Orange"}, {"9", "Deep Blue"}}},
    {{"iPhone18,3"}, {{"1", "Black"}, {"2", "White"}, {"9", "Mist Blue"}, {"17", "Lavender"}, {"18", "Sage"}}},
    {{"iPhone18,4"}, {{"1", "Space Black"}, {"2", "Cloud White"}, {"3", "Light Gold"}, {"9", "Sky Blue"}}},
    {{"iPhone18,5"}, {{"1", "Black"}, {"2", "White"}, {"4", "Soft Pink"}}},
};

struct RegionRow {
  std::initializer_list<std::string_view> codes;
  std::string_view countries;
};

const RegionRow kRegions[] = {
    {{"A", "C", "VC"}, "Canada"},
    {{"AA", "ZS"}, "United Arab Emirates"},
    {{"AB"}, "Egypt, Jordan, Saudi Arabia, United Arab Emirates"},
    {{"AE"}, "Bahrain, Kuwait, Qatar, Saudi Arabia, United Arab Emirates"},
    {{"AH"}, "Bahrain, Kuwait"},
    {{"AM", "LL"}, "United States, Canada"},
    {{"B"}, "Ireland, United Kingdom"},
    {{"BR"}, "Brazil (assembled in Brazil)"},
    {{"BZ"}, "Brazil (assembled in China)"},
    {{"CH"}, "China"},
    {{"CL"}, "Canada, Chile"},
    {{"CN", "SL"}, "Slovakia"},
    {{"CT", "TA"}, "Taiwan"},
    {{"CZ"}, "Czech Republic"},
    {{"D"}, "Germany"},
    {{"DN"}, "Austria, Germany, Netherlands"},
    {{"E"}, "Mexico"},
    {{"EE"}, "Estonia"},
    {{"F"}, "France"},
    {{"FB"}, "France, Luxembourg"},
    {{"FD"}, "Austria, Liechtenstein, Switzerland"},
    {{"FN", "QF"}, "France, Netherlands"},
    {{"FS"}, "Finland"},
    {{"GR"}, "Greece"},
    {{"HB"}, "Israel"},
    {{"HN"}, "India"},
    {{"HU", "SU", "UA"}, "Ukraine"},
    {{"IP", "T"}, "Italy"},
    {{"J"}, "Japan"},
    {{"KH"}, "China, South Korea"},
    {{"KN"}, "Denmark, Norway, United Kingdom"},
    {{"KS"}, "Finland, Sweden"},
    {{"LA"}, "Colombia, Ecuador, El Salvador, Guatemala, Honduras, Peru"},
    {{"LE"}, "Argentina"},
    {{"LP", "PL", "PM"}, "Poland"},
    {{"LT"}, "Lithuania"},
    {{"LV"}, "Latvia"},
    {{"LW"}, "United States"},
    {{"LZ"}, "Chile, Paraguay, Uruguay"},
    {{"MG"}, "Hungary"},
    {{"MO"}, "Macau, Hong Kong"},
    {{"MY"}, "Malaysia"},
    {{"N"}, "Netherlands"},
    {{"NF"}, "Belgium, France, Luxembourg, Netherlands"},
    {{"PA"}, "Australia, Hong Kong"},
    {{"PK"}, "Finland, Poland"},
    {{"PO"}, "Portugal"},
    {{"PP"}, "Philippines"},
    {{"QA", "Z"}, "United Arab Emirates, United Kingdom"},
    {{"QL"}, "Italy, Spain, Portugal"},
    {{"QN"}, "Denmark, Norway, Sweden, Iceland, United Kingdom, Israel"},
    {{"RK"}, "Kazakhstan"},
    {{"RM"}, "Russia, Kazakhstan"},
    {{"RO"}, "Romania"},
    {{"RP", "RR", "RS", "RU"}, "Russia"},
    {{"SA", "VN"}, "Vietnam"},
    {{"SE"}, "Serbia"},
    {{"SO"}, "South Africa"},
    {{"TH"}, "Thailand"},
    {{"TU"}, "Turkey"},
    {{"TY"}, "Italy, France, Netherlands"},
    {{"X"}, "Australia, New Zealand"},
    {{"Y"}, "Spain"},
    {{"ZA"}, "Singapore, Hong Kong"},
    {{"ZD"}, "Germany, Belgium, Luxembourg, Netherlands, Austria, France, Switzerland, Monaco, United Kingdom"},
    {{"ZF", "ZM"}, "France, United Kingdom"},
    {{"ZP"}, "Hong Kong, Macau, Australia, Taiwan"},
};

bool listed(std::initializer_list<std::string_view> list, std::string_view value) {
  for (auto item : list)
    if (item == value) return true;
  return false;
}

bool equal_ascii_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::optional<std::string_view> region_countries(std::string_view code) {
  if (code.empty()) return std::nullopt;
  for (const auto& row : kRegions)
    if (listed(row.codes, code)) return row.countries;
  return std::nullopt;
}

}  // namespace

std::string iphone_marketing_name(std::string_view product_type) {
  for (const auto& row : kNames)
    if (listed(row.types, product_type)) return std::string(row.name);
  return std::string(product_type);
}

IphoneColorReading iphone_color_from_code(std::string_view product_type, const std::optional<std::string>& code) {
  IphoneColorReading reading;
  if (!code || db::trim_unicode(*code).empty()) return reading;
  reading.color_raw = std::string(db::trim_unicode(*code));
  std::string_view key = reading.color_raw;
  while (key.starts_with('#')) key.remove_prefix(1);
  const auto type = db::trim_unicode(product_type);
  for (const auto& table : kEnclosureColors) {
    if (!listed(table.types, type)) continue;
    for (const auto& [hex, name] : table.rows) {
      if (equal_ascii_nocase(hex, key) || equal_ascii_nocase(name, reading.color_raw)) {
        reading.color = std::string(name);
        break;
      }
    }
    break;
  }
  if (reading.color.empty()) {
    for (const auto& table : kNumberColors) {
      if (!listed(table.types, type)) continue;
      for (const auto& [number, name] : table.rows)
        if (number == reading.color_raw) reading.color = std::string(name);
      break;
    }
  }
  if (!reading.color.empty()) {
    reading.color_source = "exact_enclosure_map";
    reading.color_is_exact = true;
  }
  return reading;
}

std::string region_code_from_text(std::string_view text) {
  std::string upper(db::trim_unicode(text));
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string_view part = upper;
  part = part.substr(0, part.find('/'));
  std::size_t start = part.size();
  while (start > 0 && part[start - 1] >= 'A' && part[start - 1] <= 'Z') --start;
  const auto run = part.substr(start);
  return run.size() == 1 || run.size() == 2 ? std::string(run) : std::string();
}

IphoneRegion iphone_region_from_codes(std::string_view region_info, std::string_view model_number) {
  for (auto input : {region_info, model_number}) {
    const auto code = region_code_from_text(input);
    if (auto countries = region_countries(code)) return {code + "/A", std::string(*countries), code};
  }
  return {std::string(db::trim_unicode(region_info)), "", region_code_from_text(region_info)};
}

TriState iphone_cellular_capability(const TextMap& lockdown, const TextMap& gestalt) {
  bool negative = false;
  for (const TextMap* map : {&lockdown, &gestalt}) {
    for (const char* key : {"TelephonyCapability", "CellularTelephonyCapability", "contains-cellular-radio"}) {
      auto it = map->find(key);
      if (it == map->end()) continue;
      const auto value = db::ascii_lower(db::trim_unicode(it->second));
      if (value == "1" || value == "yes" || value == "true") return TriState::True;
      if (value == "0" || value == "no" || value == "false") negative = true;
    }
  }
  return negative ? TriState::False : TriState::Unknown;
}

bool iphone_has_modem(const TextMap& lockdown, const TextMap& gestalt) {
  if (!lockdown.empty()) {
    auto it = lockdown.find("ProductType");
    if (it != lockdown.end() && db::trim_unicode(it->second).starts_with("iPhone")) return true;
  }
  if (iphone_cellular_capability(lockdown, gestalt) == TriState::True) return true;
  if (lockdown.empty()) return false;
  for (const char* key : {"BasebandVersion", "BasebandCertId", "BasebandChipID"}) {
    auto it = lockdown.find(key);
    if (it != lockdown.end() && !db::trim_unicode(it->second).empty()) return true;
  }
  return false;
}

bool iphone_lacks_modem(const TextMap& lockdown, const TextMap& gestalt) {
  if (!lockdown.empty()) {
    const auto type = map_value(lockdown, "ProductType").value_or("");
    const auto device_class = map_value(lockdown, "DeviceClass").value_or("");
    if (type.starts_with("iPod") || type.starts_with("AppleTV") || device_class == "AppleTV" || device_class == "iPod")
      return true;
  }
  return iphone_cellular_capability(lockdown, gestalt) == TriState::False;
}

}  // namespace pos::phone
