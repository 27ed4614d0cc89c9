// The import's CSV reading: the splitter's fixed quirks, the header, blank
// lines, the row limit and the opening-balance integer grammar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "education/csv_split.hpp"
#include "education/student_import_parse.hpp"
#include "education_test_support.hpp"

namespace pos::test {
namespace {

using education::parse_import_csv;
using education::split_csv_line;
using Cells = std::vector<std::string>;

TEST(ImportCsv, SplitterQuirks) {
  struct Case {
    std::string line;
    Cells cells;
  };
  const std::vector<Case> cases = {
      {"a,b", {"a", "b"}},
      {"\"x, y\",z", {"x, y", "z"}},
      {"\"say \"\"hi\"\"\",b", {"say \"hi\"", "b"}},
      // A quote opens anywhere: the comma up to the next quote stays inside.
      {"ab\"c,d\"e,f", {"abc,de", "f"}},
      {"a,", {"a", ""}},
      {",", {"", ""}},
      {"", {""}},
      {"\"open,to the end", {"open,to the end"}},
      {" a ; b\t,c", {" a ; b\t", "c"}},  // only the comma separates; white space is kept
      {"\"\"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_csv_line(c.line), c.cells) << c.line;
}

std::string failure_text(const std::string& csv) { return failure_of(parse_import_csv(csv)); }

TEST(ImportCsv, FileLevelFaultsFailTheWholeParse) {
  const std::string header = "student_full_name,education_level,opening_balance_cents\n";
  struct Case {
    std::string csv;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"\xEF\xBB\xBF\xEF\xBB\xBF  \r\n \n\t", "CSV is empty"},
      {header + "\n  \r\n\n", "CSV has no data rows"},
      {"Student Full Name,Level\nAna,T\n", "CSV is missing required column: education_level"},
      {"student_name,education_level\nAna,T\n", "CSV is missing required column: student_full_name"},
      {header + "Ana,T,12.50\n", "Row 2: opening_balance_cents must be an integer"},
      {header + "Ana,T,1\n\nBen,T,1 500\n", "Row 3: opening_balance_cents must be an integer"},
      {header + "Ana,T,+-5\n", "Row 2: opening_balance_cents must be an integer"},
      {header + "Ana,T,-\n", "Row 2: opening_balance_cents must be an integer"},
      {header + "Ana,T,1e3\n", "Row 2: opening_balance_cents must be an integer"},
      {header + "Ana,T,9223372036854775808\n", "Row 2: opening_balance_cents must be an integer"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_text(c.csv), refusal(c.failure)) << c.csv;
}

TEST(ImportCsv, ReadsRowsByColumnNameWithBlankLinesSkippedAndUnnumbered) {
  const std::string csv =
      "\xEF\xBB\xBF\r\n"
      "Notes,Student Full Name,EDUCATION-LEVEL,unknown,student_full_name,Opening_Balance_Cents,phone\r\n"
      "  a note , Ana Lopez ,Terminale,x,ignored,+1500, 0611 \r\n"
      "\r\n"
      "   \r\n"
      ",Ben,1ere,,,-5\r\n"
      ",Carl,2nde,,,9223372036854775807,\"06,12\"\n"
      ",Dina\n";
  const auto rows = parse_import_csv(csv);
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 4u);
  const auto& ana = (*rows)[0];
  EXPECT_EQ(ana.row_number, 2);
  EXPECT_EQ(ana.student_full_name, "Ana Lopez");  // first column of that name, trimmed
  EXPECT_EQ(ana.education_level, "Terminale");
  EXPECT_EQ(ana.notes, "a note");
  EXPECT_EQ(ana.phone, "0611");
  EXPECT_EQ(ana.opening_balance_cents, 1500);
  EXPECT_EQ(ana.guardian_name, "");  // missing column
  EXPECT_EQ((*rows)[1].row_number, 3);  // blank lines do not count
  EXPECT_EQ((*rows)[1].opening_balance_cents, -5);  // the row check refuses it, not the parser
  EXPECT_EQ((*rows)[2].opening_balance_cents, 9223372036854775807);
  EXPECT_EQ((*rows)[2].phone, "06,12");
  EXPECT_EQ((*rows)[3].education_level, "");  // short row
  EXPECT_EQ((*rows)[3].opening_balance_cents, 0);
}

TEST(ImportCsv, FiveHundredRowsPassAndOneMoreFailsTheFile) {
  std::string csv = "student_full_name,education_level\n";
  for (int i = 0; i < 500; ++i) csv += "Student " + std::to_string(i) + ",T\n\n";
  const auto five_hundred = parse_import_csv(csv);
  ASSERT_TRUE(five_hundred) << five_hundred.error().message;
  EXPECT_EQ(five_hundred->back().row_number, 501);
  EXPECT_EQ(failure_text(csv + "One too many,T\n"), refusal("Import is limited to 500 rows"));
}

}  // namespace
}  // namespace pos::test
