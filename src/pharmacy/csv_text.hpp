// CSV text as RFC 4180 writes it: fields separated by commas, a field in
// double quotes may hold commas, line breaks and doubled quotes. Lines end in
// CRLF or LF. The reader is lenient the way spreadsheets are (a quote inside
// an unquoted field is plain text) but never hides a quote left open.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pos::pharmacy {

struct CsvRecord {
  std::size_t line = 0;  // 1-based line of the file where the record starts
  std::vector<std::string> fields;
  bool quote_left_open = false;  // the file ended inside a quoted field
};

// Every record of `text` in order. Each line break outside quotes ends a
// record, so an empty line is a record of one empty field; a final line break
// adds nothing and empty text gives no record.
std::vector<CsvRecord> read_csv(std::string_view text);

// One field as it goes into a file: in quotes, with its quotes doubled, when
// it holds a comma, a quote, CR or LF; unchanged otherwise.
std::string csv_field(std::string_view field);

// The fields joined by commas, each written by `csv_field`; no line end.
std::string csv_line(std::span<const std::string> fields);

// A text field opened by a spreadsheet must not start a formula: a leading
// "=", "+", "-" or "@" gets a "'" in front. Only for text columns; numbers
// are written as they are.
std::string spreadsheet_safe_text(std::string_view text);

}  // namespace pos::pharmacy
