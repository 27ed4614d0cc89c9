// Small text tests shared by record operations of the database layer, so
// that sale creation, the restaurant sale, the phone register and the
// pharmacist PIN check all apply the same rules. Texts are UTF-8 and walked
// by code point; a byte that is not valid UTF-8 counts as a character that
// is neither white space nor a control character.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pos::db {

// The one cents rule: an amount in currency units times 100, rounded half away
// from zero in double precision, saturating at the limits of a signed 64-bit
// integer; NaN gives 0. 1.005 gives 100 (1.005 * 100 is 100.49999999999999).
std::int64_t amount_to_cents(double amount);
// The same rounding of a value already in cents (or any count).
std::int64_t round_half_away_saturating(double value);

// The Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// `text` with white space removed at both ends.
std::string_view trim_unicode(std::string_view text);

// `text` with the ASCII capitals A to Z lowered; every other byte unchanged.
std::string ascii_lower(std::string_view text);

// The text itself, untrimmed, when it holds a character that is not white
// space; none when absent, empty or only white space.
std::optional<std::string> non_blank_text(const std::optional<std::string>& text);

// The first text that is not empty after trimming, trimmed; none otherwise.
std::optional<std::string> first_non_blank_text(const std::vector<std::string>& texts);

// U+0000..U+001F and U+007F..U+009F.
bool has_control_char(std::string_view text);

// Any character outside ASCII 0-9, A-F, a-f; false for the empty text.
bool has_non_hex_char(std::string_view text);

// The distinct `tax_rate_id` of the lines whose `kind` is exactly "tax"
// (fiscal charges and other kinds are skipped). Works on any list of
// records with those two text members, the tax-line snapshots of checkout.
template <class Lines>
std::set<std::string> tax_line_rate_ids(const Lines& lines) {
  std::set<std::string> ids;
  for (const auto& line : lines)
    if (line.kind == "tax") ids.insert(line.tax_rate_id);
  return ids;
}

}  // namespace pos::db
