#include "catalogs/bundle_rules.hpp"

#include <algorithm>

#include "db/utf8.hpp"

namespace pos::catalogs {
namespace {

// The characters with Unicode's White_Space property.
bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool is_blank(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const db::Utf8Char c = db::decode_utf8_char(text, at);
    // A broken byte is content, not white space.
    if (!c.valid || !is_unicode_white_space(c.code_point)) return false;
    at += c.length;
  }
  return true;
}

bool has_date_shape(std::string_view text) {
  if (text.size() != 10) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash_place = i == 4 || i == 7;
    if (dash_place ? text[i] != '-' : !is_digit(text[i])) return false;
  }
  return true;
}

bool is_sha256_hex(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), is_hex_digit);
}

}  // namespace pos::catalogs
