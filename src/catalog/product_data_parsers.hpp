// Reading the replies of the public product databases into one product hit,
// and the text rules those readers share. Pure functions: no network here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace pos::catalog {

// One source's answer about a barcode. A source without a usable name has no hit.
struct OnlineProductHit {
  std::string name;
  std::string source;
  std::string attribution;  // the same text as source
  std::optional<std::string> brand;     // brand, author or artist
  std::optional<std::string> category;
  std::optional<std::string> quantity;  // quantity, size, page count or medium
  std::optional<std::string> description;
  std::optional<std::string> image_url;

  friend bool operator==(const OnlineProductHit&, const OnlineProductHit&) = default;
};

// Source texts.
inline constexpr std::string_view kOpenLibrary = "Open Library";
inline constexpr std::string_view kOpenFoodFacts = "Open Food Facts";
inline constexpr std::string_view kOpenProductsFacts = "Open Products Facts";
inline constexpr std::string_view kOpenBeautyFacts = "Open Beauty Facts";
inline constexpr std::string_view kOpenPetFoodFacts = "Open Pet Food Facts";
inline constexpr std::string_view kWikidata = "Wikidata";
inline constexpr std::string_view kMusicBrainz = "MusicBrainz";

// The first entry of a list field (brands, categories, authors, artists):
// the part before the first comma, with white space and commas trimmed from
// both ends; none when nothing is left.
std::optional<std::string> first_listed_text(std::string_view text);
// A single-valued field (a name, title, quantity or format), whose commas
// belong to it ("2 x 1,5 L"): only white space and commas at its ends go.
std::optional<std::string> single_field_text(std::string_view text);

// "en:sweet-snacks, en:snacks" gives "Sweet snacks".
std::optional<std::string> normalize_facts_category(std::string_view text);

// The language's first two letters in lower case ("fr-FR" gives "fr"), or
// the text itself, lowered, when it is no longer than that.
std::string two_letter_language(std::string_view language);

// The first usable text among `base_key` with the language's suffixes, in
// the order of that language ("fr": _fr, none, _en, _ar; "ar": _ar, none,
// _en, _fr; others: _en, none, _fr, _ar).
std::optional<std::string> pick_localized_text(const json::Value& product, std::string_view language,
                                               std::string_view base_key);

// The readers of each source's reply. `code` is the form that was asked for.
std::optional<OnlineProductHit> parse_open_library_book(const json::Value& reply, std::string_view code);
std::optional<OnlineProductHit> parse_facts_product(const json::Value& reply, std::string_view language,
                                                    std::string_view source);
std::optional<OnlineProductHit> parse_wikidata_hit(const json::Value& reply);
// `cover_art_base` is the Cover Art Archive's base address, without a trailing "/".
std::optional<OnlineProductHit> parse_musicbrainz_release(const json::Value& reply, std::string_view code,
                                                          std::string_view cover_art_base);

// How much a hit tells: 10, +5 with an image address, +2 with a brand, +1
// with a quantity.
unsigned hit_completeness(const OnlineProductHit& hit);

}  // namespace pos::catalog
