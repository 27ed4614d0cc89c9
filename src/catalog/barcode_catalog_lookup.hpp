// The front of the barcode lookup: public GTINs only, answered from the
// memory map, then from the barcode_catalog table while fresh, and only then
// from the online sources within a bound of 10 seconds. Every new answer is
// written back; when the sources know nothing, an old found row is served
// rather than forgotten. Never fails: database trouble is logged and the
// lookup goes on without the table.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/barcode_lookup_client.hpp"
#include "catalog/barcode_lookup_record.hpp"
#include "catalog/barcode_memory_cache.hpp"
#include "db/database.hpp"

namespace pos::catalog {

struct CatalogLookupEnvironment {
  BarcodeMemoryCache* memory = &barcode_memory_cache();
  std::chrono::milliseconds online_limit{10'000};
  // Photo addresses come from replies: public hosts only.
  AddressPolicy photo_address_policy = public_addresses_only();
};

// `language` none asks the sources in "en". Without a database the table is
// neither read nor written, and the sources are the default services.
BarcodeLookupResult lookup_barcode_catalog_cached(std::string_view barcode,
                                                  const std::optional<std::string>& language,
                                                  const db::Database* db,
                                                  const CatalogLookupEnvironment& environment = {});

}  // namespace pos::catalog
