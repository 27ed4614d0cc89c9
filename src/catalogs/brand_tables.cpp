#include "catalogs/brand_tables.hpp"

#include <array>

namespace pos::catalogs {
namespace {

using W = std::string_view;

constexpr std::array oppo{W("oppo"), W("op")};
constexpr std::array vivo_aliases{W("vivo"), W("vo"), W("iqoo")};
constexpr std::array redmi_aliases{W("redmi"), W("rm"), W("xiaomi"), W("poco")};
constexpr std::array honor_aliases{W("honor"), W("hon"), W("huawei"), W("hua")};
constexpr std::array tecno{W("tecno")};
constexpr std::array xiaomi_aliases{W("xiaomi"), W("poco"), W("mi"), W("redmi"), W("rm")};
constexpr std::array xiaomi_display_aliases{W("xiaomi"), W("poco"), W("mi"), W("redmi"), W("rm"), W("xm")};
constexpr std::array huawei_aliases{W("huawei"), W("hua"), W("honor"), W("hon")};
constexpr std::array realme{W("realme"), W("real")};
constexpr std::array iphone{W("iphone"), W("apple"), W("ip")};
constexpr std::array samsung{W("samsung"), W("galaxy"), W("sam")};
constexpr std::array oneplus{W("oneplus"), W("1plus")};
constexpr std::array infinix{W("infinix")};
constexpr std::array motorola{W("motorola"), W("moto")};
constexpr std::array nokia_case{W("nokia"), W("nk")};
constexpr std::array nokia{W("nokia")};
constexpr std::array google{W("google"), W("pixel")};
constexpr std::array poco_case{W("poco"), W("xiaomi"), W("redmi"), W("rm")};
constexpr std::array itel{W("itel")};
constexpr std::array sony{W("sony")};
constexpr std::array asus{W("asus")};
constexpr std::array meizu{W("meizu")};
constexpr std::array nothing{W("nothing")};

constexpr std::array vivo_prefixes{W("vivo"), W("iqoo"), W("vo")};
constexpr std::array honor_prefixes{W("honor"), W("hon")};
constexpr std::array redmi_prefixes{W("redmi"), W("rm")};
constexpr std::array huawei_prefixes{W("huawei"), W("hua")};
constexpr std::array xiaomi_part_prefixes{W("xiaomi"), W("poco"), W("redmi"), W("rm"), W("xm"), W("mi")};
constexpr std::array xiaomi_display_prefixes{W("xiaomi"), W("poco"), W("xm"), W("mi")};

const BrandWords kBaseAliases[] = {
    {"oppo", oppo},       {"vivo", vivo_aliases},     {"redmi", redmi_aliases}, {"honor", honor_aliases},
    {"tecno", tecno},     {"xiaomi", xiaomi_aliases}, {"huawei", huawei_aliases}, {"realme", realme},
    {"iphone", iphone},   {"samsung", samsung},       {"oneplus", oneplus},     {"infinix", infinix},
    {"motorola", motorola},
};

const BrandWords kChargingAliases[] = {
    {"oppo", oppo},       {"vivo", vivo_aliases},     {"redmi", redmi_aliases}, {"honor", honor_aliases},
    {"tecno", tecno},     {"xiaomi", xiaomi_aliases}, {"huawei", huawei_aliases}, {"realme", realme},
    {"samsung", samsung}, {"oneplus", oneplus},       {"infinix", infinix},     {"motorola", motorola},
};

const BrandWords kCaseAliases[] = {
    {"oppo", oppo},         {"vivo", vivo_aliases},     {"redmi", redmi_aliases}, {"honor", honor_aliases},
    {"tecno", tecno},       {"xiaomi", xiaomi_aliases}, {"huawei", huawei_aliases}, {"realme", realme},
    {"iphone", iphone},     {"samsung", samsung},       {"oneplus", oneplus},     {"infinix", infinix},
    {"motorola", motorola}, {"nokia", nokia_case},      {"google", google},       {"poco", poco_case},
};

const BrandWords kDisplayAliases[] = {
    {"oppo", oppo},         {"vivo", vivo_aliases},             {"redmi", redmi_aliases}, {"honor", honor_aliases},
    {"tecno", tecno},       {"xiaomi", xiaomi_display_aliases}, {"huawei", huawei_aliases}, {"realme", realme},
    {"iphone", iphone},     {"samsung", samsung},               {"oneplus", oneplus},     {"infinix", infinix},
    {"motorola", motorola}, {"nokia", nokia},                   {"google", google},       {"itel", itel},
    {"sony", sony},         {"asus", asus},                     {"meizu", meizu},         {"nothing", nothing},
};

const BrandWords kPartPrefixes[] = {
    {"oppo", oppo},       {"vivo", vivo_prefixes},          {"honor", honor_prefixes}, {"redmi", redmi_prefixes},
    {"iphone", iphone},   {"huawei", huawei_prefixes},      {"xiaomi", xiaomi_part_prefixes}, {"realme", realme},
    {"samsung", samsung}, {"oneplus", oneplus},             {"motorola", motorola},
};

const BrandWords kDisplayPrefixes[] = {
    {"oppo", oppo},       {"vivo", vivo_prefixes},          {"honor", honor_prefixes}, {"redmi", redmi_prefixes},
    {"iphone", iphone},   {"huawei", huawei_prefixes},      {"xiaomi", xiaomi_display_prefixes}, {"realme", realme},
    {"samsung", samsung}, {"oneplus", oneplus},             {"motorola", motorola},
};

const BrandWords kCasePrefixes[] = {
    {"oppo", oppo},       {"vivo", vivo_prefixes},     {"honor", honor_prefixes}, {"redmi", redmi_prefixes},
    {"iphone", iphone},   {"huawei", huawei_prefixes}, {"xiaomi", xiaomi_display_prefixes}, {"realme", realme},
    {"samsung", samsung}, {"oneplus", oneplus},        {"motorola", motorola},    {"nokia", nokia_case},
};

const BrandWords* find_in(std::span<const BrandWords> table, std::string_view brand_lower) {
  for (const BrandWords& row : table) {
    if (row.brand == brand_lower) return &row;
  }
  return nullptr;
}

}  // namespace

const BrandWords* find_brand_aliases(CompatibilityCatalog catalog, std::string_view brand_lower) {
  switch (catalog) {
    case CompatibilityCatalog::Battery: return find_in(kBaseAliases, brand_lower);
    case CompatibilityCatalog::Charging: return find_in(kChargingAliases, brand_lower);
    case CompatibilityCatalog::Case: return find_in(kCaseAliases, brand_lower);
    case CompatibilityCatalog::Display:
    case CompatibilityCatalog::ScreenProtector: return find_in(kDisplayAliases, brand_lower);
  }
  return nullptr;
}

const BrandWords* find_brand_prefixes(CompatibilityCatalog catalog, std::string_view brand_lower) {
  switch (catalog) {
    case CompatibilityCatalog::Battery:
    case CompatibilityCatalog::Charging: return find_in(kPartPrefixes, brand_lower);
    case CompatibilityCatalog::Case: return find_in(kCasePrefixes, brand_lower);
    case CompatibilityCatalog::Display:
    case CompatibilityCatalog::ScreenProtector: return find_in(kDisplayPrefixes, brand_lower);
  }
  return nullptr;
}

}  // namespace pos::catalogs
