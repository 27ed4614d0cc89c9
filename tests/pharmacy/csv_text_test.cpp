// The CSV reader and writer: what a spreadsheet saves must come back field
// for field, and what we write must read back the same.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pharmacy/csv_text.hpp"

namespace pos::pharmacy {
namespace {

using Fields = std::vector<std::vector<std::string>>;

Fields fields_of(const std::vector<CsvRecord>& records) {
  Fields out;
  for (const auto& r : records) out.push_back(r.fields);
  return out;
}

TEST(CsvText, ReadsQuotedFieldsAndBothLineEnds) {
  struct Case {
    std::string text;
    Fields expected;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"a,b\n", {{"a", "b"}}},
      {"a,b", {{"a", "b"}}},
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a,\"b,c\",d\n", {{"a", "b,c", "d"}}},
      {"\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}},
      {"\"two\nlines\",x\r\nnext\n", {{"two\nlines", "x"}, {"next"}}},
      {"\"crlf\r\ninside\"\n", {{"crlf\r\ninside"}}},
      {"a,,\n", {{"a", "", ""}}},
      {"a\n\nb\n", {{"a"}, {""}, {"b"}}},
      {"\"\"\n", {{""}}},
      // Quotes inside an unquoted field are plain text.
      {"ab\"c,d\n", {{"ab\"c", "d"}}},
      // Text after a closing quote stays with the field.
      {"\"ab\"c,d\n", {{"abc", "d"}}},
      // A lone CR is data, not a line end.
      {"a\rb,c\n", {{"a\rb", "c"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fields_of(read_csv(c.text)), c.expected) << c.text;
  }
}

TEST(CsvText, RecordsKnowTheirStartingLineAndAnOpenQuote) {
  const auto records = read_csv("h1,h2\n\"multi\nline\",x\nlast,\"open\n");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].line, 1u);
  EXPECT_EQ(records[1].line, 2u);
  EXPECT_EQ(records[2].line, 4u);
  EXPECT_FALSE(records[1].quote_left_open);
  EXPECT_TRUE(records[2].quote_left_open);
  EXPECT_EQ(records[2].fields, (std::vector<std::string>{"last", "open\n"}));
}

TEST(CsvText, WritesFieldsThatReadBackUnchanged) {
  const std::vector<std::string> fields = {"plain", "with,comma", "say \"hi\"", "two\nlines", "cr\rhere", "", "x"};
  const std::string line = csv_line(fields);
  EXPECT_EQ(line, "plain,\"with,comma\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\rhere\",,x");
  const auto back = read_csv(line + "\r\n");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].fields, fields);
  EXPECT_EQ(csv_field("ab"), "ab");
}

TEST(CsvText, SpreadsheetSafeTextDefusesFormulas) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"=SUM(A1)", "'=SUM(A1)"}, {"+33 6", "'+33 6"}, {"-x", "'-x"}, {"@cmd", "'@cmd"},
      {"Amal", "Amal"},          {"", ""},            {"a=b", "a=b"}, {"'=x", "'=x"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(spreadsheet_safe_text(in), out) << in;
}

}  // namespace
}  // namespace pos::pharmacy
