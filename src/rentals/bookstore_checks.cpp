#include "rentals/bookstore_checks.hpp"

#include <chrono>

#include "db/db_error.hpp"
#include "db/value_helpers.hpp"

namespace pos::rentals {
namespace {

auto refuse(std::string_view message) { return db::sql_invalid_input_error_copy(message); }

bool valid_isbn10(std::string_view s) {
  if (s.size() != 10) return false;
  int sum = 0;
  for (std::size_t i = 0; i < 10; ++i) {
    int value = 0;
    if (s[i] >= '0' && s[i] <= '9') value = s[i] - '0';
    else if (s[i] == 'X' && i == 9) value = 10;
    else return false;
    sum += static_cast<int>(10 - i) * value;
  }
  return sum % 11 == 0;
}

bool valid_isbn13(std::string_view s) {
  if (s.size() != 13) return false;
  int sum = 0;
  for (std::size_t i = 0; i < 13; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    sum += (s[i] - '0') * (i % 2 == 0 ? 1 : 3);
  }
  return sum % 10 == 0;
}

}  // namespace

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::optional<std::string> filter_text_chars(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string kept;
  for (const char c : *text) {
    if (c >= '0' && c <= '9') kept += c;
    else if (c == 'X' || c == 'x') kept += 'X';
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

Result<NormalisedIsbns> validate_isbn(const std::optional<std::string>& isbn10,
                                      const std::optional<std::string>& isbn13) {
  NormalisedIsbns out{filter_text_chars(isbn10), filter_text_chars(isbn13)};
  if (out.isbn10 && !valid_isbn10(*out.isbn10)) return refuse("Invalid ISBN-10 checksum");
  if (out.isbn13 && !valid_isbn13(*out.isbn13)) return refuse("Invalid ISBN-13 checksum");
  return out;
}

Result<void> check_max_chars(const std::optional<std::string>& text, std::size_t limit, std::string_view message) {
  if (text && char_count(*text) > limit) return refuse(message);
  return {};
}

Result<void> parse_business_date(std::string_view text) {
  const auto number = [&](std::size_t& at, std::size_t min_digits, std::size_t max_digits) -> std::optional<int> {
    std::size_t n = 0;
    int value = 0;
    while (at < text.size() && n < max_digits && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + (text[at] - '0');
      ++at;
      ++n;
    }
    if (n < min_digits) return std::nullopt;
    return value;
  };
  std::size_t at = 0;
  const auto y = number(at, 4, 4);
  const bool dash1 = at < text.size() && text[at] == '-';
  if (dash1) ++at;
  const auto m = dash1 ? number(at, 1, 2) : std::nullopt;
  const bool dash2 = at < text.size() && text[at] == '-';
  if (dash2) ++at;
  const auto d = dash2 ? number(at, 1, 2) : std::nullopt;
  if (!y || !m || !d || at != text.size()) return refuse("Invalid business date");
  const std::chrono::year_month_day date{std::chrono::year{*y}, std::chrono::month{static_cast<unsigned>(*m)},
                                         std::chrono::day{static_cast<unsigned>(*d)}};
  if (!date.ok()) return refuse("Invalid business date");
  return {};
}

std::string trimmed(std::string_view text) { return std::string(db::trim_unicode(text)); }

}  // namespace pos::rentals
