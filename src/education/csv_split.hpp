// The CSV splitter of the student import. Its rules are fixed and small on
// purpose: the comma is the only separator, a double quote opens quoting
// anywhere in a cell, two double quotes inside quotes stand for one, and a
// line is one row (the text is cut into lines before any cell is read).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pos::education {

// The cells of one line, white space kept. Always at least one cell; a
// trailing comma gives a trailing empty cell; a quote left open runs to the
// end of the line.
std::vector<std::string> split_csv_line(std::string_view line);

// The trimmed cell of column `name`: the first header cell equal to it gives
// the index; a missing column or a short row gives the empty text.
std::string csv_column_value(const std::vector<std::string>& header, const std::vector<std::string>& cells,
                             std::string_view name);

}  // namespace pos::education
