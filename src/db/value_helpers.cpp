#include "db/value_helpers.hpp"

#include <cmath>
#include <limits>

#include "db/utf8.hpp"

namespace pos::db {

std::int64_t amount_to_cents(double amount) { return round_half_away_saturating(amount * 100.0); }

std::int64_t round_half_away_saturating(double value) {
  const double cents = std::round(value);
  constexpr double kTwoTo63 = 9223372036854775808.0;  // exactly representable
  if (std::isnan(cents)) return 0;
  if (cents >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (cents < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(cents);
}
namespace {

// Calls `stop(code_point)` for each character until it answers true.
template <class Stop>
bool any_char(std::string_view text, Stop&& stop) {
  for (std::size_t at = 0; at < text.size();) {
    Utf8Char c = decode_utf8_char(text, at);
    if (stop(c.code_point, c.valid)) return true;
    at += c.length;
  }
  return false;
}

}  // namespace

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::string_view trim_unicode(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    Utf8Char c = decode_utf8_char(text, begin);
    if (!c.valid || !is_unicode_white_space(c.code_point)) break;
    begin += c.length;
  }
  // Walk forward again, remembering where the last non-white character ends.
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size();) {
    Utf8Char c = decode_utf8_char(text, at);
    at += c.length;
    if (!c.valid || !is_unicode_white_space(c.code_point)) end = at;
  }
  return text.substr(begin, end - begin);
}

std::optional<std::string> non_blank_text(const std::optional<std::string>& text) {
  if (!text || trim_unicode(*text).empty()) return std::nullopt;
  return text;
}

std::optional<std::string> first_non_blank_text(const std::vector<std::string>& texts) {
  for (const std::string& text : texts)
    if (auto trimmed = trim_unicode(text); !trimmed.empty()) return std::string(trimmed);
  return std::nullopt;
}

bool has_control_char(std::string_view text) {
  return any_char(text, [](char32_t c, bool valid) { return valid && (c <= 0x1F || (c >= 0x7F && c <= 0x9F)); });
}

bool has_non_hex_char(std::string_view text) {
  return any_char(text, [](char32_t c, bool) {
    return !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
  });
}

}  // namespace pos::db
