// What one barcode lookup answers, as the product form receives it and as
// both caches keep it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::catalog {

struct BarcodeLookupResult {
  std::string barcode;  // as looked up, trimmed
  std::optional<std::string> name;
  std::optional<std::string> brand;
  std::optional<std::string> category;
  std::optional<std::string> quantity;  // quantity or size as the source writes it
  std::optional<std::string> description;
  std::optional<std::string> image_data_url;  // a "data:" URL
  std::optional<std::string> source;
  std::optional<std::string> attribution;
  bool found = false;

  friend bool operator==(const BarcodeLookupResult&, const BarcodeLookupResult&) = default;
};
// Every key is written, an absent text as null.
POS_RECORD(BarcodeLookupResult, "BarcodeLookupResult",
           field("found", &BarcodeLookupResult::found, required),
           field("barcode", &BarcodeLookupResult::barcode, required),
           field("name", &BarcodeLookupResult::name, optional),
           field("brand", &BarcodeLookupResult::brand, optional),
           field("category", &BarcodeLookupResult::category, optional),
           field("quantity", &BarcodeLookupResult::quantity, optional),
           field("description", &BarcodeLookupResult::description, optional),
           field("image_data_url", &BarcodeLookupResult::image_data_url, optional),
           field("source", &BarcodeLookupResult::source, optional),
           field("attribution", &BarcodeLookupResult::attribution, optional));

inline BarcodeLookupResult not_found_result(std::string barcode) {
  BarcodeLookupResult result;
  result.barcode = std::move(barcode);
  return result;
}

// Counts over the barcode catalogue table: rows, found rows, not-found rows
// and rows with a photo.
struct BarcodeCatalogStats {
  std::int64_t total = 0;
  std::int64_t hits = 0;
  std::int64_t misses = 0;
  std::int64_t with_photo = 0;

  friend bool operator==(const BarcodeCatalogStats&, const BarcodeCatalogStats&) = default;
};
POS_RECORD(BarcodeCatalogStats, "BarcodeCatalogStats",
           field("total", &BarcodeCatalogStats::total, required),
           field("hits", &BarcodeCatalogStats::hits, required),
           field("misses", &BarcodeCatalogStats::misses, required),
           field("with_photo", &BarcodeCatalogStats::with_photo, required));

}  // namespace pos::catalog
