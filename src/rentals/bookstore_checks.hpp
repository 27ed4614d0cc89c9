// Small checks the bookshop's saves share: ISBN normalising and check
// digits, text limits in characters, and the business date form.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pos::rentals {

// Characters (Unicode scalar values) of valid UTF-8 text.
std::size_t char_count(std::string_view text);

// Keeps "0"-"9", "X" and "x" in order, "x" upper-cased; none when the input
// is absent or nothing remains.
std::optional<std::string> filter_text_chars(const std::optional<std::string>& text);

struct NormalisedIsbns {
  std::optional<std::string> isbn10;
  std::optional<std::string> isbn13;
};
// Reduces both with filter_text_chars and checks what remains: the ISBN-10
// first ("Invalid ISBN-10 checksum"), then the ISBN-13 ("Invalid ISBN-13
// checksum"). Refusals are bare input errors.
Result<NormalisedIsbns> validate_isbn(const std::optional<std::string>& isbn10,
                                      const std::optional<std::string>& isbn13);

// A present text of more than `limit` characters (as given, untrimmed) is
// refused with `message`.
Result<void> check_max_chars(const std::optional<std::string>& text, std::size_t limit, std::string_view message);

// "%Y-%m-%d" naming a real day; else "Invalid business date".
Result<void> parse_business_date(std::string_view text);

// Unicode white space trimmed from both ends.
std::string trimmed(std::string_view text);

}  // namespace pos::rentals
