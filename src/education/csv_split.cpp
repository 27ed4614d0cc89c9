#include "education/csv_split.hpp"

#include <algorithm>

#include "db/value_helpers.hpp"

namespace pos::education {

std::vector<std::string> split_csv_line(std::string_view line) {
  std::vector<std::string> cells;
  std::string cell;
  bool in_quotes = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (in_quotes) {
      if (c == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          cell.push_back('"');
          ++i;
        } else {
          in_quotes = false;
        }
      } else {
        cell.push_back(c);
      }
    } else if (c == ',') {
      cells.push_back(std::move(cell));
      cell.clear();
    } else if (c == '"') {
      in_quotes = true;
    } else {
      cell.push_back(c);
    }
  }
  cells.push_back(std::move(cell));
  return cells;
}

std::string csv_column_value(const std::vector<std::string>& header, const std::vector<std::string>& cells,
                             std::string_view name) {
  const auto at = std::find(header.begin(), header.end(), name);
  if (at == header.end()) return {};
  const auto index = static_cast<std::size_t>(at - header.begin());
  if (index >= cells.size()) return {};
  return std::string(db::trim_unicode(cells[index]));
}

}  // namespace pos::education
