#include "app/keyword_text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace pos::app {

namespace {

struct Synonym {
  std::string_view word;
  std::string_view becomes;
};

constexpr auto kSynonyms = std::to_array<Synonym>({
    {"cases", "case"},
    {"cables", "cable"},
    {"câble", "cable"},
    {"câbles", "cable"},
    {"phones", "phone"},
    {"screens", "screen"},
    {"batterie", "battery"},
    {"batteries", "battery"},
    {"chargers", "charger"},
    {"chargeur", "charger"},
    {"chargeurs", "charger"},
});

constexpr auto kStopWords = std::to_array<std::string_view>({
    "a",    "an",   "of",    "to",    "in",      "de",       "du",       "la",   "le",   "et",   "un",
    "en",   "and",  "the",   "for",   "buy",     "des",      "les",      "une",  "with", "sale", "pour",
    "avec", "photo", "image", "product", "products", "official", "صور", "صورة", "منتج",
});

// Letters and digits as Unicode counts them: the Alphabetic property or a
// numeric general category (decimal, letter-like and other numbers).
bool is_letter_or_digit(UChar32 c) {
  if (c < 0) return false;
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string lowercase(std::string_view text) {
  auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  std::string out;
  unicode.toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

}  // namespace

std::u32string letters_and_digits_lowercased(std::string_view text) {
  std::u32string out;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t at = 0;
  while (at < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (c < 0) continue;
    // One character at a time, so no neighbour changes how it lowercases.
    icu::UnicodeString lowered(c);
    lowered.toLower(icu::Locale::getRoot());
    for (std::int32_t i = 0; i < lowered.length(); i = lowered.moveIndex32(i, 1)) {
      const UChar32 l = lowered.char32At(i);
      if (is_letter_or_digit(l)) out.push_back(static_cast<char32_t>(l));
    }
  }
  return out;
}

std::optional<std::string> ImageSearchKeywords::next() {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text_.data());
  const auto length = static_cast<std::int32_t>(text_.size());
  auto at = static_cast<std::int32_t>(at_);
  while (at < length) {
    // Skip separators, then take the run of letters and digits.
    std::int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (!is_letter_or_digit(c)) continue;
    std::int32_t end = at;
    while (end < length) {
      std::int32_t after = end;
      U8_NEXT(bytes, after, length, c);
      if (!is_letter_or_digit(c)) break;
      end = after;
    }
    at = end;
    at_ = static_cast<std::size_t>(at);
    std::string word = lowercase(std::string_view(text_).substr(static_cast<std::size_t>(start),
                                                                static_cast<std::size_t>(end - start)));
    const auto* synonym = std::ranges::find(kSynonyms, std::string_view(word), &Synonym::word);
    if (synonym != kSynonyms.end()) word = std::string(synonym->becomes);
    if (std::ranges::find(kStopWords, std::string_view(word)) != kStopWords.end()) continue;
    return word;
  }
  at_ = static_cast<std::size_t>(at);
  return std::nullopt;
}

std::vector<std::string> all_image_search_keywords(std::string_view text) {
  std::vector<std::string> keywords;
  ImageSearchKeywords reader(text);
  while (auto keyword = reader.next()) keywords.push_back(std::move(*keyword));
  return keywords;
}

}  // namespace pos::app
