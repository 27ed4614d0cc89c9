// Text operations over Unicode characters: the letters-and-digits form of a
// text and the keywords of a product-image search. Letters and digits are
// those of Unicode (any script), and lowercasing is the full mapping, where
// one character may become several.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos::app {

// Every character lowercased, keeping only the letters and digits that result.
std::u32string letters_and_digits_lowercased(std::string_view text);

// The keywords of a product name or search text, produced one at a time:
// the text is split at every character that is not a letter or a digit, each
// run lowercased, folded to its synonym ("chargeurs" -> "charger") and
// dropped when it is a stop word ("pour", "the", "photo"...). Repeated
// keywords come again; order is the text's.
class ImageSearchKeywords {
 public:
  explicit ImageSearchKeywords(std::string_view text) : text_(text) {}

  // The next keyword, or none when the text is used up.
  std::optional<std::string> next();

 private:
  std::string text_;
  std::size_t at_ = 0;
};

inline ImageSearchKeywords image_search_keywords(std::string_view text) { return ImageSearchKeywords(text); }

// Every keyword at once.
std::vector<std::string> all_image_search_keywords(std::string_view text);

}  // namespace pos::app
