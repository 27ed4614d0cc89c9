#include "catalog/product_data_parsers.hpp"

#include <array>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "catalog/lookup_url.hpp"
#include "db/value_helpers.hpp"

namespace pos::catalog {
namespace {

std::string_view trim_blanks_and_commas(std::string_view text) {
  while (true) {
    const auto before = text.size();
    text = db::trim_unicode(text);
    while (text.starts_with(',')) text.remove_prefix(1);
    while (text.ends_with(',')) text.remove_suffix(1);
    if (text.size() == before) return text;
  }
}

std::optional<std::string> non_empty(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

// A member that is missing or not a text counts as absent.
const std::string* text_member(const json::Value* object, std::string_view key) {
  if (object == nullptr) return nullptr;
  const auto* member = object->get(key);
  return member != nullptr ? member->get_string() : nullptr;
}

// The first element of a non-empty array member.
const json::Value* first_element(const json::Value& object, std::string_view key) {
  const auto* member = object.get(key);
  if (member == nullptr || !member->is_array() || member->as_array().empty()) return nullptr;
  return &member->as_array().front();
}

template <class Rule>
std::optional<std::string> text_by(const std::string* text, Rule rule) {
  if (text == nullptr) return std::nullopt;
  return rule(*text);
}

// A Wikidata item that has no label in the asked languages shows its id:
// "Q" followed by digits.
bool is_item_id(std::string_view text) {
  if (text.size() < 2 || text.front() != 'Q') return false;
  for (char c : text.substr(1))
    if (c < '0' || c > '9') return false;
  return true;
}

std::string upper_first_character(std::string_view text) {
  std::size_t first_length = 1;
  const auto lead = static_cast<unsigned char>(text.front());
  if (lead >= 0xF0) first_length = 4;
  else if (lead >= 0xE0) first_length = 3;
  else if (lead >= 0xC0) first_length = 2;
  first_length = std::min(first_length, text.size());
  std::string upper;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(first_length)))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(upper);
  upper.append(text.substr(first_length));
  return upper;
}

OnlineProductHit make_hit(std::string name, std::string_view source) {
  OnlineProductHit hit;
  hit.name = std::move(name);
  hit.source = std::string(source);
  hit.attribution = std::string(source);
  return hit;
}

}  // namespace

std::optional<std::string> first_listed_text(std::string_view text) {
  return non_empty(trim_blanks_and_commas(text.substr(0, text.find(','))));
}

std::optional<std::string> single_field_text(std::string_view text) {
  return non_empty(trim_blanks_and_commas(text));
}

std::optional<std::string> normalize_facts_category(std::string_view text) {
  auto category = db::trim_unicode(text.substr(0, text.find(',')));
  if (category.empty()) return std::nullopt;
  if (const auto colon = category.find(':'); colon != std::string_view::npos) category.remove_prefix(colon + 1);
  std::string spaced(category);
  for (char& c : spaced)
    if (c == '-') c = ' ';
  const auto trimmed = db::trim_unicode(spaced);
  if (trimmed.empty()) return std::nullopt;
  return upper_first_character(trimmed);
}

std::string two_letter_language(std::string_view language) {
  if (language.size() > 2 && (static_cast<unsigned char>(language[2]) & 0xC0) != 0x80) language = language.substr(0, 2);
  std::string lowered(language);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

std::optional<std::string> pick_localized_text(const json::Value& product, std::string_view language,
                                               std::string_view base_key) {
  std::string lowered(language);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  using Order = std::array<std::string_view, 4>;
  const Order order = lowered == "fr"   ? Order{"_fr", "", "_en", "_ar"}
                      : lowered == "ar" ? Order{"_ar", "", "_en", "_fr"}
                                        : Order{"_en", "", "_fr", "_ar"};
  for (const auto suffix : order) {
    const auto key = std::string(base_key) + std::string(suffix);
    if (auto text = text_by(text_member(&product, key), single_field_text)) return text;
  }
  return std::nullopt;
}

std::optional<OnlineProductHit> parse_open_library_book(const json::Value& reply, std::string_view code) {
  const auto* book = reply.get("ISBN:" + std::string(code));
  if (book == nullptr) return std::nullopt;
  auto name = text_by(text_member(book, "title"), single_field_text);
  if (!name) return std::nullopt;
  auto hit = make_hit(std::move(*name), kOpenLibrary);
  hit.brand = text_by(text_member(first_element(*book, "authors"), "name"), first_listed_text);
  hit.description = text_by(text_member(first_element(*book, "publishers"), "name"), single_field_text);
  if (const auto* cover = book->get("cover")) {
    for (const auto size : {"medium", "large", "small"}) {
      const auto* image = cover->get(size);
      if (image == nullptr) continue;
      if (const auto* url = image->get_string()) hit.image_url = *url;
      break;  // the first size present decides, usable or not
    }
  }
  if (const auto* pages = book->get("number_of_pages"); pages != nullptr && pages->is_integer())
    hit.quantity = (pages->kind() == json::Value::Kind::UInt ? std::to_string(pages->as_uint())
                                                             : std::to_string(pages->as_int())) +
                   " pages";
  hit.category = "Books";
  return hit;
}

std::optional<OnlineProductHit> parse_facts_product(const json::Value& reply, std::string_view language,
                                                    std::string_view source) {
  const auto* status = reply.get("status");
  if (status == nullptr || !status->is_integer() || status->get_i64() != 1) return std::nullopt;
  const auto* product = reply.get("product");
  if (product == nullptr) return std::nullopt;
  auto name = pick_localized_text(*product, language, "product_name");
  if (!name) name = pick_localized_text(*product, language, "generic_name");
  if (!name) return std::nullopt;
  auto hit = make_hit(std::move(*name), source);
  hit.brand = text_by(text_member(product, "brands"), first_listed_text);
  if (auto category = text_by(text_member(product, "categories"), first_listed_text))
    hit.category = normalize_facts_category(*category);
  hit.quantity = text_by(text_member(product, "quantity"), single_field_text);
  hit.description = pick_localized_text(*product, language, "generic_name");
  for (const auto key : {"image_front_small_url", "image_small_url", "image_front_url", "image_url"}) {
    const auto* url = text_member(product, key);
    if (url == nullptr) continue;
    const auto trimmed = db::trim_unicode(*url);
    if (trimmed.empty()) continue;
    hit.image_url = std::string(trimmed);
    break;
  }
  return hit;
}

std::optional<OnlineProductHit> parse_wikidata_hit(const json::Value& reply) {
  const auto* results = reply.get("results");
  const auto* binding = results != nullptr ? first_element(*results, "bindings") : nullptr;
  if (binding == nullptr) return std::nullopt;
  const auto* label = text_member(binding->get("itemLabel"), "value");
  if (label == nullptr) return std::nullopt;
  const auto name = db::trim_unicode(*label);
  if (name.empty() || is_item_id(name)) return std::nullopt;
  auto hit = make_hit(std::string(name), kWikidata);
  hit.brand = text_by(text_member(binding->get("brandLabel"), "value"), first_listed_text);
  if (hit.brand && is_item_id(*hit.brand)) hit.brand.reset();
  if (const auto* image = text_member(binding->get("image"), "value"))
    hit.image_url = *image + (image->find('?') != std::string::npos ? "&width=400" : "?width=400");
  return hit;
}

std::optional<OnlineProductHit> parse_musicbrainz_release(const json::Value& reply, std::string_view code,
                                                          std::string_view cover_art_base) {
  const auto* releases = reply.get("releases");
  if (releases == nullptr || !releases->is_array() || releases->as_array().empty()) return std::nullopt;
  const auto without_leading_zeros = [](std::string_view text) {
    return text.substr(std::min(text.find_first_not_of('0'), text.size()));
  };
  const auto wanted = without_leading_zeros(code);
  const json::Value* match = nullptr;
  for (const auto& release : releases->as_array()) {
    const auto* barcode = text_member(&release, "barcode");
    // A release without a barcode has "" here; it names no product.
    if (barcode != nullptr && !barcode->empty() && without_leading_zeros(*barcode) == wanted) {
      match = &release;
      break;
    }
  }
  if (match == nullptr) return std::nullopt;
  auto name = text_by(text_member(match, "title"), single_field_text);
  if (!name) return std::nullopt;
  auto hit = make_hit(std::move(*name), kMusicBrainz);
  hit.brand = text_by(text_member(first_element(*match, "artist-credit"), "name"), first_listed_text);
  hit.quantity = text_by(text_member(first_element(*match, "media"), "format"), single_field_text);
  if (const auto* id = text_member(match, "id"))
    hit.image_url = std::string(cover_art_base) + "/release/" + percent_encode(*id) + "/front-250";
  hit.category = "Music";
  return hit;
}

unsigned hit_completeness(const OnlineProductHit& hit) {
  return 10 + (hit.image_url ? 5 : 0) + (hit.brand ? 2 : 0) + (hit.quantity ? 1 : 0);
}

}  // namespace pos::catalog
