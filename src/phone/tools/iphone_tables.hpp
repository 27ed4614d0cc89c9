// The fixed tables that turn an iPhone's identifiers into what the shop
// sees: the marketing name of a product type, the colour of an enclosure
// code, the sales region of a region code with its countries, and whether
// the device has a cellular modem. Unlisted values get the stated fallback,
// never a guess.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "phone/tools/tool_maps.hpp"

namespace pos::phone {

std::string iphone_marketing_name(std::string_view product_type);

struct IphoneColorReading {
  std::string color;
  std::string color_source;  // "exact_enclosure_map" when recognised
  std::string color_raw;
  bool color_is_exact = false;
};
IphoneColorReading iphone_color_from_code(std::string_view product_type, const std::optional<std::string>& code);

std::string region_code_from_text(std::string_view text);

struct IphoneRegion {
  std::string region;
  std::string region_country;
  std::string region_code;
};
IphoneRegion iphone_region_from_codes(std::string_view region_info, std::string_view model_number);

TriState iphone_cellular_capability(const TextMap& lockdown, const TextMap& gestalt);
bool iphone_has_modem(const TextMap& lockdown, const TextMap& gestalt);
bool iphone_lacks_modem(const TextMap& lockdown, const TextMap& gestalt);

}  // namespace pos::phone
