// The shared text tests: blank texts, control and hexadecimal characters,
// and the tax rules a tax snapshot lists.
#include <gtest/gtest.h>

#include "db/value_helpers.hpp"

namespace pos::db {
namespace {

TEST(DbValueHelpers, NonBlankTextKeepsTheTextAndRefusesUnicodeWhiteSpace) {
  struct Case { std::optional<std::string> input; std::optional<std::string> expected; };
  const std::vector<Case> cases = {
      {" a ", " a "},
      {"\t\n\r\v\f ", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
      {"\u00a0\u00a0", std::nullopt},
      {"\u3000", std::nullopt},
      {"\u2028\u205f\u0085x", "\u2028\u205f\u0085x"},
      {"\u200b", "\u200b"},  // zero-width space is not white space
      {"\xff", "\xff"},      // a broken byte is a character, not white space
  };
  for (const Case& c : cases) EXPECT_EQ(non_blank_text(c.input), c.expected) << c.input.value_or("<none>");
}

TEST(DbValueHelpers, FirstNonBlankTextIsTrimmed) {
  EXPECT_EQ(first_non_blank_text({"", "  ", " a "}), "a");
  EXPECT_EQ(first_non_blank_text({"\u3000b\u00a0", "c"}), "b");
  EXPECT_EQ(first_non_blank_text({"\t", "\u2003"}), std::nullopt);
  EXPECT_EQ(first_non_blank_text({}), std::nullopt);
}

TEST(DbValueHelpers, ControlAndNonHexCharacters) {
  struct Case { std::string text; bool control; bool non_hex; };
  const std::vector<Case> cases = {
      {"", false, false},
      {"09afAF", false, false},
      {"abcg", false, true},
      {"ab cd", false, true},
      {"a\tb", true, true},
      {std::string("a\0b", 3), true, true},
      {"x\u0085", true, true},
      {"\u009f", true, true},
      {"\u00a0", false, true},
      {"\x7f", true, true},
      {"\u0660", false, true},  // an Arabic-Indic digit is not a hexadecimal digit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(has_control_char(c.text), c.control) << c.text;
    EXPECT_EQ(has_non_hex_char(c.text), c.non_hex) << c.text;
  }
}

TEST(DbValueHelpers, TaxLineRateIdsAreTheDistinctIdsOfTaxLines) {
  struct Line { std::string tax_rate_id; std::string kind; };
  const std::vector<Line> lines = {
      {"vat20", "tax"}, {"vat20", "tax"}, {"stamp", "fiscal_charge"}, {"vat10", "Tax"}, {"vat7", " tax"}};
  EXPECT_EQ(tax_line_rate_ids(lines), (std::set<std::string>{"vat20"}));
}

}  // namespace
}  // namespace pos::db
