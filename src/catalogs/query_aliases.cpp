#include "catalogs/query_aliases.hpp"

#include <array>
#include <span>

namespace pos::catalogs {
namespace {

struct QueryAlias {
  std::string_view alias;
  std::string_view brand;
};

// The order matters: the second pass takes the first alias that fits.
constexpr std::array<QueryAlias, 38> kQueryBrandAliases{{
    {"motorola", "Motorola"}, {"samsung", "Samsung"}, {"oneplus", "OnePlus"}, {"1plus", "OnePlus"},
    {"iphone", "iPhone"},     {"realme", "Realme"},   {"xiaomi", "Xiaomi"},   {"huawei", "Huawei"},
    {"galaxy", "Samsung"},    {"redmi", "Redmi"},     {"honor", "Honor"},     {"infinix", "Infinix"},
    {"nothing", "Nothing"},   {"google", "Google"},   {"pixel", "Google"},    {"oppo", "OPPO"},
    {"vivo", "VIVO"},         {"poco", "Xiaomi"},     {"tecno", "Tecno"},     {"itel", "Itel"},
    {"nokia", "Nokia"},       {"sony", "Sony"},       {"meizu", "Meizu"},     {"asus", "ASUS"},
    {"moto", "Motorola"},     {"apple", "iPhone"},    {"iqoo", "VIVO"},       {"real", "Realme"},
    {"sam", "Samsung"},       {"hua", "Huawei"},      {"hon", "Honor"},       {"xm", "Xiaomi"},
    {"mi", "Xiaomi"},         {"rm", "Redmi"},        {"op", "OPPO"},         {"vo", "VIVO"},
    {"ip", "iPhone"},         {"nk", "Nokia"},  // "nk" only for cases
}};

std::span<const QueryAlias> aliases_of(CompatibilityCatalog catalog) {
  std::span<const QueryAlias> all(kQueryBrandAliases);
  return catalog == CompatibilityCatalog::Case ? all : all.first(all.size() - 1);
}

}  // namespace

std::optional<InferredBrand> infer_query_brand(std::string_view key, CompatibilityCatalog catalog) {
  if (key.empty()) return std::nullopt;
  const auto aliases = aliases_of(catalog);

  std::optional<std::string_view> only_brand;
  bool several_brands = false;
  for (const QueryAlias& row : aliases) {
    if (!row.alias.starts_with(key)) continue;
    if (!only_brand) {
      only_brand = row.brand;
    } else if (*only_brand != row.brand) {
      several_brands = true;
    }
  }
  if (only_brand && !several_brands) return InferredBrand{*only_brand, std::string()};

  for (const QueryAlias& row : aliases) {
    if (key.starts_with(row.alias)) return InferredBrand{row.brand, std::string(key.substr(row.alias.size()))};
  }
  return std::nullopt;
}

}  // namespace pos::catalogs
