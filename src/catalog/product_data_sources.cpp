#include "catalog/product_data_sources.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "base/log.hpp"
#include "catalog/barcode_gtin.hpp"
#include "catalog/lookup_url.hpp"
#include "catalog/product_image_download.hpp"
#include "db/settings.hpp"
#include "json/json.hpp"

namespace pos::catalog {
namespace {

constexpr std::string_view kFactsFields =
    "product_name,product_name_en,product_name_fr,product_name_ar,generic_name,generic_name_en,generic_name_fr,"
    "brands,categories,quantity,image_front_small_url,image_front_url,image_small_url,image_url";

struct SourceSetting {
  std::string_view key;
  std::string ProductDataSources::*base;
};
constexpr std::array<SourceSetting, 8> kSourceSettings = {{
    {"barcode_lookup_open_library_base_url", &ProductDataSources::open_library},
    {"barcode_lookup_open_food_facts_base_url", &ProductDataSources::open_food_facts},
    {"barcode_lookup_open_products_facts_base_url", &ProductDataSources::open_products_facts},
    {"barcode_lookup_open_beauty_facts_base_url", &ProductDataSources::open_beauty_facts},
    {"barcode_lookup_open_pet_food_facts_base_url", &ProductDataSources::open_pet_food_facts},
    {"barcode_lookup_wikidata_base_url", &ProductDataSources::wikidata},
    {"barcode_lookup_musicbrainz_base_url", &ProductDataSources::musicbrainz},
    {"barcode_lookup_cover_art_archive_base_url", &ProductDataSources::cover_art_archive},
}};

bool given_up(const OnlineLookupOptions& options) {
  return options.give_up_at && LookupClock::now() >= *options.give_up_at;
}

// A service configured on this machine (a test double, a local mirror) may be
// reached there; every other service only on public addresses.
HttpRequest source_request(std::string url, const OnlineLookupOptions& options,
                           std::vector<std::string> headers = {}) {
  HttpRequest request;
  request.address_policy = is_loopback_url(url) ? public_or_loopback_addresses() : public_addresses_only();
  request.url = std::move(url);
  request.headers = std::move(headers);
  request.head_limit = std::chrono::seconds(5);
  request.body_limit = std::chrono::seconds(5);
  request.give_up_at = options.give_up_at;
  return request;
}

std::optional<json::Value> reply_json(const std::optional<HttpReply>& reply) {
  if (!reply) return std::nullopt;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(reply->body.data());
  auto value = json::parse_json_value_bytes(std::span(bytes, reply->body.size()));
  if (!value) return std::nullopt;
  return std::move(*value);
}

std::string facts_product_base(const std::string& service) { return service + "/api/v2/product"; }

std::string facts_url(std::string_view product_base, std::string_view code) {
  return std::string(product_base) + "/" + percent_encode(code) + ".json?fields=" + std::string(kFactsFields);
}

std::optional<OnlineProductHit> read_facts_reply(const std::optional<HttpReply>& reply, std::string_view language,
                                                 std::string_view source) {
  const auto value = reply_json(reply);
  if (!value) return std::nullopt;
  return parse_facts_product(*value, language, source);
}

std::optional<OnlineProductHit> ask_open_library(std::string_view code, const OnlineLookupOptions& options) {
  const auto reply = fetch_lookup_json(
      options.sources.open_library + "/api/books?bibkeys=ISBN:" + percent_encode(code) + "&format=json&jscmd=data",
      options);
  return reply ? parse_open_library_book(*reply, code) : std::nullopt;
}

// The three sister databases at once; all three are awaited, and the most
// complete hit wins (ties keep the order Products, Beauty, Pet Food).
std::optional<OnlineProductHit> ask_facts_sisters(std::string_view code, std::string_view language,
                                                  const OnlineLookupOptions& options) {
  const auto& s = options.sources;
  const std::array<std::pair<std::string_view, const std::string*>, 3> sisters = {{
      {kOpenProductsFacts, &s.open_products_facts},
      {kOpenBeautyFacts, &s.open_beauty_facts},
      {kOpenPetFoodFacts, &s.open_pet_food_facts},
  }};
  std::vector<HttpRequest> requests;
  for (const auto& [source, base] : sisters)
    requests.push_back(source_request(facts_url(facts_product_base(*base), code), options));
  const auto replies = barcode_lookup_client().fetch_all(std::move(requests));
  std::vector<OnlineProductHit> hits;
  for (std::size_t i = 0; i < sisters.size(); ++i)
    if (auto hit = read_facts_reply(replies[i], language, sisters[i].first)) hits.push_back(std::move(*hit));
  std::stable_sort(hits.begin(), hits.end(), [](const OnlineProductHit& a, const OnlineProductHit& b) {
    return hit_completeness(a) > hit_completeness(b);
  });
  if (hits.empty()) return std::nullopt;
  return std::move(hits.front());
}

std::string wikidata_query(std::string_view code) {
  return "SELECT ?itemLabel ?image ?brandLabel WHERE { ?item wdt:P3962 \"" + std::string(code) +
         "\" . OPTIONAL { ?item wdt:P18 ?image. } OPTIONAL { ?item wdt:P1716 ?brand. } SERVICE wikibase:label { "
         "bd:serviceParam wikibase:language \"en,fr,ar\". } } LIMIT 1";
}

std::optional<OnlineProductHit> ask_wikidata(std::string_view code, const OnlineLookupOptions& options) {
  const auto reply = fetch_lookup_json(
      options.sources.wikidata + "/sparql?format=json&query=" + percent_encode(wikidata_query(code)), options,
      {"Accept: application/sparql-results+json"});
  return reply ? parse_wikidata_hit(*reply) : std::nullopt;
}

std::optional<OnlineProductHit> ask_musicbrainz(std::string_view code, const OnlineLookupOptions& options) {
  const auto reply = fetch_lookup_json(
      options.sources.musicbrainz + "/ws/2/release/?query=barcode:" + percent_encode(code) + "&fmt=json&limit=5",
      options);
  return reply ? parse_musicbrainz_release(*reply, code, options.sources.cover_art_archive) : std::nullopt;
}

std::optional<OnlineProductHit> ask_sources(std::string_view code, std::string_view language,
                                            const OnlineLookupOptions& options) {
  if (code.size() == 13 && (code.starts_with("978") || code.starts_with("979"))) {
    if (given_up(options)) return std::nullopt;
    if (auto hit = ask_open_library(code, options)) return hit;
  }
  if (given_up(options)) return std::nullopt;
  if (auto hit = request_product_facts_source(kOpenFoodFacts, facts_product_base(options.sources.open_food_facts),
                                              code, language, options))
    return hit;
  if (given_up(options)) return std::nullopt;
  if (auto hit = ask_facts_sisters(code, language, options)) return hit;
  if (given_up(options)) return std::nullopt;
  if (auto hit = ask_wikidata(code, options)) return hit;
  if (given_up(options)) return std::nullopt;
  return ask_musicbrainz(code, options);
}

}  // namespace

ProductDataSources read_product_data_sources(const db::Database& db) {
  ProductDataSources sources;
  for (const auto& setting : kSourceSettings) {
    auto value = db::read_setting(db, setting.key);
    if (!value || !*value) continue;
    if (auto base = accepted_base_url(**value)) {
      sources.*setting.base = std::move(*base);
    } else {
      log::target("app_lib::barcode_lookup")
          ->warn("ignoring setting {}: a base address must be https, or http to this machine", setting.key);
    }
  }
  return sources;
}

std::optional<json::Value> fetch_lookup_json(std::string_view url, const OnlineLookupOptions& options,
                                             std::vector<std::string> headers) {
  return reply_json(barcode_lookup_client().fetch(source_request(std::string(url), options, std::move(headers))));
}

std::optional<OnlineProductHit> request_product_facts_source(std::string_view source, std::string_view base,
                                                             std::string_view code, std::string_view language,
                                                             const OnlineLookupOptions& options) {
  return read_facts_reply(barcode_lookup_client().fetch(source_request(facts_url(base, code), options)), language,
                          source);
}

BarcodeLookupResult lookup_barcode_online(std::string_view barcode, std::string_view language,
                                          const OnlineLookupOptions& options) {
  const auto lang = two_letter_language(language);
  std::optional<OnlineProductHit> hit;
  for (const auto& form : barcode_lookup_candidates(barcode)) {
    if (given_up(options)) break;
    hit = ask_sources(form, lang, options);
    if (hit) break;
  }
  if (!hit) return not_found_result(std::string(barcode));
  BarcodeLookupResult result;
  result.barcode = std::string(barcode);
  result.found = true;
  if (hit->image_url)
    result.image_data_url = fetch_image_as_data_url(
        *hit->image_url, PhotoFetchLimits{options.photo_address_policy, options.give_up_at});
  result.name = std::move(hit->name);
  result.brand = std::move(hit->brand);
  result.category = std::move(hit->category);
  result.quantity = std::move(hit->quantity);
  result.description = std::move(hit->description);
  result.source = std::move(hit->source);
  result.attribution = std::move(hit->attribution);
  return result;
}

}  // namespace pos::catalog
