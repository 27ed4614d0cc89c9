// Keywords of the product-image search and the letters-and-digits form of a
// text, over Unicode letters, digits and full lowercasing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/keyword_text.hpp"

namespace pos::app {
namespace {

using Words = std::vector<std::string>;

TEST(ImageSearchKeywords, SplitsLowercasesFoldsAndDropsStopWords) {
  struct Case {
    const char* text;
    Words keywords;
  };
  const Case cases[] = {
      {"Coque iPhone 13 pour l'Écran", {"coque", "iphone", "13", "l", "écran"}},
      {"Chargeurs USB-C officiel", {"charger", "usb", "c", "officiel"}},
      {"Official Product Photo", {}},
      {"case for a case", {"case", "case"}},
      {"CÂBLES Cables câble", {"cable", "cable", "cable"}},
      {"Batteries, screens & PHONES!", {"battery", "screen", "phone"}},
      {"صورة هاتف سامسونج", {"هاتف", "سامسونج"}},
      {"ΟΔΟΣ", {"οδος"}},  // final sigma inside the word's own lowercasing
      {"Ⅻ²", {"ⅻ²"}},      // letter-like and other numbers are kept
      {"  \t--!! ", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(all_image_search_keywords(c.text), c.keywords) << c.text;
}

TEST(ImageSearchKeywords, ProducesOneAtATime) {
  auto reader = image_search_keywords("the iPhone case");
  EXPECT_EQ(reader.next(), "iphone");
  EXPECT_EQ(reader.next(), "case");
  EXPECT_EQ(reader.next(), std::nullopt);
  EXPECT_EQ(reader.next(), std::nullopt);
}

TEST(LettersAndDigits, LowercasedAndFiltered) {
  struct Case {
    const char* text;
    std::u32string expected;
  };
  const Case cases[] = {
      {"AB-12 ab", U"ab12ab"},
      {"Ça Va?", U"çava"},
      {"İ", U"i"},  // full mapping gives i and a combining dot; the dot is no letter
      {"ΣΑΣ", U"σασ"},  // one character at a time: no final form
      {"٣ أبواب", U"٣أبواب"},
      {"   ", U""},
  };
  for (const auto& c : cases) EXPECT_EQ(letters_and_digits_lowercased(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace pos::app
