// The fixed brand tables of the scorers: the aliases that name a group's
// brand and the prefixes removed from the front of a key, per catalogue.
#pragma once

#include <span>
#include <string_view>

#include "catalogs/model_keys.hpp"

namespace pos::catalogs {

struct BrandWords {
  std::string_view brand;                     // brand lower form
  std::span<const std::string_view> words;    // in the order tried
};

// Null when the catalogue's table has no row for `brand_lower`.
const BrandWords* find_brand_aliases(CompatibilityCatalog catalog, std::string_view brand_lower);
const BrandWords* find_brand_prefixes(CompatibilityCatalog catalog, std::string_view brand_lower);

}  // namespace pos::catalogs
