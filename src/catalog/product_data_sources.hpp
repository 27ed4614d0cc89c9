// The online half of the barcode lookup: asks the public product databases,
// in a fixed order and under each form of the barcode, and turns the first
// answer into a lookup result with its photo. Keeps no state, writes nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalog/barcode_lookup_client.hpp"
#include "catalog/barcode_lookup_record.hpp"
#include "catalog/product_data_parsers.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::catalog {

// Base addresses of the services, without a trailing "/". Each is a setting
// ("barcode_lookup_<service>_base_url") whose default is the real service.
struct ProductDataSources {
  std::string open_library = "https://openlibrary.org";
  std::string open_food_facts = "https://world.openfoodfacts.org";
  std::string open_products_facts = "https://world.openproductsfacts.org";
  std::string open_beauty_facts = "https://world.openbeautyfacts.org";
  std::string open_pet_food_facts = "https://world.openpetfoodfacts.org";
  std::string wikidata = "https://query.wikidata.org";
  std::string musicbrainz = "https://musicbrainz.org";
  std::string cover_art_archive = "https://coverartarchive.org";
};

// The configured addresses; a setting that is absent, unreadable or not an
// accepted base address (https, or http to this machine) leaves the default.
ProductDataSources read_product_data_sources(const db::Database& db);

struct OnlineLookupOptions {
  ProductDataSources sources;
  // Photo addresses come from replies: public hosts only by default.
  AddressPolicy photo_address_policy = public_addresses_only();
  // The caller's bound: no request runs past it.
  std::optional<LookupClock::time_point> give_up_at;
};

// The product facts of one product-facts database for one code: the request
// goes to `base` + "/" + code + ".json?fields=" + the field list.
std::optional<OnlineProductHit> request_product_facts_source(std::string_view source, std::string_view base,
                                                             std::string_view code, std::string_view language,
                                                             const OnlineLookupOptions& options);

// A JSON reply from `url` with a status of 200..299, or none.
std::optional<json::Value> fetch_lookup_json(std::string_view url, const OnlineLookupOptions& options,
                                             std::vector<std::string> headers = {});

// Never fails: a source that fails only has no hit. The answer's barcode is
// `barcode` whichever form matched.
BarcodeLookupResult lookup_barcode_online(std::string_view barcode, std::string_view language,
                                          const OnlineLookupOptions& options);

}  // namespace pos::catalog
