#include "catalogs/model_keys.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "catalogs/brand_tables.hpp"
#include "db/utf8.hpp"
#include "db/value_helpers.hpp"

namespace pos::catalogs {
namespace {

bool is_letter_or_digit(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The full lower-case mapping of one character, taken alone (no context).
void append_lower(std::string& out, UChar32 c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
    return;
  }
  UChar source[2] = {};
  int32_t source_length = 0;
  UBool error = false;
  U16_APPEND(source, source_length, 2, c, error);
  UChar lowered[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t lowered_length = u_strToLower(lowered, 8, source, source_length, "", &status);
  if (U_FAILURE(status) || error) {
    UChar32 simple = u_tolower(c);
    char buffer[4];
    int32_t n = 0;
    U8_APPEND_UNSAFE(buffer, n, simple);
    out.append(buffer, static_cast<std::size_t>(n));
    return;
  }
  for (int32_t i = 0; i < lowered_length;) {
    UChar32 mapped;
    U16_NEXT(lowered, i, lowered_length, mapped);
    char buffer[4];
    int32_t n = 0;
    U8_APPEND_UNSAFE(buffer, n, mapped);
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string letter_digit_key(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const db::Utf8Char ch = db::decode_utf8_char(text, at);
    at += ch.length;
    const auto c = static_cast<UChar32>(ch.code_point);
    if (c < 0x80) {
      if (is_ascii_alnum(static_cast<char>(c))) append_lower(key, c);
    } else if (ch.valid && is_letter_or_digit(c)) {
      append_lower(key, c);
    }
  }
  return key;
}

std::string code_key(std::string_view text) {
  std::string key;
  for (char c : text) {
    if (!is_ascii_alnum(c)) continue;
    key.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c);
  }
  return key;
}

std::string brand_lower_form(std::string_view brand) {
  std::string lower(brand);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return lower;
}

std::string strip_brand_prefix(std::string_view key, std::string_view brand, CompatibilityCatalog catalog) {
  const std::string lower = brand_lower_form(brand);
  if (const BrandWords* row = find_brand_prefixes(catalog, lower)) {
    for (std::string_view prefix : row->words) {
      if (key.starts_with(prefix)) return std::string(key.substr(prefix.size()));
    }
    return std::string(key);
  }
  if (!lower.empty() && key.starts_with(lower)) return std::string(key.substr(lower.size()));
  return std::string(key);
}

std::vector<ModelEntryView> model_entry_views(std::string_view models_text, std::string_view brand,
                                              CompatibilityCatalog catalog) {
  std::vector<ModelEntryView> entries;
  std::size_t start = 0;
  while (start <= models_text.size()) {
    std::size_t end = models_text.find_first_of(",/;=", start);
    if (end == std::string_view::npos) end = models_text.size();
    const std::string_view piece = db::trim_unicode(models_text.substr(start, end - start));
    if (!piece.empty()) entries.push_back(ModelEntryView{piece, strip_brand_prefix(letter_digit_key(piece), brand, catalog)});
    start = end + 1;
  }
  return entries;
}

std::vector<ModelEntry> model_entries(std::string_view models_text, std::string_view brand,
                                      CompatibilityCatalog catalog) {
  std::vector<ModelEntry> entries;
  for (ModelEntryView& view : model_entry_views(models_text, brand, catalog)) {
    entries.push_back(ModelEntry{std::string(view.display_text), std::move(view.model_key)});
  }
  return entries;
}

}  // namespace pos::catalogs
